/*
 * Both kinds of request become ticketed entries, and openNext moves them from the front of the
 * queue into the single shown slot. The slot is emptied by end, given the matching ticket, or by
 * poll, once a page is off the stage; both then call openNext again. With nothing shown, the
 * opener runs inside the request itself, before the ticket is returned.
 */
#include "platform/modal_queue.h"

namespace platform {

void ModalQueue::requestPage(std::string name, OpenPage open) {
  Entry e;
  e.name = std::move(name);
  e.openPage = std::move(open);
  enqueue(std::move(e));
}

uint64_t ModalQueue::requestUntilEnded(std::string name, std::function<void(uint64_t)> open) {
  Entry e;
  e.name = std::move(name);
  e.openUntilEnded = std::move(open);
  return enqueue(std::move(e));
}

uint64_t ModalQueue::enqueue(Entry e) {
  e.ticket = nextTicket_++;
  uint64_t ticket = e.ticket;
  waiting_.push_back(std::move(e));
  openNext();
  return ticket;
}

void ModalQueue::end(uint64_t ticket) {
  if (shown_ && shown_->ticket == ticket) {
    shown_.reset();
    openNext();
    return;
  }
  // Ended before its turn: it never opens.
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
    if (it->ticket == ticket) {
      waiting_.erase(it);
      return;
    }
}

void ModalQueue::poll() {
  if (!shown_ || !shown_->byPage) return;
  // The page is held weakly, so a destroyed one locks to null and counts as gone.
  auto page = shown_->page.lock();
  if (page && onStage(page.get())) return;
  shown_.reset();
  openNext();
}

void ModalQueue::openNext() {
  // A call made from within an opener stops here; the outer loop then takes up what was queued.
  if (opening_) return;
  opening_ = true;
  while (!shown_ && !waiting_.empty()) {
    Entry e = std::move(waiting_.front());
    waiting_.pop_front();
    // Shown before it opens, so that whatever its opener asks for waits behind it.
    shown_ = Shown{e.ticket, e.name, static_cast<bool>(e.openPage), {}};
    if (e.openPage) {
      auto page = e.openPage();
      if (page && onStage(page.get())) shown_->page = page;
      else shown_.reset();
    } else if (e.openUntilEnded) {
      // If the opener ends its own ticket, the slot empties and the loop opens the next entry.
      e.openUntilEnded(e.ticket);
    } else {
      shown_.reset();
    }
  }
  opening_ = false;
}

bool ModalQueue::onStage(const DisplayObject* page) const {
  for (const DisplayObject* n = page; n; n = n->parent())
    if (n == stageRoot_) return true;
  return false;
}

std::vector<std::string> ModalQueue::waitingNames() const {
  std::vector<std::string> names;
  for (const auto& e : waiting_) names.push_back(e.name);
  return names;
}

}  // namespace platform
