// The all-time leaderboard page, shown by the game in a 770x1000 web view.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store.h"

namespace slots_server {

// Escapes & < > " ' for text and attribute values alike.
std::string escapeHtml(std::string_view text);

// en-US grouping: 1234567 -> "1,234,567"; a fraction keeps up to two digits ("12.5").
std::string groupDigits(double value);

// A short tag that tells players apart without showing the id: "3F9AC1".
std::string playerTag(std::string_view deviceId);
// The tag as a name: "Player 3F9AC1".
std::string playerLabel(std::string_view deviceId);

struct PageData {
  std::vector<RankedRow> top;         // verified, best first
  std::vector<RankedRow> unverified;  // best first
  std::optional<RankedRow> mine;      // the requesting device's stored row
  std::string myDeviceId;
  double pathBalance = 0;  // the balance in the page's address, for a device without a row
  long players = 0;        // verified
  long unverifiedPlayers = 0;
};

// A self-contained page: inline styles only, no scripts, no external resources. Verified players
// are ranked; unverified rows (a post the server has not replayed, and a player's balance from
// the address) are listed apart without a rank. Every player row carries data-verified.
std::string renderLeaderboard(const PageData& data);

}  // namespace slots_server
