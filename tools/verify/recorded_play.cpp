/*
 * Plays the game through text commands while answering its held posts as the server would, and
 * keeps each deal it hands out. Commands go through cmd, which runs the line and then answers the
 * posts, so time, taps and dialogs share one path. A restart rebuilds the runtime, game and
 * driver, while the deals, both random sources and the elapsed time carry on. The journal and
 * those deals then make the job that a replay judges.
 */
#include "verify/recorded_play.h"

#include "driver/driver.h"
#include "platform/format.h"
#include "platform/headless/headless_backend.h"
#include "platform/runtime.h"
#include "services/player_profile.h"
#include "shell/game.h"
#include "shell/main.h"

namespace verify {

using platform::Json;

namespace {
// Posts are answered between commands, so the step bounds how long one waits in virtual time.
constexpr double stepMs = 100;
// What a player takes to react to what came up: a press never lands in the very frame a page or
// a button appears, which a replay can only tell to the frame.
constexpr double reactionMs = 250;
constexpr double latencyMs = 30;  // from the device to the server
}  // namespace

// Two generators keep the dealt values apart from the player's choices: an extra press does not
// shift the next deal.
RecordedPlay::RecordedPlay(const platform::ArtworkLibrary& library, uint64_t seed,
                           double startWallMs)
    : library_(library), dealer_(seed), choices_(seed ^ 0x5eedULL), startWallMs_(startWallMs) {
  start();
}

RecordedPlay::~RecordedPlay() {
  // The driver was built on the runtime and the game, so it goes first and the runtime last.
  driver_.reset();
  main_.reset();
  rt_.reset();
}

void RecordedPlay::start() {
  platform::HeadlessBackend::Options o;
  o.startWallMs = startWallMs_ + elapsedMs_;
  o.holdPosts = true;
  auto backend = std::make_unique<platform::HeadlessBackend>(o);
  device_ = backend.get();
  rt_ = std::make_unique<platform::Runtime>(std::move(backend));
  platform::setRuntime(rt_.get());
  // The store must be in place before startGame, so that the game starts from the saved profile.
  if (!store_.empty()) device_->writeStore(services::PlayerProfile::storeName, store_);
  rt_->library = library_;
  main_ = shell::startGame(*rt_);
  driver_ = std::make_unique<driver::Driver>(*rt_, main_);
  answerPosts();
}

void RecordedPlay::restart() {
  // The journal kept in the store goes on in the next run; the lines after the save are lost.
  store_ = device_->readStore(services::PlayerProfile::storeName, platform::StoreCopy::current)
               .value_or("");
  // Read before the runtime goes. After a run of 60000 ms this adds 65000, which moves on both the
  // next wall clock and the deals' times.
  elapsedMs_ += rt_->nowMs() + 5000;  // the app is started again five seconds later
  driver_.reset();
  main_.reset();
  rt_.reset();
  start();
}

void RecordedPlay::answerPosts() {
  for (const Json& p : device_->heldPosts()) {
    const std::string url = p.str("url");
    const std::string id = platform::formatPlain(p.num("id", 0));
    if (url.find("/register/") != std::string::npos) {
      driver_->run("registered " + id);
    } else if (url.find("/deal/") != std::string::npos) {
      const Json& f = p["fields"];
      const std::string kind = f.str("kind");
      Deal d;
      d.seq = static_cast<uint64_t>(std::stod(f.str("seq")));
      d.kind = kind;
      const size_t n = kind == "spin" || kind == "respin" ? 12 : kind == "wheel" ? 4 : 1;
      std::string line = "dealt " + f.str("seq");
      for (size_t i = 0; i < n; ++i) {
        // Dropping 11 of 64 bits leaves at most 2^53 - 1, which a double holds exactly and
        // parseDeal accepts.
        d.values.push_back(std::to_string(dealer_() >> 11));
        line += " " + d.values.back();
      }
      // The latency is the same for each deal, so it cancels out when the replay compares the time
      // between two.
      d.atMs = startWallMs_ + elapsedMs_ + rt_->nowMs() + latencyMs;
      Json answer = driver_->run(line);
      // The commitment is the one the game gives on taking the deal; the replay refuses a deal
      // whose commitment differs.
      d.commitment = answer.str("commitment");
      deals_.push_back(d);
    } else {
      driver_->run("answer " + id + " ok");
    }
  }
}

Json RecordedPlay::cmd(const std::string& line) {
  Json answer = driver_->run(line);
  answerPosts();
  return answer;
}

// 250 ms runs as 100, 100 and 50; zero or less runs nothing.
void RecordedPlay::advance(double ms) {
  while (ms > 0) {
    const double step = ms < stepMs ? ms : stepMs;
    cmd("advance " + platform::formatPlain(step));
    ms -= step;
  }
}

bool RecordedPlay::visible(const std::string& path) {
  return driver_->run("get " + path)["visible"].asBool();
}

bool RecordedPlay::tap(const std::string& path) {
  advance(reactionMs);
  return cmd("tap " + path)["taken"].asBool();
}

// Each check comes after the earlier taps and their waits, so one call can clear several pages in
// a row.
void RecordedPlay::pressOn() {
  const std::string m =
      main_->gameOnePage ? std::string(rules::machineName(main_->gameOnePage->id())) + "." : "";
  if (rt_->dialogOpen()) cmd("dialog OK");
  if (visible("ratePage")) tap("ratePage.laterBtn");
  if (m.empty()) return;
  if (visible(m + "miniGame")) tap(m + "miniGame.box" + std::to_string(1 + choices_() % 6));
  if (visible(m + "congratsPageMc")) tap(m + "congratsPageMc.thankYou");
  if (visible(m + "levelUpMsg")) tap(m + "levelUpMsg.okBtn");
  if (visible(m + "spinWheel.spinWheelBtn")) tap(m + "spinWheel.spinWheelBtn");
  if (visible(m + "spinWheelPopUp.collectBtn")) tap(m + "spinWheelPopUp.collectBtn");
  if (visible(m + "DONGame.redBtn"))
    tap(m + (choices_() % 2 ? "DONGame.redBtn" : "DONGame.blackBtn"));
}

void RecordedPlay::playSpins(int spins) {
  if (!main_->gameOnePage) {
    advance(4500);
    tap("lobby.iconHolder.game9");
    advance(1000);
  }
  const std::string m = std::string(rules::machineName(main_->gameOnePage->id())) + ".";
  for (int i = 0; i < spins; ++i) {
    for (int tries = 0; tries < 300; ++tries) {
      pressOn();
      // A missing controlsLocked counts as locked. After 300 failed tries the loop goes on without
      // a spin.
      if (!driver_->run("state")["machine"]["controlsLocked"].asBool(true) &&
          tap(m + "buttonCont.spinBtn"))
        break;
      advance(stepMs);
    }
    // The spin runs out; the pages it brings are pressed on.
    for (int t = 0; t < 40; ++t) {
      advance(stepMs);
      pressOn();
    }
    // Now and then the win goes on double-or-nothing.
    if (choices_() % 8 == 0 && visible(m + "DONbtn") && tap(m + "DONbtn")) advance(500);
  }
}

// The state stays null, so the replay begins as a new game and needs the journal from its first
// run.
Job RecordedPlay::job() const {
  Job j;
  j.journal = rt_->journal.text();
  j.deals = deals_;
  j.balance = balance();
  j.level = level();
  j.state = Json();
  return j;
}

double RecordedPlay::balance() const { return main_->ddSo.balanceOr0(); }
double RecordedPlay::level() const { return main_->ddSo.levelNumber().value_or(0); }

}  // namespace verify
