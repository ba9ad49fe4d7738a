// Resident memory of one headless game over many complete spins: prints the RSS after each count
// of spins given (default 10000 and 100000), with the driver's log taken every spin.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "headless_game.h"

namespace {

double rssMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> marks;
  for (int i = 1; i < argc; ++i) marks.push_back(std::strtol(argv[i], nullptr, 10));
  if (marks.empty()) marks = {10000, 100000};
  bench::HeadlessGame g(rules::MachineId::gameEight, 1e12);
  long done = 0;
  for (long mark : marks) {
    for (; done < mark; ++done) {
      g.spin();
      g.takeLog();
    }
    std::printf("rss_mb_after_%ld_spins %.1f\n", mark, rssMb());
    std::fflush(stdout);
  }
  return 0;
}
