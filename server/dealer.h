// The dealer: the random values of a device's paid plays, dealt by the server from a generator of
// the device's own (HMAC_DRBG, SHA-256, seeded from the operating system), and only in answer to
// a request that names the choice the values decide. A deal is numbered: the device asks for
// number 1, 2, 3, ... in turn; asking again for a dealt number with the same choice answers the
// same values (a lost answer is asked for again), with another choice it is refused, so that no
// one sees values before betting on them. Every deal is stored (ScoreStore) before it is
// answered; the dealer keeps in memory the most recent ones of the devices it serves, and a
// device it does not hold is loaded from the store with a new generator, seeded afresh (a
// generator's state is never stored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "hmac_drbg.h"
#include "input.h"
#include "store.h"

namespace slots_server {

// Values are whole numbers below 2^53: the game's uniform real is value / 2^53, exact in a double.
inline constexpr std::uint64_t kDealScale = std::uint64_t{1} << 53;

// What a deal decides, and how many values it deals.
struct DealKind {
  const char* name;
  const char* fields;  // the form fields it commits to, in order, space-separated
  std::size_t values;
};
// spin: a paid spin's draws (two per-spin draws and at most three per reel);
// respin: the crazy respin's; wheel: the prize wheel's; double: double-or-nothing's; pick:
// the multiplier pick's.
inline constexpr DealKind kDealKinds[] = {
    {"spin", "machine bet", 12}, {"respin", "machine bet", 12},
    {"wheel", "machine", 4},     {"double", "color", 1},
    {"pick", "box", 1},
};

struct DealRequest {
  std::string deviceId;
  std::uint64_t seq = 0;
  std::string kind;
  std::string commitment;  // the committed choice in one canonical text: "machine=gameOne bet=5"
};

using Deal = StoredDeal;

// A deal answered: `fresh` when dealt now (to be stored before it is answered), not when asked
// for again.
struct Dealt {
  Deal deal;
  bool fresh = false;
};

struct DealRefused {
  // 409: out of turn or another choice; 410: too old to be asked again; 503: still being
  // stored, ask again
  int status = 409;
  std::string reason;
  std::uint64_t next = 0;  // the number the device may ask for next
};

// Checks a deal's form: deviceID, seq (1 to 2^53), kind, and the fields its kind commits to
// (machine: 1 to 32 letters and digits; bet: a score; color: red or black; box: 0 to 99).
Checked<DealRequest> checkDealRequest(const std::map<std::string, std::string>& form);

struct DealerOptions {
  // Devices held in memory; past it, devices whose deals are all stored are let go (they are
  // loaded again from the store when they come back).
  std::size_t maxDevices = 100000;
  std::size_t keptDeals = 64;  // per device, the most recent deals that can be asked again
  std::uint64_t reseedEvery = 1u << 20;  // generates between reseeds from the operating system
};

class Dealer {
 public:
  explicit Dealer(DealerOptions options = {});
  // The deal, or why not. A device not held starts a new generator, with no deals before (see
  // load). Throws std::runtime_error when the dealer holds as many devices as it may and none
  // can be let go.
  std::variant<Dealt, DealRefused> deal(const DealRequest& request);
  // Whether the device is held.
  bool holds(const std::string& id);
  // Holds the device, with its last stored deals (oldest first), unless it is held already.
  void load(const std::string& id, const std::vector<Deal>& stored);
  // The fresh deal is stored: it may be answered again.
  void stored(const std::string& id, std::uint64_t seq);
  // Lets the device go (its fresh deal was not stored): it is loaded from the store again.
  void forget(const std::string& id);
  // The JSON answer to a deal, with the journal lines the server holds:
  //   {"seq":N,"kind":"spin","commitment":"machine=gameOne bet=5","scale":9007199254740992,
  //    "values":[...],"journalAt":N}
  static std::string json(const Deal& deal, std::uint64_t journalAt);
  static std::string json(const DealRefused& refused);

 private:
  struct Kept {
    Deal deal;
    bool stored = false;
  };
  struct Device {
    explicit Device(HmacDrbg g) : drbg(std::move(g)) {}
    std::mutex mutex;
    HmacDrbg drbg;
    std::uint64_t last = 0;   // the highest number dealt
    std::deque<Kept> recent;  // oldest first
  };
  std::shared_ptr<Device> device(const std::string& id, const std::vector<Deal>* stored);
  void makeRoom();  // under mutex_

  const DealerOptions options_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Device>> devices_;
};

}  // namespace slots_server
