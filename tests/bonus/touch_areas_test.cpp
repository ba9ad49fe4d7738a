#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "bonus_support.h"
#include "shell/lobby.h"

using platform::DisplayObject;
using platform::Rect;
using rules::MachineId;
using testing_support::BonusGame;
using testing_support::GameOptions;

namespace {
// 44 CSS px on a 360-px-wide phone: the design area's 960 units are shown 360 px wide (or a hair
// narrower on 360 x 640, where the height limits it to 0.3747 px a unit).
constexpr double minTouch = 118;

// The machine's diagnostic hotspot, nearly invisible, is no player's control.
constexpr const char* diagnosticHotspot = "stageHeight";

struct Control {
  DisplayObject* node;
  std::string path;
  Rect area;  // stage space
};

// The controls a player can reach on a page: visible elements that take taps and have a handler
// of their own, without the backdrops that cover the whole screen to stop taps going through.
std::vector<Control> controlsOf(platform::Runtime& rt, DisplayObject* page,
                                DisplayObject* mainView) {
  std::vector<Control> out;
  const Rect stageArea = rt.stage.visibleArea();
  std::function<void(DisplayObject*)> walk = [&](DisplayObject* n) {
    if (!n->visible) return;
    if (n->onTap && n->mouseEnabled && n->name != diagnosticHotspot) {
      Rect a = n->touchBoundsIn(rt.stage.root.get());
      if (a.w * a.h < stageArea.w * stageArea.h / 2) out.push_back({n, n->pathFrom(mainView), a});
    }
    if (n->kind == platform::Kind::Button || !n->mouseChildren) return;
    for (auto* k : n->children()) walk(k);
  };
  walk(page);
  return out;
}

// Each control has a name a person understands, its area is large enough, overlaps no other, and a tap just inside each of its
// edges reaches that control's handler.
void expectComfortable(platform::Runtime& rt, DisplayObject* page, DisplayObject* mainView,
                       const std::string& scene) {
  ASSERT_TRUE(page) << scene;
  auto controls = controlsOf(rt, page, mainView);
  ASSERT_FALSE(controls.empty()) << scene;
  for (const auto& c : controls) {
    EXPECT_FALSE(c.node->spokenName().empty())
        << scene << ": " << c.path << " has no name for assistive technology";
    EXPECT_GE(c.area.w, minTouch - 1e-6)
        << scene << ": " << c.path << " is " << c.area.w << " wide";
    EXPECT_GE(c.area.h, minTouch - 1e-6)
        << scene << ": " << c.path << " is " << c.area.h << " high";
    const double in = 2;
    const platform::Point edges[] = {{c.area.x + in, c.area.y + c.area.h / 2},
                                     {c.area.x + c.area.w - in, c.area.y + c.area.h / 2},
                                     {c.area.x + c.area.w / 2, c.area.y + in},
                                     {c.area.x + c.area.w / 2, c.area.y + c.area.h - in}};
    for (auto p : edges) {
      DisplayObject* hit = platform::hitTest(rt.stage.root.get(), p);
      DisplayObject* taker = hit;
      while (taker && !taker->onTap) taker = taker->parent();
      EXPECT_EQ(taker, c.node) << scene << ": a tap at " << p.x << "," << p.y << " inside "
                               << c.path << " reaches "
                               << (taker ? taker->pathFrom(mainView) : "nothing") << " (hit "
                               << (hit ? hit->pathFrom(mainView) : "nothing") << ")";
    }
  }
  // A tap on a control's drawn art, just inside each edge, is that control's, unless another
  // control's art is drawn there too: no neighbour's touch area reaches over it.
  for (const auto& c : controls) {
    const Rect drawn = c.node->shownBoundsIn(rt.stage.root.get());
    const double in = 4;
    const platform::Point edges[] = {{drawn.x + in, drawn.y + drawn.h / 2},
                                     {drawn.x + drawn.w - in, drawn.y + drawn.h / 2},
                                     {drawn.x + drawn.w / 2, drawn.y + in},
                                     {drawn.x + drawn.w / 2, drawn.y + drawn.h - in}};
    for (auto p : edges) {
      const bool shared = std::any_of(controls.begin(), controls.end(), [&](const Control& o) {
        return o.node != c.node && o.node->shownBoundsIn(rt.stage.root.get()).contains(p);
      });
      if (shared) continue;
      DisplayObject* taker = platform::hitTest(rt.stage.root.get(), p);
      while (taker && !taker->onTap) taker = taker->parent();
      EXPECT_EQ(taker, c.node) << scene << ": a tap at " << p.x << "," << p.y << " on the art of "
                               << c.path << " reaches "
                               << (taker ? taker->pathFrom(mainView) : "nothing");
    }
  }
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j) {
      Rect o = controls[i].area.intersected(controls[j].area);
      EXPECT_FALSE(o.w > 1e-6 && o.h > 1e-6)
          << scene << ": " << controls[i].path << " and " << controls[j].path << " overlap by "
          << o.w << " x " << o.h;
    }
}

GameOptions phone(int w, int h) {
  GameOptions o;
  o.deviceWidth = w;
  o.deviceHeight = h;
  return o;
}

