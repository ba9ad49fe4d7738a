/*
 * Checks the JSON reader and writers against each other and against fixed expectations. The tables
 * in json_cases.h supply texts to accept, with their dump, and texts to refuse, with their fault;
 * further tests cover nesting depth, number rounding and round trips through the writers, the
 * profile store and the artwork libraries. Each test builds its own values, so they share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "json_cases.h"
#include "platform/json.h"
#include "platform/store.h"

using json_cases::kAccepted;
using json_cases::kRefused;
using platform::Json;
using namespace std::literals;

namespace {

// Gives one string for both outcomes, so a text wrongly accepted fails the comparison and shows
// what it was read as. It cannot pass for a fault, since the expected ones begin with "JSON: ".
std::string parseError(std::string_view text) {
  std::string error;
  auto parsed = Json::parse(text, &error);
  return parsed ? "accepted as " + parsed->dump() : error;
}

// Makes a case's bytes readable in a failure message: 0xEF comes out as \xEF. The loop takes
// unsigned char because a negative char would widen to an int and print as more than two hex
// digits.
std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}
}  // namespace

TEST(Json, ReadsEveryFormOfTheGrammar) {
  for (const auto& c : kAccepted) {
    std::string error;
    auto parsed = Json::parse(c.text, &error);
    // Has to be an ASSERT, as the next line dereferences parsed.
    ASSERT_TRUE(parsed) << printable(c.text) << ": " << error;
    EXPECT_EQ(parsed->dump(), c.dump) << printable(c.text);
  }
}

TEST(Json, RefusesWhatIsNotJsonNamingTheFaultAndItsOffset) {
  for (const auto& c : kRefused)
    EXPECT_EQ(parseError(c.text), "JSON: " + std::string(c.error)) << printable(c.text);
}

TEST(Json, NestingIsBoundedSoADeepDocumentCannotExhaustTheStack) {
  std::string ok = std::string(200, '[') + std::string(200, ']');
  EXPECT_TRUE(Json::parse(ok));
  std::string deep = std::string(201, '[') + std::string(201, ']');
  // The offset is that of the bracket that goes one level too deep: 200 are allowed, and the 201st
  // stands at offset 200. The unclosed run of 100000 must stop at the same place.
  EXPECT_EQ(parseError(deep), "JSON: nesting too deep at offset 200");
  EXPECT_EQ(parseError(std::string(100000, '[')), "JSON: nesting too deep at offset 200");
  std::string objects;
  // Each opening is five bytes long, so the 201st brace stands at 200 * 5 = 1000.
  for (int i = 0; i < 201; ++i) objects += "{\"a\":";
  EXPECT_EQ(parseError(objects), "JSON: nesting too deep at offset 1000");
}

TEST(Json, ParsedStringsAndNumbersAreTheValuesNotJustTheirText) {
  auto doc = Json::parse(R"({"s":"a\u0000b","n":-0,"big":123e65,"tiny":1e-400})");
  ASSERT_TRUE(doc);
  EXPECT_EQ((*doc)["s"].asString(), "a\0b"s);
  // The sign bit is looked at directly because -0.0 == 0.0 holds, so an equality check would miss
  // a lost sign.
  EXPECT_TRUE(std::signbit((*doc)["n"].asNumber()));
  EXPECT_EQ((*doc)["big"].asNumber(), 123e65);
  EXPECT_EQ((*doc)["tiny"].asNumber(), 0.0);
}

// Whole numbers, read digit by digit where they fit in 64 bits, round exactly as strtod does,
// past 2^53 too.
TEST(Json, WholeNumbersReadAsStrtodRoundsThem) {
  // The list straddles two limits: 9007199254740993 is 2^53 + 1, half way between two doubles, and
  // 18446744073709551615 is the largest unsigned 64-bit value, with longer numbers after it.
  for (const char* n : {"0", "-0", "7", "-12345", "9007199254740991", "9007199254740993",
                        "9007199254740995", "1234567890123456789", "9999999999999999999",
                        "18446744073709551615", "-18446744073709551617", "123456789012345678901"}) {
    auto doc = Json::parse(std::string("[") + n + "]");
    ASSERT_TRUE(doc) << n;
    const double d = doc->asArray()[0].asNumber();
    EXPECT_EQ(d, std::strtod(n, nullptr)) << n;
    EXPECT_EQ(std::signbit(d), n[0] == '-') << n;
  }
}

// Whatever the game writes it must read back: every finite double as formatJsonNumber writes it,
// every ASCII byte and valid UTF-8 as jsonQuote writes it, and a stored profile.
TEST(Json, ReadsBackWhatTheGameWrites) {
  // The fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937_64 bits(20261224);
  const double most = std::numeric_limits<double>::max();
  const double edges[] = {
      0.0,  -0.0, 1.0, 0.5, 1e21, 1e-7, 9007199254740992.0, 5e-324, 2.2250738585072014e-308,
      most, -most};
  std::vector<double> numbers(std::begin(edges), std::end(edges));
  while (numbers.size() < 20000) {
    // Random bit patterns reach tiny and huge exponents alike, which a uniform range of values
    // would hardly do. Infinities and NaNs are dropped, as JSON has no form for them.
    uint64_t b = bits();
    double d;
    std::memcpy(&d, &b, sizeof d);
    if (std::isfinite(d)) numbers.push_back(d);
  }
  for (double d : numbers) {
    std::string text = platform::formatJsonNumber(d);
    std::string appended = "[";
    platform::appendJsonNumber(appended, d);
    ASSERT_EQ(appended, "[" + text) << d;
    std::string error;
    auto parsed = Json::parse(text, &error);
    ASSERT_TRUE(parsed && parsed->isNumber()) << text << ": " << error;
    uint64_t want, got;
    double back = parsed->asNumber();
    // Compared as bits, not with ==, so that -0.0 read back as 0.0 would fail.
    std::memcpy(&want, &d, sizeof d);
    std::memcpy(&got, &back, sizeof back);
    ASSERT_EQ(got, want) << text;
  }

  std::string every;
  // Starts at the zero byte, so the string must be carried by its length and not end at the first
  // NUL.
  for (int c = 0; c < 0x80; ++c) every += static_cast<char>(c);
  every += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  auto quoted = Json::parse(platform::jsonQuote(every));
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->asString(), every);
  // The escapes as written: the short ones, \u for the other control characters, runs between.
  EXPECT_EQ(platform::jsonQuote("ab\"c\\\n\r\t\x01\x1f \xC3\xA9z"),
            R"("ab\"c\\\n\r\t\u0001\u001f éz")");
  // Texts with nothing to escape, appended after what is there.
  std::string appended = "[";
  for (const char* t : {"", "spinBtn", "a text longer than the room of a short string"})
    platform::appendJsonQuoted(appended, t);
  EXPECT_EQ(appended, R"(["""spinBtn""a text longer than the room of a short string")");

  std::map<std::string, platform::StoreValue> profile = {
      {"balance", platform::StoreValue::ofNumber(1234567.5)},
      {"soundStatus", platform::StoreValue::ofString("on")},
      {"notificationStatus", platform::StoreValue::ofBool(true)},
      {"lastPlayed", platform::StoreValue::ofDate(1766484900123.0)},
      {"odd \"key\"\n", platform::StoreValue::ofNumber(-1e-300)},
  };
  std::map<std::string, platform::StoreValue> back;
  ASSERT_TRUE(platform::Store::deserialise(platform::Store::serialise(profile), back));
  // The two profiles are compared through their serialised text, which covers keys and values
  // together.
  EXPECT_EQ(platform::Store::serialise(back), platform::Store::serialise(profile));
  EXPECT_EQ(back.size(), profile.size());

  // A number that is not finite is written as null: the rest of the profile still loads.
  profile["broken"] = platform::StoreValue::ofNumber(std::numeric_limits<double>::infinity());
  ASSERT_TRUE(platform::Store::deserialise(platform::Store::serialise(profile), back));
  EXPECT_EQ(back.count("broken"), 0u);
  EXPECT_EQ(back.size(), profile.size() - 1);
}

// An object written member by member in key order is the text Json::dump writes of it.
TEST(Json, AnObjectWrittenAsTextIsTheDumpOfItsTree) {
  platform::JsonObjectText text;
  // Members must be added in key order, because dump writes an object's keys sorted. raw takes
  // text that is already JSON, so "[1,2]" here matches the array in the tree.
  text.number("a", 1.5).flag("b", false).null("c").raw("d", "[1,2]").text("e \"quoted\"", "x\ny");
  Json tree(Json::Object{});
  tree.set("a", 1.5);
  tree.set("b", false);
  tree.set("c", Json());
  tree.set("d", Json(Json::Array{Json(1), Json(2)}));
  tree.set("e \"quoted\"", "x\ny");
  EXPECT_EQ(text.take(), tree.dump());
  EXPECT_EQ(text.take(), "{}");  // empty again after take
}

TEST(Json, ReadsTheShippedArtworkLibrary) {
  // The directory macros must expand to string literals, since they are joined to the file names
  // at compile time.
  for (std::string path : {SLOTS_ASSETS "/library.json", SLOTS_TEST_DATA "/mini/library.json"}) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened also ends up here, as empty text.
    ASSERT_FALSE(text.empty()) << path;
    std::string error;
    auto doc = Json::parse(text, &error);
    ASSERT_TRUE(doc) << path << ": " << error;
    // The dump is compared with a dump of itself read back, not with the file, whose spacing and
    // key order may differ.
    EXPECT_EQ(Json::parse(doc->dump())->dump(), doc->dump()) << path;
  }
}
