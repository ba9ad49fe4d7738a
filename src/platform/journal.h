#pragma once
// The journal: every input that reaches the game, one driver command a line, with the virtual time
// between inputs as `advance MS` lines, so that the headless game can play the same session again.
// Lines are numbered from the first one the device ever wrote; those the server has acknowledged
// are dropped, the others kept (pending) until it has.
#include <cstdint>
#include <string>

namespace platform {

class Journal {
 public:
  // Whether inputs are written now. Off, every call is a no-op.
  bool recording() const { return on_; }
  // Begins writing at `nowMs` of the clock: `firstLine` is the number of the first pending line,
  // `pending` the pending lines as text() gave them.
  void start(double nowMs, uint64_t firstLine, const std::string& pending);
  // Stops writing and forgets the pending lines.
  void stop();
  // Stops writing; the pending lines are kept until acknowledged.
  void close() { on_ = false; }
  // Writes `line`, after the time passed since the last line.
  void record(double nowMs, const std::string& line);
  // Writes the time passed since the last line (so that what is saved now ends at now).
  void catchUp(double nowMs);

  uint64_t firstLine() const { return first_; }
  uint64_t endLine() const { return first_ + count_; }
  size_t pendingLines() const { return count_; }
  // The pending lines joined by "\n".
  std::string text() const;
  // Up to `maxBytes` of the first pending lines (whole lines), joined by "\n".
  std::string head(size_t maxBytes) const;
  size_t bytes() const { return text_.size(); }
  // The server holds the lines below `line`: they are dropped.
  void acknowledged(uint64_t line);
  // The lines so far went out in a post: none of them changes any more (time passed after the
  // last one is written on a line of its own, not added to it).
  void seal() { sealed_ = endLine(); }

  // A time in ms as a journal writes it: at most three decimals, no trailing zeros.
  static std::string formatMs(double ms);

 private:
  bool on_ = false;
  double timeMs_ = 0;  // the virtual time the written lines have reached
  uint64_t first_ = 0;
  size_t count_ = 0;
  std::string text_;  // each line ends with '\n'
  uint64_t sealed_ = 0;
  // The last line, when it is an `advance` not yet sent: where it starts and the time it holds.
  size_t lastAdvanceAt_ = std::string::npos;
  double lastAdvanceMs_ = 0;
};

}  // namespace platform
