/*
 * Converts between milliseconds since the epoch and local calendar fields by the C library's time
 * zone rules, and writes and reads those fields as ISO text. The text names no zone, so its
 * meaning depends on the zone set when it is read.
 */
#include "platform/wallclock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace platform {

bool isDateMs(double epochMs) { return std::isfinite(epochMs) && std::fabs(epochMs) <= maxDateMs; }

LocalTime toLocal(double epochMs) {
  // Clamped before the conversion to time_t, which is undefined for a double out of its range
  // (a 32-bit time_t holds less than the date range).
  if (!isDateMs(epochMs)) epochMs = std::isnan(epochMs) ? 0 : std::copysign(maxDateMs, epochMs);
  // Whole milliseconds first, so that .9996 s carries into the next second instead of showing 1000.
  const double wholeMs = std::round(epochMs);
  // Rounding down, not towards zero, keeps the milliseconds within 0 to 999 before the epoch: -1
  // ms gives second -1 and 999 ms.
  const double secs = std::floor(wholeMs / 1000.0);
  std::time_t t = static_cast<std::time_t>(
      std::clamp(secs, static_cast<double>(std::numeric_limits<std::time_t>::min()),
                 static_cast<double>(std::numeric_limits<std::time_t>::max())));
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900,
          tm.tm_mon + 1,
          tm.tm_mday,
          tm.tm_hour,
          tm.tm_min,
          tm.tm_sec,
          static_cast<int>(wholeMs - secs * 1000.0)};
}

double fromLocal(const LocalTime& l) {
  std::tm tm{};
  tm.tm_year = l.year - 1900;
  tm.tm_mon = l.month - 1;
  tm.tm_mday = l.day;
  tm.tm_hour = l.hour;
  tm.tm_min = l.minute;
  tm.tm_sec = l.second;
  // Leaves it to mktime to find whether daylight saving applies. mktime also carries fields beyond
  // their range, so April 31 becomes May 1.
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm)) * 1000.0 + l.millisecond;
}

std::string isoLocal(double epochMs) {
  if (!isDateMs(epochMs)) return "Invalid Date";
  LocalTime l = toLocal(epochMs);
  char buf[40];
  if (l.millisecond)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", l.year, l.month, l.day,
                  l.hour, l.minute, l.second, l.millisecond);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", l.year, l.month, l.day, l.hour,
                  l.minute, l.second);
  return buf;
}

std::optional<double> parseIsoLocal(const std::string& text) {
  LocalTime l{};
  char tail = 0;
  int n = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &l.year, &l.month, &l.day, &l.hour,
                      &l.minute, &l.second, &tail);
  // The seventh field catches anything after the seconds: "10:15:42.250" fills tail with the dot,
  // n is 7 and the text is refused.
  if (n != 6) return std::nullopt;
  if (l.month < 1 || l.month > 12 || l.day < 1 || l.day > 31 || l.hour > 23 || l.minute > 59 ||
      l.second > 60)
    return std::nullopt;
  return fromLocal(l);
}

}  // namespace platform
