// A leaderboard page's row as the tests expect to find it.
#pragma once

#include <string>

namespace test_page {

// The player's own row ("You"): ranked (rank > 0) and verified, or listed apart (rank 0).
// `level` empty: the row shows none (a balance from the address, never posted).
inline std::string myRow(long rank, const std::string& level, const std::string& score) {
  bool verified = rank > 0;
  return std::string("<tr class=\"me\" data-verified=\"") + (verified ? "true" : "false") +
         "\"><td>" + (verified ? "#" + std::to_string(rank) : std::string("&ndash;")) +
         "</td><td class=\"p\">You" +
         (verified ? "<span class=\"mark\"> &#10003;<span class=\"sr\"> verified</span></span>"
                   : "<span class=\"mark u\"> ?<span class=\"sr\"> unverified</span></span>") +
         "</td><td class=\"n\">" + (level.empty() ? std::string("&ndash;") : level) +
         "</td><td class=\"n\">" + score + "</td></tr>";
}

}  // namespace test_page
