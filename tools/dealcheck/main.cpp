// slots-deal-check: deals paid spins from the server's dealer, draws each spin's stops from the
// dealt values as the game draws them, and compares each machine's reels with their exact stop
// distribution (the one slots-math prints) by a chi-square test, printing the p-values.
//   slots-deal-check [--spins N]   (default 200000 per machine)
// Exits 1 when a reel fails at 99 % once the 36 reels are taken together (Bonferroni: a p-value
// below 0.01 / 36); a single p-value below 0.01 is flagged, as one in a hundred is by chance.
#include <boost/math/distributions/chi_squared.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "dealer.h"
#include "rules/machine_id.h"
#include "rules/machine_rules.h"
#include "rules/machine_stats.h"

namespace {

struct Fit {
  double chi2 = 0;
  int df = 0;
  double p = 1;
};

// Bins of fewer than 5 expected spins are pooled, so that the statistic follows its law.
Fit chiSquare(const rules::StopDistribution& exact, const std::map<double, long>& seen, long n) {
  Fit f;
  double pooledExpected = 0, pooledSeen = 0;
  int bins = 0;
  auto add = [&](double expected, double observed) {
    f.chi2 += (observed - expected) * (observed - expected) / expected;
    ++bins;
  };
  for (const auto& [value, chance] : exact) {
    double expected = chance * static_cast<double>(n);
    auto it = seen.find(value);
    double observed = it == seen.end() ? 0 : static_cast<double>(it->second);
    if (expected < 5) {
      pooledExpected += expected;
      pooledSeen += observed;
    } else {
      add(expected, observed);
    }
  }
  if (pooledExpected > 0) add(pooledExpected, pooledSeen);
  f.df = bins - 1;
  if (f.df > 0)
    f.p = boost::math::cdf(
        boost::math::complement(boost::math::chi_squared_distribution<double>(f.df), f.chi2));
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  long spins = 200000;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--spins") == 0 && i + 1 < argc) {
      spins = std::strtol(argv[++i], nullptr, 10);
    } else {
      std::fputs("usage: slots-deal-check [--spins N]\n", stderr);
      return 2;
    }
  }
  if (spins < 1000) {
    std::fputs("slots-deal-check: --spins needs 1000 or more\n", stderr);
    return 2;
  }
  const double family = 0.01, each = family / (3.0 * rules::allMachines.size());
  bool failed = false;
  std::printf("%-12s %4s %10s %4s %10s\n", "machine", "reel", "chi2", "df", "p");
  try {
    for (rules::MachineId id : rules::allMachines) {
      const std::string name(rules::machineName(id));
      slots_server::Dealer dealer;
      std::map<double, long> seen[3];
      for (long s = 1; s <= spins; ++s) {
        slots_server::DealRequest request{"deal-check-" + name, static_cast<std::uint64_t>(s),
                                          "spin", "machine=" + name + " bet=1"};
        auto dealt = dealer.deal(request);
        const auto& values = std::get<slots_server::Dealt>(dealt).deal.values;
        std::size_t next = 0;
        auto uniform = [&] {
          if (next == values.size()) throw std::runtime_error("a spin took more values than dealt");
          return static_cast<double>(values[next++]) /
                 static_cast<double>(slots_server::kDealScale);
        };
        double oddRandom = rules::drawPerSpin(uniform());
        double oddWinRandom = rules::drawPerSpin(uniform());
        for (int reel = 1; reel <= 3; ++reel)
          ++seen[reel - 1][rules::drawStop(id, reel, oddRandom, oddWinRandom, uniform)];
      }
      for (int reel = 1; reel <= 3; ++reel) {
        Fit f = chiSquare(rules::reelDistribution(id, reel), seen[reel - 1], spins);
        const char* flag = f.p < each ? "  FAIL" : f.p < 0.01 ? "  (below 0.01)" : "";
        failed = failed || f.p < each;
        std::printf("%-12s %4d %10.2f %4d %10.4f%s\n", name.c_str(), reel, f.chi2, f.df, f.p, flag);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slots-deal-check: %s\n", e.what());
    return 1;
  }
  std::printf("%ld dealt spins per machine; %s at 99 %% over all reels (each p >= %.5f)\n", spins,
              failed ? "FAILED" : "passed", each);
  return failed ? 1 : 0;
}
