/*
 * Replays posted scores in child processes and records each verdict in the store. Each worker
 * thread owns one verifier, takes a device from the shared queue, sends its job as a JSON line
 * down a pipe and reads one line back. A usable answer leaves the process running for the next
 * job; a failed exchange or a garbled answer kills it, and the next job starts another. One mutex
 * guards the queue, the running set and the counts, but is not held during a replay. Stopping sets
 * a flag that the pipe loop polls, so the destructor can join the workers.
 */
#include "verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "json_text.h"

extern char** environ;

namespace slots_server {

// One verifier process and the two pipes to it. The process leads a process group of its own,
// so that whatever it started goes with it.
class VerifierPool::Verifier {
 public:
  Verifier(const VerifierOptions& options, const std::atomic<bool>& halt)
      : options_(options), halt_(halt) {}
  ~Verifier() { stop(); }
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;

  // Sends the job's line and answers the line that comes back; nullopt, with `why`, when the
  // process could not start, exited, passed the deadline or sent too much, or the pool halts
  // (it is stopped then).
  std::optional<std::string> exchange(const std::string& line, std::string& why) {
    // The process starts on the first job, and again on the first job after a `stop`.
    if (group_ < 0 && !start(why)) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + options_.deadline;
    std::size_t sent = 0;
    for (;;) {
      // Bytes past the newline stay buffered for the next call. A stray extra line is therefore
      // read as the next job's answer, where `replay` turns it down by its job number.
      if (std::size_t nl = buffered_.find('\n'); nl != std::string::npos) {
        std::string answer = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        return answer;
      }
      // Only an unfinished line gets here. The buffer can pass the limit by at most one read,
      // 65536 bytes.
      if (buffered_.size() > options_.maxAnswerBytes) return fail(why, "its answer is too long");
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0)
        return fail(why, "no answer within " + std::to_string(options_.deadline.count()) + " ms");
      if (halt_) return fail(why, "the server stops");
      // Both pipes are watched at once: a verifier that writes before it has read its whole job
      // could otherwise block on a full pipe while this side blocks on the other. Once the line is
      // sent, the input pipe is left out, since being writable it would end each poll immediately.
      pollfd fds[2] = {{out_, POLLIN, 0}, {in_, POLLOUT, 0}};
      // Awake now and then, so that a server that stops need not wait for the deadline.
      int n =
          poll(fds, sent < line.size() ? 2 : 1, static_cast<int>(std::min<long long>(left, 100)));
      if (n < 0 && errno != EINTR) return fail(why, std::string("poll: ") + std::strerror(errno));
      if (n <= 0) continue;
      if (sent < line.size() && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
        ssize_t w = ::write(in_, line.data() + sent, line.size() - sent);
        if (w < 0 && errno != EAGAIN && errno != EINTR) return fail(why, exitText());
        if (w > 0) sent += static_cast<std::size_t>(w);
      }
      if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
        char buf[65536];
        ssize_t r = ::read(out_, buf, sizeof buf);
        // End of file: no process holds the write end any more, so no answer can come.
        if (r == 0) return fail(why, exitText());
        if (r < 0 && errno != EAGAIN && errno != EINTR)
          return fail(why, std::string("read: ") + std::strerror(errno));
        if (r > 0) buffered_.append(buf, static_cast<std::size_t>(r));
      }
    }
  }

  // Kills the process (and its group) and waits for it.
  void stop() {
    // The negative id signals the whole group. `group_` is kept apart from `pid_` because
    // `exitText` may have reaped the leader already while processes it started live on.
    if (group_ > 0) ::kill(-group_, SIGKILL);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = group_ = -1;
    closeFd(in_);
    closeFd(out_);
    buffered_.clear();
  }

 private:
  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  std::nullopt_t fail(std::string& why, std::string text) {
    why = std::move(text);
    stop();
    return std::nullopt;
  }
  // How the process ended, once its pipes closed.
  std::string exitText() {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, 0);
    if (done == pid_) pid_ = -1;  // reaped: nothing left to kill but its group
    if (done == -1) return "the verifier went away";
    if (WIFSIGNALED(status))
      return std::string("the verifier crashed (") + strsignal(WTERMSIG(status)) + ")";
    return "the verifier exited with status " + std::to_string(WEXITSTATUS(status));
  }
  bool start(std::string& why) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps these ends out of verifiers started by other workers. A copy held there
    // would hide the end of file when this verifier exits.
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
      why = std::string("pipe: ") + std::strerror(errno);
      return false;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
      why = std::string("pipe: ") + std::strerror(errno);
      ::close(toChild[0]);
      ::close(toChild[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies on 0 and 1 do not inherit close-on-exec, so they are the pipe ends the verifier
    // keeps.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipe);  // the server ignores it; the verifier must not
    // Group 0 means a new group whose id is the child's own pid, which is why `pid_` and `group_`
    // get the same value below.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr,
        static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    std::string program = options_.program;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    // The error number is returned, not left in `errno`, hence `strerror(rc)`.
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (rc != 0) {
      ::close(toChild[1]);
      ::close(fromChild[0]);
      why = "cannot start " + program + ": " + std::strerror(rc);
      return false;
    }
    pid_ = group_ = pid;
    // Both ends become non-blocking, so a job larger than the pipe's free space is written in
    // pieces and `exchange` gets back to its deadline check.
    in_ = toChild[1];
    out_ = fromChild[0];
    ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  const VerifierOptions& options_;
  const std::atomic<bool>& halt_;
  pid_t pid_ = -1, group_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffered_;  // what came back past the last answer
};

// `state` goes in as raw JSON, with null for an empty one, while the journal is quoted as a
// string. Job 7 with no state and no deals starts {"job":7 and carries "state":null and
// "deals":[]. The closing newline is added by `replay`.
std::string verifierJob(unsigned long long number, const ReplayJob& job) {
  std::string out = "{\"job\":" + std::to_string(number) + ",\"device\":";
  appendJsonString(out, job.deviceId);
  out += ",\"state\":" + (job.state.empty() ? std::string("null") : job.state) + ",\"journal\":";
  appendJsonString(out, job.journal);
  out += ",\"deals\":[";
  for (std::size_t i = 0; i < job.deals.size(); ++i) {
    const StoredDeal& d = job.deals[i];
    out += i ? ",{\"seq\":" : "{\"seq\":";
    out += std::to_string(d.seq) + ",\"kind\":";
    appendJsonString(out, d.kind);
    out += ",\"commitment\":";
    appendJsonString(out, d.commitment);
    out += ",\"values\":[";
    for (std::size_t v = 0; v < d.values.size(); ++v)
      out += (v ? "," : "") + std::to_string(d.values[v]);
    out += "],\"at\":" + std::to_string(d.atMs) + "}";
  }
  return out + "],\"balance\":" + jsonNumber(job.balance) +
         ",\"level\":" + std::to_string(job.level) + "}";
}

VerifierPool::VerifierPool(ScoreStore& store, VerifierOptions options)
    : store_(store), options_(std::move(options)) {
  if (options_.program.empty()) throw std::invalid_argument("a verifier pool needs a program");
  // A verifier that dies while its job is written must cost an EPIPE, not the server.
  ::signal(SIGPIPE, SIG_IGN);
  // Zero processes still gives one worker, as otherwise nothing would ever drain the queue.
  for (std::size_t i = 0; i < std::max<std::size_t>(1, options_.processes); ++i)
    workers_.emplace_back([this, i] { workLoop(i); });
  // The scores a server before this one left waiting.
  try {
    // The workers already run here. An exception leaving the constructor would destroy joinable
    // threads and end the program, so a store error is only logged.
    for (const std::string& id : store_.pendingReplays(options_.maxQueued)) enqueue(id);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slots-server: the scores waiting for a replay were not read: %s\n",
                 e.what());
  }
}