const char* preset = R"({"balance": 50000, "levelNumber": 40, "diamond": 0, "totalOpen": 2})";
}  // namespace

// Every screen's controls, on a 16:9 and a 20:9 phone.
TEST(TouchAreas, EveryControlIsNamedLargeEnoughAndApartOnEveryScreen) {
  for (auto size : {std::pair{1080, 1920}, std::pair{1080, 2400}}) {
    const std::string device = std::to_string(size.first) + "x" + std::to_string(size.second) + " ";
    for (MachineId id : rules::allMachines) {
      BonusGame b(id, preset, phone(size.first, size.second));
      auto* main = b.g.main->view.get();
      const std::string name = device + std::string(rules::machineName(id));
      expectComfortable(*b.g.rt, b.screen->view().get(), main, name);
      b.g.main->openSettingPage(true);
      expectComfortable(*b.g.rt, b.g.main->settingPage.get(), main, name + " settings");
      b.g.main->removeSettingPage();
      if (b.screen->hasPayChart()) {
        b.screen->openPayChart();
        expectComfortable(*b.g.rt, b.screen->payChartPage.get(), main, name + " pay chart");
        b.screen->closePayChart();
      }
      b.screen->openAutoplayPanel();
      expectComfortable(*b.g.rt, b.screen->autoplayPanel.get(), main, name + " autoplay panel");
      b.screen->closeAutoplayPanel();
    }
    {
      // The pages that open over a machine: the level-up message, double-or-nothing, the pick.
      BonusGame b(MachineId::gameEight, R"({"balance": 50000, "levelNumber": 1, "diamond": 49})",
                  phone(size.first, size.second));
      auto* main = b.g.main->view.get();
      b.countUp(0);
      ASSERT_TRUE(b.has("levelUpMsg"));
      expectComfortable(*b.g.rt, b.el("levelUpMsg"), main, device + "level-up message");
      b.tap("levelUpMsg.okBtn");
      b.runCountUps();
      b.winCounted(40);
      ASSERT_TRUE(b.tap("DONbtn"));
      expectComfortable(*b.g.rt, b.el("DONGame"), main, device + "double or nothing");
      b.g.advance(3000);
      b.g.main->totalSpins = 24;  // the next count-up's end opens the pick
      b.countUp(0);
      expectComfortable(*b.g.rt, b.el("miniGame"), main, device + "multiplier pick");
    }
    BonusGame b(MachineId::gameEight, preset, phone(size.first, size.second));
    auto* main = b.g.main->view.get();
    b.g.main->showLeaderBoard();
    expectComfortable(*b.g.rt, main->getChildByName("closeButtonMc"), main, device + "leaderboard");
    b.g.main->closeLeaderBoard();
    b.g.backend->setOnline(false);
    b.g.main->showLeaderBoard();
    expectComfortable(*b.g.rt, main->getChildByName("leaderboardOffline"), main,
                      device + "leaderboard offline");
    b.g.main->closeLeaderBoard();
    b.g.backend->setOnline(true);
    b.g.main->gotoLobby();
    b.g.advance(4000);
    expectComfortable(*b.g.rt, b.g.main->lobbyPage->view.get(), main, device + "lobby");
    b.g.main->openSettingPage(false);
    expectComfortable(*b.g.rt, b.g.main->settingPage.get(), main, device + "lobby settings");
    b.g.main->removeSettingPage();
    b.g.main->openRatePage();
    expectComfortable(*b.g.rt, main->getChildByName("ratePage"), main, device + "rate prompt");
  }
}

// The driver's bounds give what the player sees of a control: a tap just inside each edge of
// Spin's drawn art, its QUICK badge hidden or shown, is Spin's and never a neighbour's. Each tap
// on a machine of its own: the first would start a spin, under which Spin takes no taps.
TEST(TouchAreas, ATapInsideEachEdgeOfSpinsArtIsSpins) {
  const std::string spin = "gameEight.buttonCont.spinBtn";
  for (bool quick : {false, true})
    for (int edge = 0; edge < 4; ++edge) {
      BonusGame b(MachineId::gameEight, preset, phone(1080, 1920));
      b.g.cmd(quick ? "quickspin on" : "quickspin off");
      ASSERT_EQ(b.g.get(spin + ".quickBadge")["visible"].asBool(), quick);
      const platform::Json d = b.g.cmd("bounds " + spin)["design"];
      const double x = d.num("x", 0), y = d.num("y", 0), w = d.num("w", 0), h = d.num("h", 0);
      const double in = 2;
      const std::pair<double, double> edges[] = {{x + in, y + h / 2},
                                                 {x + w - in, y + h / 2},
                                                 {x + w / 2, y + in},
                                                 {x + w / 2, y + h - in}};
      std::ostringstream line;
      line << "tapAt " << edges[edge].first << " " << edges[edge].second;
      const platform::Json r = b.g.cmd(line.str());
      EXPECT_EQ(r.str("hit"), spin) << line.str() << (quick ? " with the QUICK badge" : "");
      EXPECT_TRUE(r["taken"].asBool()) << line.str();
    }
}
