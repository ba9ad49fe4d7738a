/*
 * Keeps the pending lines in one string, with their count and the number of the first. Recording a
 * line first writes the elapsed time, either as a new advance line or by lengthening the last one;
 * acknowledgement cuts lines from the front. lastAdvanceAt_ is an offset into that string, so code
 * that changes the text must reset or shift it.
 */
#include "platform/journal.h"

#include <cmath>
#include <cstdio>

namespace platform {

std::string Journal::formatMs(double ms) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f", ms);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

void Journal::start(double nowMs, uint64_t firstLine, const std::string& pending) {
  on_ = true;
  timeMs_ = nowMs;
  first_ = firstLine;
  text_.clear();
  count_ = 0;
  lastAdvanceAt_ = std::string::npos;
  sealed_ = firstLine;
  if (pending.empty()) return;
  text_ = pending;
  text_ += '\n';
  for (char c : text_) count_ += c == '\n';
  sealed_ = endLine();  // lines kept from before may have gone out already
}

void Journal::stop() {
  on_ = false;
  lastAdvanceAt_ = std::string::npos;
  text_.clear();
  text_.shrink_to_fit();
  count_ = 0;
}

void Journal::catchUp(double nowMs) {
  if (!on_) return;
  // Written rounded to the microsecond; the rounding is carried, so the lines never drift from
  // the clock.
  const double ms = std::round((nowMs - timeMs_) * 1000) / 1000;
  // Under half a microsecond rounds to 0 and leaves timeMs_ alone, so that time still counts in a
  // later call.
  if (ms <= 0) return;
  timeMs_ += ms;
  // Time with no input between (the saves of a spin) makes one line.
  if (lastAdvanceAt_ != std::string::npos && endLine() - 1 >= sealed_) {
    // The old line is cut off and rewritten with the sum: 16 ms, then 17 more, leaves "advance
    // 33".
    lastAdvanceMs_ += ms;
    text_.resize(lastAdvanceAt_);
    --count_;
  } else {
    lastAdvanceMs_ = ms;
  }
  lastAdvanceAt_ = text_.size();
  text_ += "advance ";
  text_ += formatMs(lastAdvanceMs_);
  text_ += '\n';
  ++count_;
}

void Journal::record(double nowMs, const std::string& line) {
  if (!on_) return;
  catchUp(nowMs);
  text_ += line;
  text_ += '\n';
  ++count_;
  lastAdvanceAt_ = std::string::npos;
}

std::string Journal::text() const {
  return text_.empty() ? std::string() : text_.substr(0, text_.size() - 1);
}

std::string Journal::head(size_t maxBytes) const {
  if (text_.size() <= maxBytes + 1) return text();
  // The newline itself is not returned, so it may sit at maxBytes: "ab\ncd\n" with 2 gives "ab". A
  // longer first line gives nothing.
  const size_t cut = text_.rfind('\n', maxBytes);
  return cut == std::string::npos ? std::string() : text_.substr(0, cut);
}

void Journal::acknowledged(uint64_t line) {
  if (line <= first_) return;
  uint64_t drop = line - first_;
  if (drop >= count_) {
    // A number past the end drops only what is held, so first_ stops at the old endLine().
    first_ += count_;
    count_ = 0;
    text_.clear();
    lastAdvanceAt_ = std::string::npos;
    return;
  }
  size_t at = 0;
  for (uint64_t i = 0; i < drop; ++i) at = text_.find('\n', at) + 1;
  text_.erase(0, at);
  if (lastAdvanceAt_ != std::string::npos) lastAdvanceAt_ -= at;
  first_ = line;
  count_ -= static_cast<size_t>(drop);
}

}  // namespace platform
