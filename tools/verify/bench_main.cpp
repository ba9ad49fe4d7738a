// slots-replay-bench (not a test): records an hour of scripted honest play on the headless
// device, writes its journal to a file (for its compressed size) and prints the CPU time of
// replaying it as slots-verify does, the best of a few runs.
//   slots-replay-bench JOURNAL_FILE [--minutes N] [--runs N]
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/runtime.h"
#include "verify/recorded_play.h"
#include "verify/replay.h"

#ifndef SLOTS_DEFAULT_ASSETS
#define SLOTS_DEFAULT_ASSETS "assets"
#endif

namespace {
double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: slots-replay-bench JOURNAL_FILE [--minutes N] [--runs N]\n");
    return 2;
  }
  double minutes = 60;
  int runs = 3;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--minutes") minutes = std::stod(argv[i + 1]);
    else if (a == "--runs") runs = std::stoi(argv[i + 1]);
  }
  platform::ArtworkLibrary library;
  {
    std::ifstream in(std::string(SLOTS_DEFAULT_ASSETS) + "/library.json");
    std::stringstream text;
    text << in.rdbuf();
    library.load(text.str());
  }
  verify::RecordedPlay play(library, 2026, 1798020942000);
  int spins = 0;
  while (play.runtime().nowMs() < minutes * 60000) {
    play.playSpins(10);
    spins += 10;
  }
  const verify::Job job = play.job();
  std::ofstream(argv[1], std::ios::binary) << job.journal;
  {
    // The job as slots-verify reads it, beside the journal.
    verify::Job j = job;
    j.id = 1;
    j.device = "bench";
    j.state = platform::Json();
    std::ofstream(std::string(argv[1]) + ".job.json", std::ios::binary)
        << verify::jobJson(j).dump() << "\n";
  }
  size_t lines = 1;
  for (char c : job.journal) lines += c == '\n';
  std::printf("recorded: %.1f virtual minutes, %d spins, %zu deals, %zu journal lines, %zu bytes\n",
              play.runtime().nowMs() / 60000, spins, job.deals.size(), lines, job.journal.size());
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const double before = cpuMs();
    const auto v = verify::replay(job, library);
    const double ms = cpuMs() - before;
    if (!v.verified) {
      std::printf("replay NOT verified: %s (line %zu: %s)\n", v.reason.c_str(), v.line.value_or(0),
                  v.command.c_str());
      return 1;
    }
    best = ms < best ? ms : best;
    std::printf("replay %d: %.1f ms CPU\n", r + 1, ms);
  }
  std::printf("replay of the hour: best %.1f ms CPU (%.1f us a spin)\n", best, best * 1000 / spins);
  return 0;
}
