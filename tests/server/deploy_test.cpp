// Several slots-server processes on one redis-server make one board, and nginx with the deploy/
// configuration in front of two of them serves it at one address. Everything runs for real on
// free loopback ports and is stopped by its process id.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "app.h"
#include "http_client.h"
#include "page.h"
#include "page_rows.h"
#include "redis_server.h"

namespace fs = std::filesystem;
using namespace test_support;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A slots-server process on a board in Redis.
class Instance {
 public:
  explicit Instance(const std::string& redisUrl) {
    port_ = freePort();
    pid_ = spawnProgram({SLOTS_SERVER_BINARY, "--port", std::to_string(port_), "--store", redisUrl,
                         "--trust-proxy", "127.0.0.1", "--address-posts", "0", "--threads", "2"});
    for (int i = 0; i < 500 && pid_ > 0 && !portAnswers(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Instance() { stopProgram(pid_); }
  bool running() const { return pid_ > 0 && portAnswers(port_); }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string form(const std::string& device, const std::string& score, int level) {
  return "status=postScore&deviceID=" + device + "&score=" + score + "&userData=" +
         test_http::encodeQueryParam("{\"levelNumber\": " + std::to_string(level) + "}");
}

using test_page::myRow;

const char* kForm = "application/x-www-form-urlencoded";

TEST(Deploy, TwoInstancesOnOneRedisServeOneBoard) {
  RedisServer redis;
  if (!redis.running()) GTEST_SKIP() << "redis-server is not installed";
  Instance a(redis.url()), b(redis.url());
  ASSERT_TRUE(a.running() && b.running());
  test_http::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
  ASSERT_EQ(ca.Post(slots_server::kScorePath, form("alpha", "7000", 4), kForm)->status, 200);
  ASSERT_EQ(cb.Post(slots_server::kScorePath, form("beta", "9000", 2), kForm)->status, 200);
  // Each instance shows what the other stored (unverified: plain posts), in one order.
  auto onB = cb.Get(std::string(slots_server::kPagePrefix) + "7000/alpha");
  ASSERT_TRUE(onB);
  EXPECT_NE(onB->body.find(myRow(0, "4", "7,000")), std::string::npos) << onB->body;
  auto onA = ca.Get(std::string(slots_server::kPagePrefix) + "9000/beta");
  ASSERT_TRUE(onA);
  EXPECT_NE(onA->body.find(myRow(0, "2", "9,000")), std::string::npos) << onA->body;
  EXPECT_LT(onA->body.find(slots_server::playerTag("beta")),
            onA->body.find(slots_server::playerTag("alpha")));
}

TEST(Deploy, NginxWithTheDeployConfigurationServesTwoInstances) {
  if (!onPath("nginx") && !fs::exists("/usr/sbin/nginx")) GTEST_SKIP() << "nginx is not installed";
  RedisServer redis;
  if (!redis.running()) GTEST_SKIP() << "redis-server is not installed";
  Instance a(redis.url()), b(redis.url());
  ASSERT_TRUE(a.running() && b.running());

  // A local nginx of its own: the deploy files with this test's ports, and a main configuration
  // whose pid, logs and temporary folders are all under a temporary folder.
  char tmpl[] = "/tmp/slots-nginx-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  int port = freePort();
  std::string upstream = readText(fs::path(SLOTS_DEPLOY_DIR) / "slots-upstream.conf");
  std::string site = readText(fs::path(SLOTS_DEPLOY_DIR) / "slots-site.conf");
  ASSERT_TRUE(std::regex_search(upstream, std::regex("server 127\\.0\\.0\\.1:8081;")));
  upstream = std::regex_replace(upstream, std::regex("server 127\\.0\\.0\\.1:8081;"),
                                "server 127.0.0.1:" + std::to_string(a.port()) + ";");
  upstream = std::regex_replace(upstream, std::regex("server 127\\.0\\.0\\.1:8082;"),
                                "server 127.0.0.1:" + std::to_string(b.port()) + ";");
  ASSERT_TRUE(std::regex_search(site, std::regex("listen 80;")));
  site = std::regex_replace(site, std::regex("listen 80;"),
                            "listen 127.0.0.1:" + std::to_string(port) + ";");
  std::ofstream(dir / "slots-upstream.conf") << upstream;
  std::ofstream(dir / "slots-site.conf") << site;
  std::string d = dir.string();
  std::ofstream(dir / "nginx.conf")
      << "daemon off;\nworker_processes 1;\npid " << d << "/nginx.pid;\nerror_log " << d
      << "/error.log;\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n"
      << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d
      << "/proxy;\n  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d
      << "/uwsgi;\n  scgi_temp_path " << d << "/scgi;\n"
      << "  include slots-upstream.conf;\n  include slots-site.conf;\n}\n";
  pid_t nginx = spawnProgram({fs::exists("/usr/sbin/nginx") ? "/usr/sbin/nginx" : "nginx", "-p", d,
                              "-e", d + "/error.log", "-c", d + "/nginx.conf"});
  ASSERT_GT(nginx, 0);
  for (int i = 0; i < 500 && !portAnswers(port); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(portAnswers(port)) << readText(dir / "error.log");

  test_http::Client front("127.0.0.1", port);
  auto posted = front.Post(slots_server::kScorePath, form("through-nginx", "123456", 9), kForm);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200) << posted->body;
  // Several pages, so that both instances answer some of them; each shows the post.
  for (int i = 0; i < 4; ++i) {
    auto page = front.Get(std::string(slots_server::kPagePrefix) + "123456/through-nginx");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find(myRow(0, "9", "123,456")), std::string::npos) << page->body;
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store");
  }
  // A refusal of an instance comes through as it is.
  auto bad = front.Post(slots_server::kScorePath, "status=postScore", kForm);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  // Posts from one address, each from another device: nginx keeps the limit per address that
  // the instances cannot (a burst of 100, then 10 a second).
  int firstRefused = 0;
  for (int i = 2; i <= 200 && firstRefused == 0; ++i) {
    auto r = front.Post(slots_server::kScorePath, form("many" + std::to_string(i), "5", 1), kForm);
    ASSERT_TRUE(r);
    if (r->status == 429) firstRefused = i;
    else ASSERT_EQ(r->status, 200) << i;
  }
  EXPECT_GT(firstRefused, 100) << "the first post refused";

  stopProgram(nginx);
  fs::remove_all(dir);
}

}  // namespace
