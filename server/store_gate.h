// Store calls kept off the I/O threads: the page's reads run on a few store threads of their own
// behind a bounded queue, posts go to the store's own writers under a bound on how many wait,
// and every call has a deadline. Past the deadline, or with the queue full, the client is
// answered 503 at once, whatever the store is doing; a store that stalls (Redis stopped, a
// SQLite file locked by another process) holds store threads, never an I/O thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "http_server.h"
#include "store.h"

namespace slots_server {

struct StoreGateOptions {
  std::size_t threads = 4;                   // store threads for the page's reads (and its HTML)
  std::size_t maxQueued = 256;               // reads waiting or running; more: 503
  std::size_t maxPosts = 4096;               // posts the store has not answered; more: 503
  std::chrono::milliseconds deadline{1000};  // from the request's arrival to its answer
};

class StoreGate {
 public:
  explicit StoreGate(StoreGateOptions options);
  ~StoreGate();  // drops what still waits, joins the threads
  StoreGate(const StoreGate&) = delete;
  StoreGate& operator=(const StoreGate&) = delete;

  // Answers `work()`'s response, run on a store thread; or 503 when the deadline passes first.
  // An exception from `work` is answered 503 too (the store failed).
  void read(std::function<HttpResponse()> work, Reply reply);
  // Hands the row to the store and answers `stored` once it is, `refused` when the store
  // refused it (see ScoreStore), 503 if the store fails or the deadline passes first (the row
  // may still be stored: the latest post wins).
  void post(ScoreStore& store, const ScoreRow& row, const std::string& tokenHash,
            HttpResponse stored, HttpResponse refused, Reply reply);
  // Starts `work`, which hands the answer (from any thread) to the function it is given once the
  // store has decided; 503 when the deadline passes first. Counted as a post.
  using Respond = std::function<void(HttpResponse)>;
  void write(const std::function<void(Respond)>& work, Reply reply);
  // Waits until the store has answered every post handed to it.
  void waitForPosts();

 private:
  class Answer;
  struct Job {
    std::shared_ptr<Answer> answer;
    std::function<HttpResponse()> work;
  };
  std::shared_ptr<Answer> watch(Reply reply);
  void workLoop();
  void watchLoop();

  const StoreGateOptions options_;
  std::mutex mutex_;
  std::condition_variable queued_, posted_;
  std::deque<Job> jobs_;
  std::size_t reads_ = 0;  // queued or running
  std::size_t posts_ = 0;  // handed to the store, not answered by it
  bool stopping_ = false;
  // Every answer still open, in the order of its deadline (the same span from each arrival);
  // the watcher looks every few milliseconds, not at every one.
  std::mutex watchMutex_;
  std::condition_variable watched_;
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::shared_ptr<Answer>>> deadlines_;
  bool watchStopping_ = false;
  std::vector<std::thread> workers_;
  std::thread watcher_;
};

// The answer to a store route when the store cannot answer in time.
HttpResponse storeUnavailable();

// Says on stderr that a store call failed, and why where the error says.
void logFailure(const char* what, const std::exception_ptr& error);

}  // namespace slots_server
