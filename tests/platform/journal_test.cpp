// The journal's lines: the time between inputs, the lines kept until the server has them.
#include "platform/journal.h"

#include <gtest/gtest.h>

using platform::Journal;

TEST(Journal, WritesTheTimeBetweenInputsOnceAndNeverDrifts) {
  Journal j;
  j.record(0, "ignored while off");
  EXPECT_EQ(j.pendingLines(), 0u);
  j.start(100, 0, "");
  j.record(100, "tapAt 1 2");
  j.catchUp(1100.0004);  // a save: the time so far
  j.catchUp(1600);       // another save, no input between: the same line
  j.record(1700 + 1.0 / 3, "up 3 4");
  EXPECT_EQ(j.text(), "tapAt 1 2\nadvance 1600.333\nup 3 4");
  // Thirds of a millisecond, rounded on each line, add up to the clock.
  for (int i = 1; i <= 3; ++i) j.record(1700 + (i + 1) / 3.0, "key back");
  EXPECT_EQ(j.text().substr(j.text().rfind("advance")), "advance 0.333\nkey back");
  EXPECT_EQ(Journal::formatMs(2.5), "2.5");
  EXPECT_EQ(Journal::formatMs(-0.0001), "0");
}

TEST(Journal, KeepsTheLinesUntilTheServerHasThemAndNeverChangesOneSent) {
  Journal j;
  j.start(0, 10, "a\nb");
  EXPECT_EQ(j.firstLine(), 10u);
  EXPECT_EQ(j.endLine(), 12u);
  j.record(0, "c");
  j.catchUp(500);
  j.seal();  // sent
  j.catchUp(800);
  EXPECT_EQ(j.text(), "a\nb\nc\nadvance 500\nadvance 300") << "a sent line stays as sent";
  EXPECT_EQ(j.head(5), "a\nb\nc");
  j.acknowledged(9);  // older than what is kept: nothing
  j.acknowledged(12);
  EXPECT_EQ(j.firstLine(), 12u);
  EXPECT_EQ(j.text(), "c\nadvance 500\nadvance 300");
  j.catchUp(900);
  EXPECT_EQ(j.text(), "c\nadvance 500\nadvance 400") << "the unsent last line still grows";
  j.acknowledged(99);
  EXPECT_EQ(j.firstLine(), 15u);
  EXPECT_EQ(j.text(), "");
}
