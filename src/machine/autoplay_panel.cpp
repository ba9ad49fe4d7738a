/*
 * Builds the autoplay panel from its artwork and turns taps into an AutoplayLimits. One Choice,
 * shared by the handlers, holds the state: a tap on a choice changes it and showChoice redraws the
 * rows from it, while Start converts it through limitsOf. Buttons are found by name, a prefix and
 * an index such as "spins0", and one that the artwork lacks is skipped.
 */
#include "machine/autoplay_panel.h"

#include <memory>
#include <string>

#include "platform/log.h"

namespace machine {

using platform::DisplayObject;

namespace {

// The choices made so far; each row's chosen button shows frame 2.
struct Choice {
  // Indexes into the choice arrays, not values. All zero means 10 spins and no limits, where a new
  // panel starts.
  size_t spins = 0, loss = 0, win = 0;
  bool stopOnOffer = false;
};

void showRow(DisplayObject& page, const char* prefix, size_t count, size_t chosen) {
  for (size_t i = 0; i < count; ++i)
    if (auto* b = page.find(std::string(prefix) + std::to_string(i)))
      b->gotoAndStop(i == chosen ? 2 : 1);
}

void showChoice(DisplayObject& page, const Choice& c) {
  showRow(page, "spins", std::size(autoplaySpinChoices), c.spins);
  showRow(page, "loss", std::size(autoplayLossChoices), c.loss);
  showRow(page, "win", std::size(autoplayWinChoices), c.win);
  if (auto* t = page.find("offerBtn")) t->gotoAndStop(c.stopOnOffer ? 2 : 1);
}

AutoplayLimits limitsOf(const Choice& c) {
  AutoplayLimits l;
  l.spins = autoplaySpinChoices[c.spins];
  // A choice of 0 leaves the optional empty, which Autoplay reads as no limit.
  if (autoplayLossChoices[c.loss] > 0) l.lossLimit = autoplayLossChoices[c.loss];
  if (autoplayWinChoices[c.win] > 0) l.winLimitBets = autoplayWinChoices[c.win];
  l.stopOnOffer = c.stopOnOffer;
  return l;
}

}  // namespace

DisplayObject::Ptr buildAutoplayPanel(platform::Runtime& rt,
                                      const std::function<void(const AutoplayLimits&)>& start,
                                      const std::function<void()>& close) {
  if (!rt.library.hasClass("autoplayPanel")) {
    platform::logWarning("artwork class \"autoplayPanel\" is missing; autoplay has no panel");
    return nullptr;
  }
  auto page = rt.create("autoplayPanel");
  page->name = "autoplayPanel";
  // The empty handler makes the panel itself take taps that miss its buttons.
  page->onTap = [](platform::TapEvent&) {};
  // Shared, because the handlers go on using it after this function has returned.
  auto choice = std::make_shared<Choice>();
  // The handlers hold the page weakly: it holds them.
  std::weak_ptr<DisplayObject> weak = page;
  // field points to a member of Choice, so one lambda can wire all three rows. The tap handlers
  // copy what they need, as these by-reference captures end with the function.
  auto row = [&](const char* prefix, size_t count, size_t Choice::*field) {
    for (size_t i = 0; i < count; ++i)
      if (auto* b = page->find(std::string(prefix) + std::to_string(i)))
        b->onTap = [weak, choice, field, i](platform::TapEvent&) {
          (*choice).*field = i;
          if (auto p = weak.lock()) showChoice(*p, *choice);
        };
  };
  row("spins", std::size(autoplaySpinChoices), &Choice::spins);
  row("loss", std::size(autoplayLossChoices), &Choice::loss);
  row("win", std::size(autoplayWinChoices), &Choice::win);
  if (auto* b = page->find("offerBtn"))
    b->onTap = [weak, choice](platform::TapEvent&) {
      choice->stopOnOffer = !choice->stopOnOffer;
      if (auto p = weak.lock()) showChoice(*p, *choice);
    };
  if (auto* b = page->find("startBtn"))
    b->onTap = [choice, start](platform::TapEvent&) { start(limitsOf(*choice)); };
  for (const char* name : {"closeBtn", "blackArea"})
    if (auto* b = page->find(name)) b->onTap = [close](platform::TapEvent&) { close(); };
  showChoice(*page, *choice);
  return page;
}

}  // namespace machine