// Devices still queued are dropped without a verdict. `stopping_` ends idle workers; `halt_` ends
// an exchange under way, at the latest after its 100 ms poll. Each worker's verifier is killed as
// its loop returns, before the join completes.
VerifierPool::~VerifierPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    halt_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

bool VerifierPool::enqueue(const std::string& deviceId) {
  {
    std::lock_guard lock(mutex_);
    // Only waiting devices count as queued. One that is being replayed can be queued again, so a
    // post arriving during its replay is not lost.
    if (queued_.count(deviceId)) return true;
    if (queue_.size() >= options_.maxQueued) return false;
    queue_.push_back(deviceId);
    queued_.insert(deviceId);
  }
  wake_.notify_all();
  return true;
}

void VerifierPool::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return queue_.empty() && running_.empty(); });
}

VerifierCounts VerifierPool::counts() {
  std::lock_guard lock(mutex_);
  return counts_;
}

void VerifierPool::workLoop(std::size_t) {
  Verifier verifier(options_, halt_);
  for (;;) {
    std::string id;
    {
      // With A and B queued and A running elsewhere, this picks B; A keeps its place until its
      // replay ends.
      std::unique_lock lock(mutex_);
      // A device replays on one verifier at a time: the next replay starts where this one ends.
      auto next = [&] {
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
          if (!running_.count(*it)) return it;
        return queue_.end();
      };
      wake_.wait(lock, [&] { return stopping_ || next() != queue_.end(); });
      if (stopping_) return;
      auto it = next();
      id = *it;
      queue_.erase(it);
      queued_.erase(id);
      // The device moves from queued to running under one lock, so `waitIdle` cannot find both
      // empty in between.
      running_.insert(id);
    }
    bool more = false;
    try {
      more = replay(verifier, id);
    } catch (const std::exception& e) {
      // The store failed: the score stays pending, replayed after the device's next post.
      std::fprintf(stderr, "slots-server: device %s: replay not recorded: %s\n", id.c_str(),
                   e.what());
    }
    {
      std::lock_guard lock(mutex_);
      running_.erase(id);
      // Requeued before the idle check, so `waitIdle` does not return with a post outstanding. The
      // insert fails if `enqueue` added the device meanwhile, which avoids a double entry.
      // `maxQueued` is not applied here.
      if (more && !stopping_ && queued_.insert(id).second) queue_.push_back(id);
      if (queue_.empty() && running_.empty()) idle_.notify_all();
    }
    // Wakes workers that passed over this device while it was running, as well as those waiting
    // for a requeued one.
    wake_.notify_all();
  }
}

