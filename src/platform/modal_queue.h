#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_object.h"

namespace platform {

// One modal at a time. A dialog, message or page the game asks for while another is shown waits
// here until the shown one ends, and they open in the order asked. A page's turn ends when the page
// leaves the stage, however it goes (its close button, or the screen under it removed), so a turn
// never outlives what it showed.
class ModalQueue {
 public:
  explicit ModalQueue(const DisplayObject* stageRoot) : stageRoot_(stageRoot) {}

  // A modal page: `open` shows it and returns it. It is called at once when nothing is shown,
  // otherwise when its turn comes; a null page (nothing to show by then) passes the turn on.
  using OpenPage = std::function<DisplayObject::Ptr()>;
  void requestPage(std::string name, OpenPage open);

  // A modal with no page on the stage (a native dialog): its turn lasts until end(ticket).
  uint64_t requestUntilEnded(std::string name, std::function<void(uint64_t ticket)> open);
  void end(uint64_t ticket);

  // Ends the turn of a shown page that has left the stage and opens the next in line. The runtime
  // calls it after every frame and every tap.
  void poll();

  bool busy() const { return shown_.has_value(); }
  std::string shownName() const { return shown_ ? shown_->name : ""; }
  // The page shown now, or null (none, or a dialog).
  DisplayObject::Ptr shownPage() const { return shown_ ? shown_->page.lock() : nullptr; }
  std::vector<std::string> waitingNames() const;

 private:
  struct Entry {
    uint64_t ticket = 0;
    std::string name;
    OpenPage openPage;                             // a page's turn
    std::function<void(uint64_t)> openUntilEnded;  // or one ended by end()
  };
  struct Shown {
    uint64_t ticket = 0;
    std::string name;
    bool byPage = false;
    std::weak_ptr<DisplayObject> page;
  };
  uint64_t enqueue(Entry e);
  void openNext();
  bool onStage(const DisplayObject* page) const;

  const DisplayObject* stageRoot_;
  std::deque<Entry> waiting_;
  std::optional<Shown> shown_;
  uint64_t nextTicket_ = 1;
  bool opening_ = false;  // openNext is running: a request made by an opener only queues
};

}  // namespace platform
