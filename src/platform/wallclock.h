#pragma once
#include <optional>
#include <string>

namespace platform {

// Wall-clock helpers in local time (ms since the epoch in, ms out).
struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};
// The times a date can hold: ±8.64e15 ms (100,000,000 days) around the epoch, as a browser's Date.
constexpr double maxDateMs = 8.64e15;
bool isDateMs(double epochMs);  // finite and within ±maxDateMs
// A time outside the date range is taken at the range's nearer end (NaN as the epoch), so that any
// stored value converts without overflow.
LocalTime toLocal(double epochMs);
double fromLocal(const LocalTime& t);
// "2026-12-23T10:15:42" (local time, no zone); "Invalid Date" outside the date range.
std::string isoLocal(double epochMs);
std::optional<double> parseIsoLocal(const std::string& text);

}  // namespace platform
