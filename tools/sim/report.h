#pragma once
// The simulator's report: the players' results summed in player order (so the figures do not
// depend on the thread count), beside the exact figures of the rules; written as JSON and as an
// HTML page with inline SVG plots.
#include <string>
#include <vector>

#include "platform/json.h"
#include "sim_options.h"
#include "virtual_player.h"

namespace sim {

struct RunFacts {
  int threads = 1;
  double seconds = 0;     // real time of the run
  double cpuSeconds = 0;  // processor time of all its threads
};

platform::Json buildReport(const SimOptions& options, const std::vector<PlayerResult>& players,
                           const RunFacts& facts);
std::string reportHtml(const platform::Json& report);

}  // namespace sim
