// The score post's checks on any body: each answers a value or a refusal, never crashes, and a
// post they accept holds only what the board may store.
#include <cmath>
#include <string>
#include <variant>

#include "fuzz_check.h"
#include "input.h"

using namespace slots_server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body = fuzz::text(data, size);
  auto form = decodeForm(body);
  if (auto* fields = std::get_if<0>(&form))
    for (const auto& [name, value] : *fields) {
      (void)checkDeviceId(value);
      (void)checkUserData(value);
    }
  auto score = checkScore(body);
  if (auto* value = std::get_if<double>(&score))
    fuzz::check(std::isfinite(*value) && *value >= 0 && *value <= InputLimits::kMaxScore,
                "a score is finite, whole or decimal, within the limit");
  auto post = checkScorePost(body);
  if (auto* row = std::get_if<ScoreRow>(&post)) {
    fuzz::check(body.size() <= InputLimits::kBodyBytes, "a post is short");
    fuzz::check(std::holds_alternative<std::string>(checkDeviceId(row->deviceId)),
                "the stored device id is one the check accepts");
    fuzz::check(row->score >= 0 && row->score <= InputLimits::kMaxScore, "the score in range");
    fuzz::check(row->level >= 0 && row->level <= InputLimits::kMaxLevel, "the level in range");
  } else {
    fuzz::check(!std::get<Refusal>(post).reason.empty(), "a refusal says why");
  }
  return 0;
}
