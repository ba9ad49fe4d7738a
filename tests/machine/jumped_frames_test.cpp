// Whole spins played twice, once with the clock's advance (which counts off the frames in which
// nothing but plain numbers move) and once running every frame as the page does: after every
// command the profile, the log, the game's state and the reels stand exactly alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "rules/machine_stats.h"
#include "rules/pay_table.h"
#include "support/machine_support.h"

using rules::MachineId;
using testing_support::MachineGame;

namespace {

// Every frame run, each one 1000/60 ms (the last one shorter), as the runtime did before it could
// count frames off.
void stepEveryFrame(platform::Runtime& rt, double ms) {
  const double target = rt.nowMs() + ms;
  while (rt.nowMs() < target) {
    const double next = rt.nowMs() + platform::Runtime::frameMs;
    rt.frameUntil(next > target - 1e-6 ? target : next);
  }
}

// Every element of a tree as the driver's `get` sees it, to the last bit: frames, positions,
// scales, alpha, rotation, visibility and texts.
void describeTree(const platform::DisplayObject& node, const std::string& path, std::string& out) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%s f%d x%.17g y%.17g sx%.17g sy%.17g a%.17g r%.17g v%d %s\n",
                path.c_str(), node.currentFrame(), node.x, node.y, node.scaleX, node.scaleY,
                node.alpha, node.rotation, node.visible ? 1 : 0, node.text.c_str());
  out += buf;
  for (const auto& c : node.allChildren()) describeTree(*c, path + "." + c->name, out);
}

// Whole-symbol stops whose pay (after the reel feature) passes `wanted`, reel 3 off the wheel.
std::array<double, 3> stopsWhere(MachineId id, const std::function<bool(int)>& wanted) {
  const auto& m = rules::machineRules(id);
  for (double a = 0; a <= m.highestStop; ++a)
    for (double b = 0; b <= m.highestStop; ++b)
      for (double c = 0; c <= m.highestStop; ++c)
        if (c != m.wheelStop && wanted(rules::spinPay(id, a, b, c))) return {a, b, c};
  ADD_FAILURE() << "no such stops on " << rules::machineName(id);
  return {0, 0, 0};
}

std::string randomLine(MachineId id, const std::array<double, 3>& stops) {
  std::string line = "random";
  for (double v : testing_support::spinOnto(id, stops)) {
    char buf[40];
    std::snprintf(buf, sizeof buf, " %.17g", v);
    line += buf;
  }
  return line;
}

// A spin and everything after it, as a player's script plays it: waits of many lengths, some
// ending inside a frame, the bonus pages' buttons pressed blind (an absent one is refused alike).
std::vector<std::string> spinScript(const std::string& m, const std::string& random) {
  std::vector<std::string> s;
  if (!random.empty()) s.push_back(random);
  s.push_back("tap " + m + ".buttonCont.spinBtn");
  for (const char* ms : {"1", "16", "100", "333.3", "1", "900", "250"})
    s.push_back(std::string("advance ") + ms);
  for (int i = 0; i < 4; ++i) {
    for (const char* page : {"spinWheel.spinWheelBtn", "spinWheelPopUp.collectBtn", "miniGame.box1",
                             "congratsPageMc.thankYou", "levelUpMsg.okBtn", "celebration"})
      s.push_back("tap " + m + "." + page);
    for (const char* ms : {"777", "50", "2500.5"}) s.push_back(std::string("advance ") + ms);
  }
  return s;
}

struct Case {
  const char* what;
  MachineId id;
  // The forced stops of each spin; an empty list: the seed's own spins.
  std::vector<std::array<double, 3>> spins;
  int seedSpins = 0;
  // What the script must have come through (spin phases, a celebration, the pick).
  std::vector<const char*> shows;
  bool quickSpin = false, reducedMotion = false;
};

}  // namespace

