// Plays dealt by the server: the reels wait for the values, a dealt play pays what a draw of the
// same values on the device pays, a play with no answer in time is drawn on the device and ends
// verification, and a start-up after a lost run goes on from the values dealt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/format.h"
#include "services/verified_play.h"
#include "support/machine_support.h"

namespace {

using platform::Json;
using rules::MachineId;
using testing_support::GameHarness;
using testing_support::MachineGame;

constexpr double scale = 9007199254740992.0;  // a dealt value k means k / 2^53

// Values as the server deals them, so that both games see the very same reals.
std::vector<double> dealable(const std::vector<double>& values) {
  std::vector<double> out;
  for (double v : values) out.push_back(std::floor(v * scale) / scale);
  return out;
}

std::vector<double> randomValues(std::mt19937_64& gen, size_t n) {
  std::vector<double> out;
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<double>(gen() >> 11) / scale);
  return out;
}

// A new game whose registration came through, its posts held so that the test deals each play.
struct DealtGame {
  explicit DealtGame(MachineId id) {
    g.preset("{}");
    g.backend->setHoldPosts(true);
    g.start();
    EXPECT_TRUE(g.cmd("registered 1")["ok"].asBool());
    g.advance(4000);
    g.main->openGame(id);
    screen = std::dynamic_pointer_cast<machine::MachineScreen>(g.main->gameOnePage);
    name = std::string(rules::machineName(id));
  }
  // The fields of the deal asked for and not yet answered.
  std::optional<Json> asked() {
    for (auto& p : g.backend->heldPosts())
      if (p.str("url").find("/deal/") != std::string::npos) return p["fields"];
    return std::nullopt;
  }
  Json deal(const std::vector<double>& values) {
    auto fields = asked();
    EXPECT_TRUE(fields) << "no deal asked for";
    if (!fields) return Json();
    std::string line = "dealt " + fields->str("seq");
    for (double v : values) line += " " + platform::formatPlain(v * scale);
    return g.cmd(line);
  }
  bool tap(const std::string& path) { return g.tap(name + "." + path); }

  GameHarness g;
  std::shared_ptr<machine::MachineScreen> screen;
  std::string name;
};

double creditsOwed(GameHarness& g) {
  double sum = 0;
  auto text = g.profile().str("creditsInPlay");
  if (auto doc = Json::parse(text); doc && doc->isArray())
    for (auto& c : doc->asArray()) sum += c.num("amount", 0);
  return sum;
}

std::string journalOf(GameHarness& g) { return g.profile().str("journal"); }

}  // namespace

TEST(DealtPlay, ADealtSpinPaysWhatADrawOfTheSameValuesOnTheDevicePays) {
  std::mt19937_64 gen(7);
  for (MachineId id :
       {MachineId::gameOne, MachineId::gameFour, MachineId::gameEight, MachineId::gameTwelve}) {
    for (int round = 0; round < 12; ++round) {
      const auto values = randomValues(gen, 12);
      SCOPED_TRACE(std::string(rules::machineName(id)) + " round " + std::to_string(round));
      MachineGame local(id);
      local.g.rt->random.queue(values);
      ASSERT_TRUE(local.tap("buttonCont.spinBtn"));
      DealtGame dealt(id);
      ASSERT_TRUE(dealt.tap("buttonCont.spinBtn"));
      auto commitment = dealt.deal(values);
      EXPECT_EQ(commitment.str("commitment"), "machine=" + dealt.name + " bet=3");
      // Side by side until the spin is over or a bonus asks for a deal of its own.
      for (int step = 0; step < 16 && !dealt.asked(); ++step) {
        auto a = local.state(), b = dealt.g.machineState();
        for (const char* field : {"num1", "num2", "num3", "winMoney", "spinPhase"})
          EXPECT_EQ(a[field].dump(), b[field].dump()) << field << " at step " << step;
        EXPECT_EQ(local.balance(), dealt.g.profile().num("balance", -1)) << "step " << step;
        EXPECT_EQ(creditsOwed(local.g), creditsOwed(dealt.g)) << "step " << step;
        local.g.advance(250);
        dealt.g.advance(250);
      }
    }
  }
}

