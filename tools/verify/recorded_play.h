#pragma once
// A device played by a script on the headless game, online and registered, whose posts a small
// dealer of its own answers at once (as a server on loopback would): it records the journal and
// the deals, so that a replay can be judged against honest play. Used by the tests and the
// replay's benchmark.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "platform/artwork.h"
#include "platform/json.h"
#include "verify/replay.h"

namespace platform {
class Runtime;
class HeadlessBackend;
}  // namespace platform
namespace shell {
class Main;
}
namespace driver {
class Driver;
}

namespace verify {

class RecordedPlay {
 public:
  // A new game at `startWallMs`, its deals drawn from `seed`.
  RecordedPlay(const platform::ArtworkLibrary& library, uint64_t seed, double startWallMs);
  ~RecordedPlay();

  // A driver command, then the answers of the posts it made.
  platform::Json cmd(const std::string& line);
  // Virtual time in steps of at most 100 ms, the posts answered after each.
  void advance(double ms);
  // Plays `spins` paid spins on the machine in front, pressing on through every bonus page, with
  // a double-or-nothing now and then; opens gameEight from the lobby first when in the lobby.
  void playSpins(int spins);
  // The app killed and started again on what it saved.
  void restart();
  // The job a score post now would make: the whole journal, every deal.
  Job job() const;
  double balance() const;
  double level() const;

  platform::Runtime& runtime() { return *rt_; }

 private:
  void start();
  void answerPosts();
  bool visible(const std::string& path);
  bool tap(const std::string& path);
  void pressOn();  // one look at the screen: the bonus pages pressed on

  const platform::ArtworkLibrary& library_;
  std::mt19937_64 dealer_, choices_;
  double startWallMs_;
  std::string store_;  // what the last run saved
  std::unique_ptr<platform::Runtime> rt_;
  platform::HeadlessBackend* device_ = nullptr;
  std::shared_ptr<shell::Main> main_;
  std::unique_ptr<driver::Driver> driver_;
  std::vector<Deal> deals_;
  double elapsedMs_ = 0;  // virtual time of the runs before this one
};

}  // namespace verify
