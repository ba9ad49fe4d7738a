// The pay table against the rule evaluator it is built from.
#include <gtest/gtest.h>

#include <cmath>

#include "rules/pay_table.h"

namespace {

using rules::MachineId;

std::string describe(MachineId id, double a, double b, double c) {
  return std::string(rules::machineName(id)) + " " + rules::formatStopValue(a) + "-" +
         rules::formatStopValue(b) + "-" + rules::formatStopValue(c);
}

void expectSame(const rules::Payout& got, const rules::Payout& want, const std::string& where) {
  EXPECT_EQ(got.multiple, want.multiple) << where;
  EXPECT_EQ(got.big, want.big) << where;
  EXPECT_EQ(got.line, want.line) << where;
  EXPECT_EQ(got.compared, want.compared) << where;
}

// Every combination of stop values of every machine pays from the table what the rules pay.
TEST(PayTable, EveryCombinationPaysWhatTheRulesPay) {
  for (MachineId id : rules::allMachines) {
    const rules::PayTable& table = rules::payTable(id);
    const int n = static_cast<int>(std::lround(rules::machineRules(id).highestStop * 2)) + 1;
    ASSERT_EQ(table.valuesPerReel(), n) << rules::machineName(id);
    ASSERT_EQ(table.size(), static_cast<size_t>(n * n * n));
    int paying = 0;
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        for (int c = 0; c < n; ++c) {
          const double r1 = a * 0.5, r2 = b * 0.5, r3 = c * 0.5;
          const rules::Payout want = rules::evaluate(id, r1, r2, r3);
          const std::string where = describe(id, r1, r2, r3);
          ASSERT_NE(table.find(r1, r2, r3), nullptr) << where;
          expectSame(table.payout(r1, r2, r3), want, where);
          EXPECT_EQ(table.multiple(r1, r2, r3), want.multiple) << where;
          if (want.multiple > 0) ++paying;
        }
    EXPECT_GT(paying, 0) << rules::machineName(id);
  }
}

// Values off the strip are not in the table and are answered by the rules themselves: the -1 the
// wheel leaves on reel 3, a half step past the highest stop, values between half steps.
TEST(PayTable, ValuesOffTheStripAreAnsweredByTheRules) {
  for (MachineId id : rules::allMachines) {
    const rules::PayTable& table = rules::payTable(id);
    const double past = rules::machineRules(id).highestStop + 0.5;
    const double offStrip[][3] = {{0, 0, -1},   {1, 1, -1},  {past, 0, 0}, {0, past, past},
                                  {0.25, 0, 0}, {0, 0, 1e9}, {0, 1.75, 0}, {-0.5, 1, 1}};
    for (const auto& v : offStrip) {
      const std::string where = describe(id, v[0], v[1], v[2]);
      EXPECT_EQ(table.find(v[0], v[1], v[2]), nullptr) << where;
      expectSame(table.payout(v[0], v[1], v[2]), rules::evaluate(id, v[0], v[1], v[2]), where);
    }
  }
}

}  // namespace
