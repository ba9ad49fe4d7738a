// The leaderboard page from any stored rows: the first line is the viewer's device id, the
// second the balance in the page's address, each further line "score deviceId" a row (verified
// and unverified in turn), every part as the server's checks let it in. The page never crashes and no stored text becomes
// markup.
#include <algorithm>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "fuzz_check.h"
#include "input.h"
#include "page.h"

using namespace slots_server;

namespace {

bool noMarkup(const std::string& s) { return s.find_first_of("<>\"'") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text(data, size);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = std::min(input.find('\n', start), input.size());
    lines.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  fuzz::check(noMarkup(escapeHtml(input)), "escaped text holds no markup characters");
  PageData d;
  if (lines.size() < 2) return 0;
  auto me = checkDeviceId(lines[0]);
  auto balance = checkScore(lines[1]);
  if (!std::holds_alternative<std::string>(me) || !std::holds_alternative<double>(balance))
    return 0;
  d.myDeviceId = std::get<std::string>(me);
  d.pathBalance = std::get<double>(balance);
  for (std::size_t i = 2; i < lines.size() && d.top.size() + d.unverified.size() < 50; ++i) {
    std::size_t space = lines[i].find(' ');
    if (space == std::string_view::npos) continue;
    auto score = checkScore(lines[i].substr(0, space));
    auto id = checkDeviceId(lines[i].substr(space + 1));
    if (!std::holds_alternative<double>(score) || !std::holds_alternative<std::string>(id))
      continue;
    const bool verified = i % 2 == 0;
    (verified ? d.top : d.unverified)
        .push_back({0, {std::get<std::string>(id), std::get<double>(score), 0, verified}});
  }
  for (auto* list : {&d.top, &d.unverified}) {
    std::stable_sort(list->begin(), list->end(), [](const RankedRow& a, const RankedRow& b) {
      return a.row.score > b.row.score;
    });
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (list == &d.top) (*list)[i].rank = static_cast<long>(i) + 1;
      if ((*list)[i].row.deviceId == d.myDeviceId && !d.mine) d.mine = (*list)[i];
    }
  }
  d.players = static_cast<long>(d.top.size());
  d.unverifiedPlayers = static_cast<long>(d.unverified.size());
  std::string page = renderLeaderboard(d);
  // The same board under plain ids has the same markup: nothing from an id became a tag or an
  // attribute (an escaped "<" is "&lt;", no "<").
  std::map<std::string, std::string> plain;
  auto plainId = [&](const std::string& id) {
    return plain.emplace(id, "id" + std::to_string(plain.size())).first->second;
  };
  PageData p = d;
  p.myDeviceId = plainId(d.myDeviceId);
  for (auto* list : {&p.top, &p.unverified})
    for (RankedRow& r : *list) r.row.deviceId = plainId(r.row.deviceId);
  if (p.mine) p.mine->row.deviceId = plainId(p.mine->row.deviceId);
  std::string plainPage = renderLeaderboard(p);
  for (char c : {'<', '>', '"', '\''})
    fuzz::check(std::count(page.begin(), page.end(), c) ==
                    std::count(plainPage.begin(), plainPage.end(), c),
                "an id changed the page's markup");
  for (const auto* list : {&d.top, &d.unverified})
    for (const RankedRow& r : *list) {
      std::string digits = groupDigits(r.row.score);
      fuzz::check(digits.find_first_not_of("0123456789,.") == std::string::npos, "digits only");
    }
  return 0;
}