namespace {

// A verifier's text as it may go into the log: printable ASCII, at most 200 characters.
std::string loggable(std::string_view s) {
  std::string out;
  // Replacing control characters, newlines included, keeps the text on one log line. A
  // 250-character text comes out as 200 characters and three dots.
  for (char c : s.substr(0, 200)) out += c >= 0x20 && c < 0x7f ? c : '?';
  if (s.size() > 200) out += "...";
  return out;
}

}  // namespace

// Runs one job from store to verdict. True asks `workLoop` to queue the device again; a store
// exception passes through to it, before any count changes.
bool VerifierPool::replay(Verifier& v, const std::string& deviceId) {
  std::optional<ReplayJob> job = store_.replayJob(deviceId);
  if (!job) return false;
  unsigned long long number = 0;
  {
    std::lock_guard lock(mutex_);
    number = ++jobs_;
  }
  std::string why;
  std::optional<std::string> answer = v.exchange(verifierJob(number, *job) + "\n", why);
  if (halt_) return false;  // no verdict: the score stays pending until the next post
  std::optional<std::map<std::string, std::string>> members;
  if (answer) members = jsonMembers(*answer);
  // Gives the member's raw JSON text, or an empty string when it or the whole answer is missing,
  // so the checks below need no separate case for absence.
  auto member = [&](const char* name) -> std::string {
    if (!members) return "";
    auto it = members->find(name);
    return it == members->end() ? "" : it->second;
  };
  // The number ties the answer to this job: if 7 was sent, an answer for 6, or one without a
  // number, is refused.
  if (answer && (!members || jsonNumberValue(member("job")) != static_cast<double>(number) ||
                 (member("verified") != "true" && member("verified") != "false"))) {
    why = "its answer is not one for the job";
    v.stop();  // garbled: what it says next cannot be trusted either
  }
  // Taken before the checks below can set `why`: a wrong balance or level makes the score
  // unverified but does not count as a restart, and the process keeps running.
  bool restarted = !why.empty();
  bool verified = !restarted && member("verified") == "true";
  if (verified) {
    const std::string state = member("state");
    if (!state.starts_with('{')) {
      why = "a verified answer without its state";
      verified = false;
    } else if (jsonNumberValue(member("balance")) != job->balance ||
               jsonNumberValue(member("level")) != static_cast<double>(job->level)) {
      why = "the replay ended at another balance or level than posted";
      verified = false;
    } else {
      // The store records first and the count follows, so a failed write is not counted as a
      // verdict.
      bool more = store_.recordVerified(*job, state);
      std::lock_guard lock(mutex_);
      ++counts_.verified;
      return more;
    }
  }
  store_.recordUnverified(*job);
  {
    std::lock_guard lock(mutex_);
    ++counts_.unverified;
    if (restarted) ++counts_.restarts;
  }
  auto line = jsonNumberValue(member("line"));
  std::string reason = why.empty() ? jsonStringValue(member("reason")).value_or("") : why;
  if (why.empty() && line && *line >= 0)
    std::fprintf(
        stderr, "slots-server: device %s: replay diverged at line %llu: %s (%s)\n",
        deviceId.c_str(),
        static_cast<unsigned long long>(job->fromLine) + static_cast<unsigned long long>(*line),
        loggable(jsonStringValue(member("command")).value_or("")).c_str(),
        loggable(reason).c_str());
  else
    std::fprintf(stderr, "slots-server: device %s: replay not verified: %s\n", deviceId.c_str(),
                 loggable(reason).c_str());
  return false;
}

}  // namespace slots_server
