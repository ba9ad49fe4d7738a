/*
 * Checks the conversions between milliseconds since 1970, local calendar fields and ISO text,
 * above all at and beyond the ends of the date range. The time zone is a setting of the whole
 * process, so the fixture sets it to UTC before each test and puts the old one back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "platform/wallclock.h"

using namespace platform;

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Local time is UTC for these tests, so that the expected texts hold on any machine.
struct WallClockUtc : ::testing::Test {
  // Empty when TZ was not set at all, so that TearDown can remove the variable again instead of
  // leaving it set to something.
  std::optional<std::string> oldTz;
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) oldTz = tz;
    setenv("TZ", "UTC0", 1);
    // The C library takes up a changed TZ here; setting the variable alone need not reach its
    // conversions.
    tzset();
  }
  void TearDown() override {
    if (oldTz) setenv("TZ", oldTz->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
};
}  // namespace

TEST_F(WallClockUtc, DatesShowInLocalTimeAndOutOfRangeOnesAsInvalid) {
  struct Case {
    double ms;
    const char* iso;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00"},
      {1766484942000, "2025-12-23T10:15:42"},
      {1766484942100, "2025-12-23T10:15:42.100"},
      {-1, "1969-12-31T23:59:59.999"},
      // Rounds to the next whole second, never ".1000".
      {999.6, "1970-01-01T00:00:01"},
      {1766484942999.7, "2025-12-23T10:15:43"},
      // The ends of the date range still convert.
      {8.64e15, "275760-09-13T00:00:00"},
      {-8.64e15, "-271821-04-20T00:00:00"},
      // Outside it, nothing to show.
      {8.64e15 + 1, "Invalid Date"},
      {1e300, "Invalid Date"},
      {-1e300, "Invalid Date"},
      {inf, "Invalid Date"},
      {-inf, "Invalid Date"},
      {notANumber, "Invalid Date"},
  };
  for (const Case& c : cases) EXPECT_EQ(isoLocal(c.ms), c.iso) << c.ms;
}

TEST_F(WallClockUtc, ToLocalTakesATimeOutsideTheRangeAtItsNearerEnd) {
  struct Case {
    double ms;
    double takenAs;
  };
  // The very next double above the limit already counts as outside. Not-a-number has no nearer end
  // and is taken as 0, the start of 1970.
  const Case cases[] = {
      {1e300, maxDateMs},       {inf, maxDateMs},
      {8.64e15 + 1, maxDateMs}, {std::nextafter(maxDateMs, inf), maxDateMs},
      {-1e300, -maxDateMs},     {-inf, -maxDateMs},
      {notANumber, 0},
  };
  for (const Case& c : cases) {
    const LocalTime got = toLocal(c.ms), want = toLocal(c.takenAs);
    EXPECT_EQ(got.year, want.year) << c.ms;
    EXPECT_EQ(got.month, want.month) << c.ms;
    EXPECT_EQ(got.day, want.day) << c.ms;
    EXPECT_EQ(got.hour, want.hour) << c.ms;
    EXPECT_EQ(got.second, want.second) << c.ms;
    EXPECT_EQ(got.millisecond, want.millisecond) << c.ms;
  }
  EXPECT_EQ(toLocal(maxDateMs).year, 275760);
  EXPECT_EQ(toLocal(-maxDateMs).year, -271821);
}

TEST_F(WallClockUtc, LocalTimeRoundTrips) {
  for (double ms : {0.0, 1766484942000.0, 1766484942123.0, -86400000.0, 4102444799000.0}) {
    const auto text = isoLocal(ms);
    EXPECT_EQ(fromLocal(toLocal(ms)), ms) << text;
    // The first 19 characters end at the seconds, so the parsed time is the one rounded down:
    // 1766484942123 comes back as 1766484942000. A failed parse gives -1, which equals none of the
    // expected times.
    EXPECT_EQ(parseIsoLocal(text.substr(0, 19)).value_or(-1), std::floor(ms / 1000) * 1000) << text;
  }
}
