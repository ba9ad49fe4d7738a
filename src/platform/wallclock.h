#pragma once
#include <optional>
#include <string>

namespace platform {

// Wall-clock helpers in local time (ms since the epoch in, ms out).
struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};
LocalTime toLocal(double epochMs);
double fromLocal(const LocalTime& t);
// "2026-12-23T10:15:42" (local time, no zone).
std::string isoLocal(double epochMs);
std::optional<double> parseIsoLocal(const std::string& text);

}  // namespace platform