TEST(JumpedFrames, WholeSpinsLandWhereFrameByFramePlayPutsThem) {
  const auto wheelOn = [](MachineId id) {
    const auto& m = rules::machineRules(id);
    return std::array<double, 3>{1, 2, m.wheelStop};
  };
  const auto lose = [](int pay) { return pay == 0; };
  const auto small = [](int pay) { return pay > 0 && pay <= 4; };
  const auto big = [](int pay) { return pay >= 15; };
  const Case cases[] = {
      {"gameEight: a loss, a small win, a big win with its celebration, the in-machine wheel",
       MachineId::gameEight,
       {stopsWhere(MachineId::gameEight, lose), stopsWhere(MachineId::gameEight, small),
        stopsWhere(MachineId::gameEight, big), wheelOn(MachineId::gameEight)},
       0,
       {"reels", "evaluated", "celebration", "wheelDrawn"}},
      {"gameOne: the separate wheel screen and its prize page",
       MachineId::gameOne,
       {wheelOn(MachineId::gameOne), stopsWhere(MachineId::gameOne, small)},
       0,
       {"wheelDrawn"}},
      {"gameTwelve: a small win and its crazy respin",
       MachineId::gameTwelve,
       {stopsWhere(MachineId::gameTwelve, small), stopsWhere(MachineId::gameTwelve, lose)},
       0,
       {"crazyRespin"}},
      {"gameFour: nudged reels",
       MachineId::gameFour,
       {{0.5, 2.5, 6.5}, {3.5, 3.5, 0.5}},
       0,
       {"counting"}},
      {"gameEight: 26 spins of the seed, the 25th count-up's pick among them",
       MachineId::gameEight,
       {},
       26,
       {"pick"}},
      {"gameEight in a quick spin: a big win, the wheel",
       MachineId::gameEight,
       {stopsWhere(MachineId::gameEight, big), wheelOn(MachineId::gameEight)},
       0,
       {"celebration", "wheelDrawn"},
       true},
      {"gameEight with reduced motion (the clips rest): a big win, the wheel",
       MachineId::gameEight,
       {stopsWhere(MachineId::gameEight, big), wheelOn(MachineId::gameEight)},
       0,
       {"celebration", "wheelDrawn"},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::GameOptions options;
    options.reducedMotion = c.reducedMotion;
    MachineGame jumped(c.id, 1e7, options);
    MachineGame stepped(c.id, 1e7, options);
    const std::string m = jumped.name;
    std::vector<std::string> script;
    if (c.quickSpin) script.push_back("quickspin on");
    for (const auto& stops : c.spins)
      for (auto& line : spinScript(m, randomLine(c.id, stops))) script.push_back(line);
    for (int i = 0; i < c.seedSpins; ++i)
      for (auto& line : spinScript(m, "")) script.push_back(line);
    // What the driver sees after each command, every element of the stage to the last bit.
    // One game at a time has the thread's runtime (the device's log reads its clock).
    auto seen = [&](MachineGame& g, const platform::Json& answer) {
      platform::setRuntime(g.g.rt.get());
      std::string out = answer.dump();
      for (const char* q : {"state", "profile", "log"}) out += "\n" + g.g.cmd(q).dump();
      out += "\n";
      describeTree(*g.g.rt->stage.root, "", out);
      char at[48];
      std::snprintf(at, sizeof at, "\n@%.17g", g.g.rt->nowMs());
      return out + at;
    };
    std::set<std::string> phases;
    seen(jumped, {});
    seen(stepped, {});
    for (const std::string& line : script) {
      platform::setRuntime(jumped.g.rt.get());
      const platform::Json a = jumped.g.cmd(line);
      platform::setRuntime(stepped.g.rt.get());
      platform::Json b;
      if (line.rfind("advance ", 0) == 0) {
        stepEveryFrame(*stepped.g.rt, std::stod(line.substr(8)));
        b = a;  // the answer of an advance says nothing of the frames
      } else {
        b = stepped.g.cmd(line);
      }
      const std::string sa = seen(jumped, a), sb = seen(stepped, b);
      ASSERT_EQ(sa, sb) << "after " << line;
      const platform::Json st = jumped.state();
      phases.insert(st.str("spinPhase"));
      if (st.str("celebration") != "none") phases.insert("celebration");
      if (st["miniGameOpen"].asBool()) phases.insert("pick");
    }
    for (const char* p : c.shows) EXPECT_TRUE(phases.count(p)) << "never seen: " << p;
  }
}
