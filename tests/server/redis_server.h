// A real redis-server for the tests: its own process on a free loopback port, no persistence
// unless told, a folder of its own, stopped by its process id.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

// A loopback port free at the moment of asking.
inline int freePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  static_cast<void>(
      ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a));  // a failure shows in getsockname
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

inline bool portAnswers(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// Starts a program; its process id, or -1.
inline pid_t spawnProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

inline void stopProgram(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

inline bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

class RedisServer {
 public:
  // Not running() when redis-server is not installed or would not start. `config`: a
  // configuration file read first; `options` come after it (the port and folder last).
  explicit RedisServer(std::vector<std::string> options = {"--save", "", "--appendonly", "no"},
                       const std::string& config = "") {
    if (!onPath("redis-server")) return;
    char tmpl[] = "/tmp/slots-redis-test-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
      port_ = freePort();
      std::vector<std::string> args = {"redis-server"};
      if (!config.empty()) args.push_back(config);
      args.insert(args.end(), options.begin(), options.end());
      args.insert(args.end(),
                  {"--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir", dir_.string(),
                   "--logfile", (dir_ / "redis.log").string(), "--daemonize", "no"});
      pid_ = spawnProgram(args);
      for (int i = 0; i < 500 && pid_ > 0 && !portAnswers(port_); ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // the port was taken after all
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (pid_ > 0 && !portAnswers(port_)) {
        stopProgram(pid_);
        pid_ = -1;
      }
    }
  }
  ~RedisServer() {
    if (pid_ > 0) resume();  // a stopped process takes no SIGTERM
    stopProgram(pid_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  RedisServer(const RedisServer&) = delete;
  RedisServer& operator=(const RedisServer&) = delete;

  bool running() const { return pid_ > 0; }
  // Freezes the server (SIGSTOP): connections stay open, nothing is answered.
  void pause() const { ::kill(pid_, SIGSTOP); }
  void resume() const { ::kill(pid_, SIGCONT); }
  int port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace test_support
