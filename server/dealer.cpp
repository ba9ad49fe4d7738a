/*
 * Turns a device's form into a checked request and answers it with numbered random values from
 * that device's generator. checkDealRequest writes the choice as one text, and deal binds fresh
 * values to that text or finds an earlier deal with the same number and text. A fresh deal is kept
 * as not stored until stored marks it; forget drops the whole device instead. A device with
 * earlier deals must be loaded before deal is called, or its numbering starts again at 1. mutex_
 * guards the map and each Device has its own mutex; where both are held, mutex_ is taken first.
 */
#include "dealer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace slots_server {

namespace {

bool machineName(std::string_view s) {
  if (s.empty() || s.size() > 32) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// A whole decimal number in [lo, hi], no sign or leading zeros.
bool wholeNumber(std::string_view s, std::uint64_t lo, std::uint64_t hi, std::uint64_t& out) {
  // Sixteen digits are enough for 2^53 (9007199254740992) and keep v far below 2^64, so the sum
  // below cannot overflow.
  if (s.empty() || s.size() > 16 || (s.size() > 1 && s[0] == '0')) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// The committed field, checked, as it is written into the commitment.
Checked<std::string> committed(std::string_view field, const std::string& value) {
  if (field == "machine") {
    if (!machineName(value)) return Refusal{"machine must be a machine's name"};
    return value;
  }
  if (field == "bet") {
    auto bet = checkScore(value);
    // The number only decides whether the bet passes. The text goes into the commitment as sent,
    // so a repeat must spell the bet the same way to match.
    if (std::holds_alternative<Refusal>(bet) || std::get<double>(bet) <= 0)
      return Refusal{"bet must be a positive plain number"};
    return value;
  }
  if (field == "color") {
    if (value != "red" && value != "black") return Refusal{"color must be red or black"};
    return value;
  }
  // Whatever field is not named above is checked as a box, so a new field in kDealKinds needs a
  // branch of its own before this. "7" passes, "07" and "100" do not.
  std::uint64_t box = 0;
  if (!wholeNumber(value, 0, 99, box)) return Refusal{"box must be a number from 0 to 99"};
  return value;
}

}  // namespace

Checked<DealRequest> checkDealRequest(const std::map<std::string, std::string>& form) {
  auto field = [&](const char* name) -> const std::string* {
    auto it = form.find(name);
    return it == form.end() ? nullptr : &it->second;
  };
  DealRequest r;
  const std::string* id = field("deviceID");
  if (!id) return Refusal{"deviceID is missing"};
  auto checkedId = checkDeviceId(*id);
  if (auto* refusal = std::get_if<Refusal>(&checkedId)) return *refusal;
  r.deviceId = std::get<std::string>(checkedId);
  const std::string* seq = field("seq");
  if (!seq || !wholeNumber(*seq, 1, kDealScale, r.seq))
    return Refusal{"seq must be a number from 1 up"};
  const std::string* kind = field("kind");
  const DealKind* k = nullptr;
  // k points into the constant table, so it outlives the loop; a missing kind leaves it null, like
  // an unknown one.
  for (const DealKind& d : kDealKinds)
    if (kind && *kind == d.name) k = &d;
  if (!k) return Refusal{"kind must be spin, respin, wheel, double or pick"};
  r.kind = k->name;
  // The order comes from the table and not from the form, so equal choices give equal texts, which
  // deal compares as strings.
  std::istringstream names(k->fields);
  for (std::string name; names >> name;) {
    const std::string* value = field(name.c_str());
    if (!value) return Refusal{name + " is missing"};
    auto c = committed(name, *value);
    if (auto* refusal = std::get_if<Refusal>(&c)) return *refusal;
    if (!r.commitment.empty()) r.commitment += ' ';
    r.commitment += name + "=" + std::get<std::string>(c);
  }
  return r;
}

Dealer::Dealer(DealerOptions options) : options_(options) {}

// Finds or creates the device under mutex_. For a device already held, `stored` is ignored, so
// loading twice cannot set its numbering back; a null `stored` starts at last = 0.
std::shared_ptr<Dealer::Device> Dealer::device(const std::string& id,
                                               const std::vector<Deal>* stored) {
  std::lock_guard lock(mutex_);
  auto it = devices_.find(id);
  if (it != devices_.end()) return it->second;
  if (devices_.size() >= options_.maxDevices) makeRoom();
  // The device's id personalizes its generator; the seed is the operating system's.
  auto d = std::make_shared<Device>(HmacDrbg::fromSystem(id));
  if (stored) {
    for (const Deal& deal : *stored) d->recent.push_back({deal, true});
    while (d->recent.size() > options_.keptDeals) d->recent.pop_front();
    // Relies on the oldest-first order: stored deals 5, 6, 7 give last = 7, and 8 is the next
    // number dealt.
    if (!d->recent.empty()) d->last = d->recent.back().deal.seq;
  }
  devices_.emplace(id, d);
  return d;
}

// Lets go of devices whose deals are all stored and that no request holds, up to an eighth of
// them; a device it lets go is loaded again from the store.
void Dealer::makeRoom() {
  // Freeing an eighth at once spreads the cost of the scan over many arrivals: 100000 devices give
  // a goal of 12500. The minimum of 1 keeps the goal from being zero below 8 devices.
  std::size_t goal = std::max<std::size_t>(1, devices_.size() / 8), freed = 0;
  for (auto it = devices_.begin(); it != devices_.end() && freed < goal;) {
    // A count of 1 means only the map owns it. New owners are copied from the map under mutex_,
    // which the caller holds, so none can appear during the check.
    bool idle = it->second.use_count() == 1;
    if (idle) {
      std::lock_guard deviceLock(it->second->mutex);
      for (const Kept& k : it->second->recent) idle = idle && k.stored;
    }
    if (idle) {
      // The device's lock has ended with the block above; erasing destroys the mutex, which must
      // not be locked then.
      it = devices_.erase(it);
      ++freed;
    } else {
      ++it;
    }
  }
  if (freed == 0) throw std::runtime_error("the dealer holds as many devices as it may");
}

bool Dealer::holds(const std::string& id) {
  std::lock_guard lock(mutex_);
  return devices_.count(id) > 0;
}

void Dealer::load(const std::string& id, const std::vector<Deal>& stored) { device(id, &stored); }

// The device may have been let go meanwhile, and then there is nothing to mark. mutex_ is released
// before the device's mutex is awaited, so one busy device does not hold up the others.
void Dealer::stored(const std::string& id, std::uint64_t seq) {
  std::shared_ptr<Device> d;
  {
    std::lock_guard lock(mutex_);
    auto it = devices_.find(id);
    if (it == devices_.end()) return;
    d = it->second;
  }
  std::lock_guard lock(d->mutex);
  for (Kept& k : d->recent)
    if (k.deal.seq == seq) k.stored = true;
}

void Dealer::forget(const std::string& id) {
  std::lock_guard lock(mutex_);
  devices_.erase(id);
}

// Compares the number with the last one dealt. With last = 100 and 64 deals kept, 101 is dealt
// now, 102 is out of turn, 37 to 100 can be asked again, and 36 is too old. The device's mutex is
// held throughout, so two requests for the same number cannot both be dealt.
std::variant<Dealt, DealRefused> Dealer::deal(const DealRequest& request) {
  std::shared_ptr<Device> d = device(request.deviceId, nullptr);
  std::lock_guard lock(d->mutex);
  if (request.seq <= d->last) {
    for (const Kept& old : d->recent) {
      if (old.deal.seq != request.seq) continue;
      if (old.deal.kind != request.kind || old.deal.commitment != request.commitment)
        return DealRefused{409,
                           "deal " + std::to_string(request.seq) + " was dealt for another choice",
                           d->last + 1};
      // Answered again only once stored: an answer must never name values a restart could
      // deal anew.
      if (!old.stored)
        return DealRefused{503, "deal " + std::to_string(request.seq) + " is being stored",
                           d->last + 1};
      return Dealt{old.deal, false};
    }
    return DealRefused{410, "deal " + std::to_string(request.seq) + " is too old to ask again",
                       d->last + 1};
  }
  if (request.seq != d->last + 1)
    return DealRefused{409, "deals are asked for in turn", d->last + 1};
  // Relies on a kind that passed checkDealRequest: an unknown one would leave the count at 0 and
  // use up a number on a deal without values.
  std::size_t count = 0;
  for (const DealKind& k : kDealKinds)
    if (request.kind == k.name) count = k.values;
  if (d->drbg.reseedCounter() >= options_.reseedEvery) d->drbg.reseedFromSystem();
  // The commitment goes in as additional input: the values are bound to the choice.
  std::string additional =
      request.kind + " " + std::to_string(request.seq) + " " + request.commitment;
  // Eight bytes a value: a spin's 12 values take 96 bytes. If this throws, last and recent are
  // still unchanged and the number stays free.
  std::vector<unsigned char> bytes = d->drbg.generate(8 * count, additional);
  Deal deal{request.seq,
            request.kind,
            request.commitment,
            {},
            std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count()};
  deal.values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t v = 0;
    for (std::size_t b = 0; b < 8; ++b) v = v << 8 | bytes[8 * i + b];
    // 64 - 11 = 53 bits remain, so the largest value is 2^53 - 1, just below kDealScale, and every
    // value is equally likely.
    deal.values.push_back(v >> 11);  // the top 53 bits
  }
  d->last = request.seq;
  // Kept as not stored, so a repeat gets 503 until stored is called for this number.
  d->recent.push_back({deal, false});
  while (d->recent.size() > options_.keptDeals) d->recent.pop_front();
  return Dealt{std::move(deal), true};
}

std::string Dealer::json(const Deal& deal, std::uint64_t journalAt) {
  // kind and commitment hold only letters, digits, '=', '.', and spaces: nothing to escape.
  std::string out = "{\"seq\":" + std::to_string(deal.seq) + ",\"kind\":\"" + deal.kind +
                    "\",\"commitment\":\"" + deal.commitment +
                    "\",\"scale\":" + std::to_string(kDealScale) + ",\"values\":[";
  for (std::size_t i = 0; i < deal.values.size(); ++i)
    out += (i ? "," : "") + std::to_string(deal.values[i]);
  return out + "],\"journalAt\":" + std::to_string(journalAt) + "}";
}

std::string Dealer::json(const DealRefused& refused) {
  // The reason is the server's own text, without quotes or backslashes.
  return "{\"error\":\"" + refused.reason + "\",\"next\":" + std::to_string(refused.next) + "}";
}

}  // namespace slots_server
