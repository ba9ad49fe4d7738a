// The replays behind the board: a bounded queue of devices whose posted score waits for a
// replay, fed to verifier processes (slots-verify) one job at a time over their stdin and
// stdout, one JSON line each way. A replay never runs inside the server: a verifier that
// crashes, passes the deadline or answers nonsense is killed and started again, and the job it
// had counts as not verified. Nothing here waits on a post, nor a post on it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store.h"

namespace slots_server {

struct VerifierOptions {
  std::string program;        // the slots-verify binary; empty: nothing is replayed
  std::size_t processes = 1;  // verifier processes, each replaying one job at a time
  // Devices waiting for a replay; past it a post's replay waits for the device's next post
  // (its score stays pending in the store).
  std::size_t maxQueued = 10000;
  std::chrono::milliseconds deadline{10000};  // per job, from its first byte sent to its answer
  std::size_t maxAnswerBytes = std::size_t{8} * 1024 * 1024;  // a longer answer is nonsense
};

// The verdicts so far, for the log and the tests.
struct VerifierCounts {
  long verified = 0, unverified = 0, restarts = 0;
};

class VerifierPool {
 public:
  // Starts the worker threads; each starts its verifier when its first job comes.
  VerifierPool(ScoreStore& store, VerifierOptions options);
  // Stops the verifiers (by their process ids) and joins; a replay under way gets no verdict.
  ~VerifierPool();
  VerifierPool(const VerifierPool&) = delete;
  VerifierPool& operator=(const VerifierPool&) = delete;

  // Queues a replay of the device's pending score (a device queued already stays once); false
  // when the queue is full.
  bool enqueue(const std::string& deviceId);
  // Waits until nothing is queued or replaying (tests, and a server that stops).
  void waitIdle();
  VerifierCounts counts();

 private:
  class Verifier;
  void workLoop(std::size_t index);
  // Replays the device's pending job on `v`; answers whether another post waits.
  bool replay(Verifier& v, const std::string& deviceId);

  ScoreStore& store_;
  const VerifierOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::string> queue_;
  std::set<std::string> queued_, running_;
  bool stopping_ = false;
  std::atomic<bool> halt_{false};  // set as the pool stops: a replay under way ends unjudged
  VerifierCounts counts_;
  unsigned long long jobs_ = 0;  // the job numbers sent
  std::vector<std::thread> workers_;
};

// The job line for `job` (see the verifier's protocol), numbered `number`.
std::string verifierJob(unsigned long long number, const ReplayJob& job);

}  // namespace slots_server
