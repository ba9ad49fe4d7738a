#pragma once
// Verified play, the device's side. While a device's play can still be verified, every input is
// journaled (platform::Journal) and kept in the profile with the saves the game makes anyway, and
// every random value a play consumes is dealt by the server in answer to a post that commits the
// choice it decides. A play the device must draw itself (no token, no connection, no answer in
// time, a value forced by a test) ends verification for good: the journal says so and is dropped,
// and the device plays on as it always did.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace platform {
class Runtime;
class Store;
}  // namespace platform

namespace services {

class VerifiedPlay {
 public:
  // Profile keys: the number of the first journal line kept, the lines kept (not yet held by
  // the server), the number of the last deal asked for.
  static constexpr const char* journalAtKey = "journalAt";
  static constexpr const char* journalKey = "journal";
  static constexpr const char* dealSeqKey = "dealSeq";
  // How long a play waits for its deal, in virtual time, before the device draws it.
  static constexpr double dealDeadlineMs = 1500;
  // The most journal a post carries (the server takes 256 KB).
  static constexpr size_t maxJournalPost = 250 * 1024;
  // Kept lines beyond this end verification (a device the server never hears from).
  static constexpr size_t maxJournalKept = 2 * 1024 * 1024;

  VerifiedPlay(platform::Runtime& rt, platform::Store& profile);
  ~VerifiedPlay();
  VerifiedPlay(const VerifiedPlay&) = delete;
  VerifiedPlay& operator=(const VerifiedPlay&) = delete;

  // The start of a run: the journal kept in the profile goes on (or a new game begins one), its
  // first line of the run saying how the device starts.
  void runStarted(bool newGame);
  // Whether the play so far can be verified.
  bool verifiable() const;
  // The journal's fields of a post (journalAt, journal), none when nothing is journaled.
  void addJournalFields(platform::FormFields& fields) const;
  // A deal's or score post's answer: the server holds the journal lines below its journalAt.
  void readAcknowledgement(const std::string& body);

  // Asks for the values of one play, committing to `commitment` (field, value pairs); `dealt`
  // runs once, with the values (reals in [0, 1)) or null when the device must draw the play
  // itself. Where no deal can be asked it runs at once, with null.
  using Dealt = std::function<void(const std::vector<double>* values)>;
  void deal(const std::string& kind, const platform::FormFields& commitment, Dealt dealt);
  // Whether a deal was asked for and neither answered nor given up yet.
  bool dealPending() const { return pending_ != nullptr; }
  // The play under way was drawn on the device: verification ends.
  void drawnOnDevice(const std::string& why);

  // The values of a deal's answer as reals, checked against what was asked; empty when the
  // answer is not such a deal.
  static std::vector<double> dealtValues(const std::string& body, uint64_t seq,
                                         const std::string& kind);

 private:
  struct Pending;
  void keepJournal();
  platform::Runtime& rt_;
  platform::Store& profile_;
  std::shared_ptr<Pending> pending_;
  std::shared_ptr<VerifiedPlay*> self_;  // held by the store's save hook, weakly
};

}  // namespace services