TEST(DealtPlay, TheReelsTurnUntilTheValuesAreInThenStopOneAfterAnother) {
  const MachineId id = MachineId::gameEight;
  const auto values = dealable(testing_support::spinOnto(id, {3, 3, 3}));
  DealtGame d(id);
  ASSERT_TRUE(d.tap("buttonCont.spinBtn"));
  EXPECT_EQ(d.g.profile().num("balance", -1), 50000 - 3) << "the stake leaves at the tap";
  d.g.advance(1400);  // every reel's stop has come due
  auto s = d.g.machineState();
  EXPECT_EQ(s.str("spinPhase"), "reels");
  EXPECT_FALSE(s.has("num1")) << "no reel stops before the values are in";
  d.deal(values);
  d.g.advance(20);
  s = d.g.machineState();
  EXPECT_EQ(s.num("num1", -1), 3) << "the first reel stops at once";
  EXPECT_FALSE(s.has("num2")) << "the others keep their spacing";
  d.g.advance(2000);
  s = d.g.machineState();
  EXPECT_EQ(s.num("num2", -1), 3);
  EXPECT_EQ(s.num("num3", -1), 3);
  EXPECT_TRUE(d.g.profile().has(services::VerifiedPlay::journalAtKey)) << "still verifiable";
}

TEST(DealtPlay, APlayTheDeviceDrawsItselfEndsVerification) {
  struct Case {
    const char* what;
    std::function<void(DealtGame&)> before;  // before the tap
    std::function<void(DealtGame&)> after;   // after it
    const char* line;                        // the journal's last line
  };
  const Case cases[] = {
      {"no answer within 1.5 s", nullptr, [](DealtGame& d) { d.g.advance(1500); }, "undealt 1"},
      {"an answer without values", nullptr,
       [](DealtGame& d) { d.g.cmd("answer 2 ok {\"error\":\"deals are asked for in turn\"}"); },
       "undealt 1"},
      {"offline", [](DealtGame& d) { d.g.backend->setOnline(false); }, nullptr, "undealt offline"},
      {"a forced value", [](DealtGame& d) { d.g.cmd("random 0.5 0.99 0.3 0.3 0.3"); }, nullptr,
       "undealt forced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DealtGame d(MachineId::gameEight);
    if (c.before) c.before(d);
    ASSERT_TRUE(d.tap("buttonCont.spinBtn"));
    if (c.after) c.after(d);
    d.g.advance(5000);
    EXPECT_FALSE(d.screen->controlsLocked()) << "the spin settles on the device's own draw";
    auto deals = [&d] {
      size_t n = 0;
      for (auto& e : d.g.entries("http.post"))
        n += e.str("url").find("/deal/") != std::string::npos;
      return n;
    };
    deals();
    auto journal = journalOf(d.g);
    EXPECT_EQ(journal.substr(journal.rfind('\n') + 1), c.line);
    EXPECT_TRUE(d.g.profile()["unverified"].asBool());
    // From then on nothing is dealt, and the journal is written no further.
    d.g.backend->setOnline(true);
    ASSERT_TRUE(d.tap("buttonCont.spinBtn"));
    d.g.advance(5000);
    EXPECT_EQ(deals(), 0u);
    EXPECT_EQ(journalOf(d.g), journal);
    // A restart keeps it so.
    d.g.start();
    d.g.advance(4000);
    EXPECT_EQ(journalOf(d.g), journal);
  }
}

TEST(DealtPlay, AGameWithoutATokenDrawsOnTheDeviceAndKeepsNoJournal) {
  GameHarness g;
  g.start();  // answered at once, without a token
  g.advance(4000);
  g.main->openGame(MachineId::gameEight);
  g.entries();
  g.rt->random.queue(dealable(testing_support::spinOnto(MachineId::gameEight, {3, 3, 3})));
  ASSERT_TRUE(g.tap("gameEight.buttonCont.spinBtn"));
  EXPECT_TRUE(g.entries("http.post").empty()) << "no deal without a token";
  EXPECT_EQ(g.machineState().num("oddRandom", -1), 50) << "drawn from the values given";
  auto p = g.profile();
  EXPECT_FALSE(p.has("journal"));
  EXPECT_FALSE(p.has("journalAt"));
  EXPECT_FALSE(p.has("unverified")) << "nothing to tell a server";
}

TEST(DealtPlay, DoubleOrNothingAndTheWheelDrawFromTheirDeals) {
  const MachineId id = MachineId::gameEight;
  const auto winning = dealable(testing_support::spinOnto(id, {3, 3, 3}));
  for (double v : {0.1, 0.3, 0.6, 0.9}) {
    SCOPED_TRACE(v);
    DealtGame d(id);
    ASSERT_TRUE(d.tap("buttonCont.spinBtn"));
    d.deal(winning);
    d.g.advance(6000);
    ASSERT_TRUE(d.tap("DONbtn"));
    const double before = d.g.profile().num("balance", -1);
    ASSERT_TRUE(d.tap("DONGame.redBtn"));
    EXPECT_EQ(d.asked()->str("color"), "red");
    d.deal(dealable({v}));
    const int card = static_cast<int>(std::floor(v * 4)) + 1;
    d.g.advance(5000);
    EXPECT_EQ(d.g.profile().num("balance", -1) > before, card % 2 == 1)
        << "card " << card << ": red wins";
  }
}

TEST(DealtPlay, AStartUpAfterALostRunGoesOnFromTheValuesDealt) {
  // A spin killed while its reels turn pays the dealt stops at the next start.
  {
    const MachineId id = MachineId::gameEight;
    DealtGame d(id);
    ASSERT_TRUE(d.tap("buttonCont.spinBtn"));
    d.deal(dealable(testing_support::spinOnto(id, {3, 3, 3})));
    d.g.advance(600);
    d.g.start();
    d.g.advance(4000);
    const double win = rules::evaluate(id, 3, 3, 3).multiple * 3;
    ASSERT_GT(win, 0);
    EXPECT_EQ(d.g.profile().num("balance", -1), 50000 - 3 + win);
  }
  // The separate wheel dealt but not yet turned turns onto the dealt sector after the restart.
  {
    const MachineId id = MachineId::gameEleven;
    const double wheelStop = rules::machineRules(id).wheelStop;
    DealtGame d(id);
    ASSERT_TRUE(d.tap("buttonCont.spinBtn"));
    d.deal(dealable(testing_support::spinOnto(id, {0, 1, wheelStop})));
    for (int i = 0; i < 100 && !d.asked(); ++i) d.g.advance(100);
    ASSERT_TRUE(d.asked());
    EXPECT_EQ(d.asked()->str("kind"), "wheel");
    const double v = 7.5 / 12;
    d.deal(dealable({v}));
    d.g.start();
    d.g.advance(4000);
    auto page = std::dynamic_pointer_cast<machine::MachineScreen>(d.g.main->gameOnePage);
    ASSERT_TRUE(page) << "the start-up opens the machine again";
    ASSERT_TRUE(page->prizeWheel.wheelScreen);
    EXPECT_FALSE(d.asked()) << "the wheel keeps its values: no deal again";
    ASSERT_TRUE(d.g.tap(d.name + ".spinWheel.spinWheelBtn"));
    EXPECT_EQ(page->winId, 7);
  }
}

TEST(DealtPlay, PostsCarryTheLinesTheServerLacksAndItsAnswersDropThem) {
  const MachineId id = MachineId::gameEight;
  const auto values = dealable(testing_support::spinOnto(id, {3, 3, 3}));
  DealtGame d(id);
  ASSERT_TRUE(d.tap("buttonCont.spinBtn"));
  auto first = *d.asked();
  EXPECT_EQ(first.str("journalAt"), "0");
  const std::string sent = first.str("journal");
  EXPECT_EQ(sent.substr(0, 4), "run ") << "the first line says how the device started";
  EXPECT_EQ(sent.substr(sent.rfind('\n') + 1), "tapAt 773 1548") << "up to the tap itself";
  // The server answers that it holds the lines sent: the next post begins after them.
  const size_t held = static_cast<size_t>(std::count(sent.begin(), sent.end(), '\n')) + 1;
  std::string line = "dealt " + first.str("seq");
  for (double v : values) line += " " + platform::formatPlain(v * scale);
  ASSERT_TRUE(d.g.cmd(line)["ok"].asBool());
  d.g.main->verifiedPlay().readAcknowledgement("{\"journalAt\":" + std::to_string(held) + "}");
  d.g.advance(6000);
  ASSERT_TRUE(d.tap("buttonCont.spinBtn"));
  auto second = *d.asked();
  EXPECT_EQ(second.str("journalAt"), std::to_string(held));
  EXPECT_EQ(second.str("journal").substr(0, 8), "dealt 1\n");
  EXPECT_EQ(d.g.profile().num("journalAt", -1), static_cast<double>(held)) << "kept as saved";
  // A server that lacks lines the device has dropped ends verification.
  d.g.main->verifiedPlay().readAcknowledgement("{\"journalAt\":1}");
  EXPECT_FALSE(d.g.main->verifiedPlay().verifiable());
}
