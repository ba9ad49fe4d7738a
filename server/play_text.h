// The journal's lines and a deal's values as text: how the stores keep them, how a post carries
// the lines, and how the replay's job is cut from what is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"
#include "store.h"

namespace slots_server {

// The most journal text one post may carry; more is answered 413.
inline constexpr std::size_t kJournalBytes = std::size_t{256} * 1024;

// The journal lines of a post's form ("journalAt", "journal"), taken out of it: nullopt when it
// carries none. `tooLarge` is set when the lines pass kJournalBytes.
struct JournalField {
  std::optional<JournalLines> lines;
  bool tooLarge = false;
};
Checked<JournalField> takeJournalFields(std::map<std::string, std::string>& form);

// The lines of `text` (joined by "\n"): "" holds none.
std::uint64_t lineCount(std::string_view text);

// `text` (lines joined by "\n") without its first `n` lines; "" when it has no more.
std::string_view dropLines(std::string_view text, std::uint64_t n);

// Appends to `out` (joined by "\n", `taken` lines in it so far) the lines of a stored piece of
// journal, whose first line is number `first`, that are numbered in [from, to).
void appendLines(std::string& out, std::uint64_t& taken, std::uint64_t first, std::string_view text,
                 std::uint64_t from, std::uint64_t to);

// Values as "v,v,v" and back; nullopt for text that is not that.
std::string valuesText(const std::vector<std::uint64_t>& values);
std::optional<std::vector<std::uint64_t>> parseValues(std::string_view text);

}  // namespace slots_server
