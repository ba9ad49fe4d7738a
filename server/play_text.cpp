/*
 * Cuts newline-joined journal text by line number, and turns value lists into comma-separated text
 * and back. The line functions share one convention: empty text holds no lines, and other text
 * holds one more line than it has newlines. takeJournalFields validates a post's journal fields
 * and moves them out of its form.
 */
#include "play_text.h"

#include <charconv>

namespace slots_server {

std::uint64_t lineCount(std::string_view text) {
  if (text.empty()) return 0;
  // "a\n" counts as two lines, the second one empty.
  std::uint64_t n = 1;
  for (char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

std::uint64_t JournalLines::count() const { return lineCount(text); }

Checked<JournalField> takeJournalFields(std::map<std::string, std::string>& form) {
  JournalField out;
  auto at = form.find("journalAt");
  auto text = form.find("journal");
  // Neither field is no error, just no journal. journalAt alone is accepted and yields a position
  // with no lines.
  if (at == form.end() && text == form.end()) return out;
  if (at == form.end()) return Refusal{"journal needs journalAt"};
  const std::string& a = at->second;
  JournalLines lines;
  auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), lines.at);
  // from_chars takes no sign for an unsigned value, and leading zeros are refused: "0" passes,
  // "007" does not.
  if (a.empty() || a.size() > 15 || ec != std::errc() || end != a.data() + a.size() ||
      (a.size() > 1 && a[0] == '0'))
    return Refusal{"journalAt must be a line number"};
  if (text != form.end()) {
    if (text->second.size() > kJournalBytes) {
      out.tooLarge = true;
      return out;
    }
    lines.text = std::move(text->second);
    form.erase(text);
  }
  form.erase(at);
  out.lines = std::move(lines);
  return out;
}

std::string_view dropLines(std::string_view text, std::uint64_t n) {
  for (; n > 0; --n) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return {};
    text.remove_prefix(nl + 1);
  }
  return text;
}

void appendLines(std::string& out, std::uint64_t& taken, std::uint64_t first, std::string_view text,
                 std::uint64_t from, std::uint64_t to) {
  std::uint64_t line = first;
  std::uint64_t held = lineCount(text);
  if (from > first) {
    if (from - first >= held) return;
    text = dropLines(text, from - first);
    line = from;
  }
  // With first 10, text "a\nb\nc" and the range [11, 13), "a" is dropped and "b" and "c" are
  // appended.
  for (; line < to && line < first + held; ++line) {
    std::size_t nl = text.find('\n');
    // Tests `taken` and not whether `out` is empty, because the first line taken may itself be
    // empty.
    if (taken++ > 0) out += '\n';
    out += text.substr(0, nl);
    if (nl == std::string_view::npos) return;
    text.remove_prefix(nl + 1);
  }
}

std::string valuesText(const std::vector<std::uint64_t>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
  return out;
}

std::optional<std::vector<std::uint64_t>> parseValues(std::string_view text) {
  std::vector<std::uint64_t> out;
  if (text.empty()) return out;
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    std::uint64_t v = 0;
    // Fails where no digit follows, so "1,,2" and "1," are both refused.
    auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc()) return std::nullopt;
    out.push_back(v);
    if (next == end) return out;
    if (*next != ',') return std::nullopt;
    p = next + 1;
  }
}

}  // namespace slots_server
