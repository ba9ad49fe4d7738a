/*
 * Keeps I/O threads from waiting on the score store. Reads are queued for worker threads, while
 * writes go to the store's asynchronous call and come back through a callback. Either way the
 * client's reply is wrapped in an Answer, which a watcher thread completes with a 503 if the
 * deadline passes first. mutex_ guards the job queue and the admission counts, watchMutex_ the
 * deadlines, and the two are not held together.
 */
#include "store_gate.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <utility>

namespace slots_server {

namespace http = boost::beast::http;

HttpResponse storeUnavailable() {
  HttpResponse res{http::status::service_unavailable, 11};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.set(http::field::retry_after, "1");
  res.body() = "the score store is not answering, try again\n";
  return res;
}

// One client's answer, given once: by the store, or by the deadline, whichever comes first.
// The reply (which holds the connection) is let go as soon as it is used.
class StoreGate::Answer {
 public:
  explicit Answer(Reply reply) : reply_(std::move(reply)) {}
  bool given() const { return given_.load(std::memory_order_acquire); }
  void give(HttpResponse res) {
    // Only the first caller gets false from the exchange, so only that thread touches reply_ and
    // no lock is needed. Later answers are dropped.
    if (given_.exchange(true, std::memory_order_acq_rel)) return;
    // The Answer may stay in deadlines_ until its deadline, so the reply moves to a local that
    // dies on return.
    Reply reply = std::move(reply_);
    reply_ = nullptr;
    reply(std::move(res));
  }

 private:
  std::atomic<bool> given_{false};
  Reply reply_;
};

void logFailure(const char* what, const std::exception_ptr& error) {
  try {
    // Rethrowing is the way to reach the message; error must not be null.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slots-server: %s failed: %s\n", what, e.what());
  } catch (...) { std::fprintf(stderr, "slots-server: %s failed\n", what); }
}

StoreGate::StoreGate(StoreGateOptions options) : options_(options) {
  for (std::size_t i = 0; i < std::max<std::size_t>(1, options_.threads); ++i)
    workers_.emplace_back([this] { workLoop(); });
  watcher_ = std::thread([this] { watchLoop(); });
}

StoreGate::~StoreGate() {
  waitForPosts();  // their answers refer to this
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Reads not yet started are dropped; one already running is finished before its worker can be
    // joined.
    jobs_.clear();
  }
  queued_.notify_all();
  for (auto& t : workers_) t.join();
  {
    // The watcher stops after the workers, so deadlines still hold while a slow read is being
    // joined.
    std::lock_guard lock(watchMutex_);
    watchStopping_ = true;
  }
  watched_.notify_all();
  watcher_.join();
}

// The answer, watched from now on for its deadline.
std::shared_ptr<StoreGate::Answer> StoreGate::watch(Reply reply) {
  auto answer = std::make_shared<Answer>(std::move(reply));
  std::lock_guard lock(watchMutex_);
  bool first = deadlines_.empty();
  // One fixed delay, with the clock read under the lock, keeps the deque sorted by deadline. The
  // watcher therefore needs waking only when it was empty; otherwise it already waits for an
  // earlier entry.
  deadlines_.emplace_back(std::chrono::steady_clock::now() + options_.deadline, answer);
  if (first) watched_.notify_one();
  return answer;
}

void StoreGate::read(std::function<HttpResponse()> work, Reply reply) {
  bool admitted = false;
  {
    std::lock_guard lock(mutex_);
    // reads_ counts running reads as well as queued ones: with maxQueued 2, one running and one
    // waiting, a third gets the 503 at once.
    admitted = !stopping_ && reads_ < options_.maxQueued;
    if (admitted) ++reads_;
  }
  if (!admitted) return reply(storeUnavailable());
  Job job{watch(std::move(reply)), std::move(work)};
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  queued_.notify_one();
}

// `work` must call its Respond exactly once, since that call releases the slot taken here; without
// it waitForPosts would never return.
void StoreGate::write(const std::function<void(Respond)>& work, Reply reply) {
  bool admitted = false;
  {
    std::lock_guard lock(mutex_);
    admitted = !stopping_ && posts_ < options_.maxPosts;
    if (admitted) ++posts_;
  }
  if (!admitted) return reply(storeUnavailable());
  std::shared_ptr<Answer> answer = watch(std::move(reply));
  // The I/O thread goes on with other connections while the post waits for the store.
  work([this, answer](HttpResponse res) {
    answer->give(std::move(res));
    std::lock_guard lock(mutex_);
    // The slot is freed even when the deadline answered first, so posts_ counts what the store
    // still holds. Notifying under the lock keeps the destructor from going on while posted_ is in
    // use.
    if (--posts_ == 0) posted_.notify_all();
  });
}

void StoreGate::post(ScoreStore& store, const ScoreRow& row, const std::string& tokenHash,
                     HttpResponse stored, HttpResponse refused, Reply reply) {
  write(
      [&store, row, tokenHash, stored = std::move(stored),
       refused = std::move(refused)](const Respond& answer) {
        // The callback owns copies of both answers because it may run on another thread after this
        // function has returned.
        store.putAsync(
            row, tokenHash,
            [answer, stored, refused](const std::exception_ptr& error, PostResult result) {
              if (error) logFailure("a score post", error);
              answer(error ? storeUnavailable() : result == PostResult::Stored ? stored : refused);
            });
      },
      std::move(reply));
}

void StoreGate::waitForPosts() {
  std::unique_lock lock(mutex_);
  // Admission is not closed here, so posts accepted meanwhile prolong the wait.
  posted_.wait(lock, [&] { return posts_ == 0; });
}

void StoreGate::workLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A read whose client was already told 503 is not made: a store that comes back after a
    // stall starts on the reads still wanted.
    if (!job.answer->given()) {
      try {
        job.answer->give(job.work());
      } catch (...) {
        // An exception leaving the thread would end the process. If the reply itself threw, the
        // answer already counts as given and the next call does nothing.
        logFailure("a page's store read", std::current_exception());
        job.answer->give(storeUnavailable());
      }
    }
    std::lock_guard lock(mutex_);
    --reads_;
  }
}

void StoreGate::watchLoop() {
  constexpr auto kTick = std::chrono::milliseconds(10);
  std::vector<std::shared_ptr<Answer>> late;
  std::unique_lock lock(watchMutex_);
  for (;;) {
    if (watchStopping_) return;
    if (deadlines_.empty()) {
      watched_.wait(lock);
      continue;
    }
    auto now = std::chrono::steady_clock::now();
    while (!deadlines_.empty() && deadlines_.front().first <= now) {
      if (!deadlines_.front().second->given()) late.push_back(std::move(deadlines_.front().second));
      deadlines_.pop_front();
    }
    if (!late.empty()) {
      // Replies run unlocked, so one that starts another request can enter watch() without
      // deadlock.
      lock.unlock();
      for (auto& a : late) a->give(storeUnavailable());
      late.clear();
      lock.lock();
    }
    // Waiting at least one tick groups close deadlines into one round: an entry due in 3 ms is
    // handled after 10.
    if (!deadlines_.empty())
      watched_.wait_until(lock, std::max(deadlines_.front().first, now + kTick));
  }
}

}  // namespace slots_server
