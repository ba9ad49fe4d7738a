// slots-math: what a machine's rules pay, without the game around them.
//   slots-math pay MACHINE R1 R2 R3   the multiple and the win size of three stop values
//   slots-math table MACHINE          every combination of stop values
//   slots-math draw MACHINE           the exact chance of each stop value, reel 1 and reel 3
//   slots-math rtp MACHINE|all        return to player and friends, exact, as JSON lines
// pay and table evaluate the pay rules alone (no nudge); rtp plays each machine's reel feature.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rules/machine_rules.h"
#include "rules/machine_stats.h"
#include "rules/pay_table.h"

namespace {

using namespace rules;

constexpr int badArguments = 2;

const char* usage =
    "usage: slots-math pay MACHINE R1 R2 R3\n"
    "       slots-math table MACHINE\n"
    "       slots-math draw MACHINE\n"
    "       slots-math rtp MACHINE|all\n"
    "MACHINE is gameOne ... gameTwelve; stop values are multiples of 0.5 from 0 to the\n"
    "machine's highest stop value.\n";

// Returns the exit status instead of exiting, so callers write "return fail(...)". The text goes
// to stderr, which keeps error text out of the tables and JSON on stdout.
int fail(const std::string& message) {
  std::fprintf(stderr, "slots-math: %s\n%s", message.c_str(), usage);
  return badArguments;
}

// out is written only on success.
bool parseMachine(const char* text, MachineId& out) {
  const auto id = machineFromName(text);
  if (!id) return false;
  out = *id;
  return true;
}

bool parseStop(const char* text, double highest, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // end == text catches text without a number, *end catches anything left after it, and isfinite
  // catches "inf" and "nan", which strtod accepts.
  if (end == text || *end != '\0' || !std::isfinite(v)) return false;
  // A multiple of 0.5 becomes whole when doubled: 2.5 gives 5 and passes, 2.3 gives 4.6 and is
  // refused. Halves are exact in binary, so the comparison needs no tolerance.
  if (v < 0 || v > highest || std::floor(v * 2) != v * 2) return false;
  out = v;
  return true;
}

// The machine decides first: without win sizes the answer is "none", whatever p.big says.
const char* sizeText(MachineId id, const Payout& p) {
  if (!machineRules(id).hasWinSize) return "none";
  return p.big ? "big" : "small";
}

// values must point at three arguments; main checks the count before calling. The first bad one
// ends the call, so payout sees only values within the machine's range and on the half steps.
int pay(MachineId id, char** values) {
  const double highest = machineRules(id).highestStop;
  double r[3];
  for (int i = 0; i < 3; ++i)
    if (!parseStop(values[i], highest, r[i]))
      return fail("bad stop value '" + std::string(values[i]) + "' for " +
                  std::string(machineName(id)) + " (multiples of 0.5 from 0 to " +
                  formatStopValue(highest) + ")");
  const Payout p = payTable(id).payout(r[0], r[1], r[2]);
  std::printf("%d\t%s\n", p.multiple, sizeText(id, p));
  return 0;
}

int table(MachineId id) {
  const PayTable& pays = payTable(id);
  // Index k stands for the stop value k * 0.5, so k = 5 is 2.5. The labels and the payout
  // arguments below use the same indices and must stay in step.
  const int n = pays.valuesPerReel();
  std::vector<std::string> text;
  text.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) text.push_back(formatStopValue(k * 0.5));
  std::string out = "r1\tr2\tr3\tmultiple\tsize\n";
  // The third reel changes fastest. The rows number n cubed, 343 for n = 7, and are gathered in
  // one string that is written at once.
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      for (int c = 0; c < n; ++c) {
        const Payout p = pays.payout(a * 0.5, b * 0.5, c * 0.5);
        out += text[a] + '\t' + text[b] + '\t' + text[c] + '\t' + std::to_string(p.multiple) +
               '\t' + sizeText(id, p) + '\n';
      }
  std::fputs(out.c_str(), stdout);
  return 0;
}

int draw(MachineId id) {
  std::printf("reel\tvalue\tprobability\n");
  for (int reel : {1, 3})
    for (const auto& [value, p] : reelDistribution(id, reel))
      std::printf("%d\t%s\t%.15g\n", reel, formatStopValue(value).c_str(), p);
  return 0;
}

void rtpLine(MachineId id) {
  const MachineStats s = machineStats(id);
  // One JSON object per line, so "rtp all" can be read line by line. The name goes in unescaped
  // and must hold no quotes or backslashes.
  std::printf(
      "{\"machine\":\"%s\",\"rtp_base\":%.12g,\"hit_frequency\":%.12g,\"wheel_chance\":%.12g,"
      "\"rtp_wheel\":%.12g,\"rtp_total\":%.12g,\"max_multiple\":%d,\"volatility\":%.12g}\n",
      std::string(machineName(id)).c_str(), s.rtpBase, s.hitFrequency, s.wheelChance, s.rtpWheel,
      s.rtpTotal, s.maxMultiple, s.volatility);
}

}  // namespace

int main(int argc, char** argv) {
  // Keeps the reads of argv[1] and argv[2] below within bounds.
  if (argc < 3) return fail("missing command or machine");
  const std::string command = argv[1];
  // Handled before parseMachine because "all" is a word of rtp alone and not one of the machine
  // names.
  if (command == "rtp" && argc == 3 && std::string(argv[2]) == "all") {
    for (MachineId id : allMachines) rtpLine(id);
    return 0;
  }
  MachineId id{};
  // Checked before the machine, so a mistyped command is reported as such even when the machine is
  // wrong too.
  if (command != "pay" && command != "table" && command != "draw" && command != "rtp")
    return fail("unknown command '" + command + "'");
  if (!parseMachine(argv[2], id)) return fail("unknown machine '" + std::string(argv[2]) + "'");
  if (command == "pay") {
    // Program, command, machine and three stops make 6, and argv + 3 is the first stop.
    if (argc != 6) return fail("pay takes a machine and three stop values");
    return pay(id, argv + 3);
  }
  if (argc != 3) return fail(command + " takes only a machine");
  if (command == "table") return table(id);
  if (command == "draw") return draw(id);
  // Only rtp can get here: other known commands have returned and unknown ones were refused above.
  rtpLine(id);
  return 0;
}
