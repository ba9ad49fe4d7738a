#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "platform/store.h"

using platform::Json;
using namespace std::literals;

namespace {
struct Accepted {
  std::string_view text;
  std::string_view dump;  // the value written back out by Json::dump
};

// Texts that are JSON, each with the value it must read as.
const Accepted kAccepted[] = {
    // structure
    {"[]", "[]"},
    {"{}", "{}"},
    {" [ [ ] , { } ] \n\r\t", "[[],{}]"},
    {"[1,\"a\",true,false,null]", "[1,\"a\",true,false,null]"},
    {"{\"a\":[{\"b\":null}],\"\":0}", "{\"\":0,\"a\":[{\"b\":null}]}"},
    {"{\"a\":1,\"a\":2}", "{\"a\":2}"},  // a repeated key keeps its last value
    {"1", "1"},  // any value may stand alone
    {" true ", "true"},
    {"null", "null"},
    {"\"x\"", "\"x\""},
    // numbers
    {"0", "0"},
    {"-0", "-0"},
    {"-123", "-123"},
    {"1.5", "1.5"},
    {"0.1", "0.1"},
    {"0e1", "0"},
    {"0.0", "0"},
    {"1E22", "1e+22"},
    {"1e-2", "0.01"},
    {"1E+2", "100"},
    {"1e-07", "1e-07"},
    {"-1.0e+28", "-1e+28"},
    {"123456789012345678901234567890", "1.2345678901234568e+29"},
    {"9007199254740993", "9007199254740992"},  // half way: rounds to the even neighbour
    {"1.7976931348623157e308", "1.7976931348623157e+308"},
    {"4.9e-324", "5e-324"},
    {"1e-400", "0"},  // too small for a double rounds to zero
    // strings
    {"\"\"", "\"\""},
    {R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\u0008\u000c\n\r\t")"},
    {R"("\u0061\u00e9\u20AC")", "\"a\xC3\xA9\xE2\x82\xAC\""},
    {R"("\ud83d\ude00\uD834\uDD1E")", "\"\xF0\x9F\x98\x80\xF0\x9D\x84\x9E\""},
    {R"("\uFFFF\u2028")", "\"\xEF\xBF\xBF\xE2\x80\xA8\""},
    {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"",
     "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\""},  // raw UTF-8 up to U+10FFFF
    {"\"\x7F\"", "\"\x7F\""},  // DEL is no control character to JSON
    {R"("a\u0000b")", R"("a\u0000b")"},
};

struct Refused {
  std::string_view text;
  std::string_view error;
};

// Texts that are not JSON, each with the fault the reader names and where.
const Refused kRefused[] = {
    // structure
    {"", "unexpected end at offset 0"},
    {"  ", "unexpected end at offset 2"},
    {"[", "unexpected end at offset 1"},
    {"[1,2", "unexpected end at offset 4"},
    {"{", "unexpected end at offset 1"},
    {"{\"a\":", "unexpected end at offset 5"},
    {"[1,]", "unexpected character at offset 3"},
    {"[,1]", "unexpected character at offset 1"},
    {"[1 2]", "expected ']' at offset 3"},
    {"[1]]", "trailing characters at offset 3"},
    {"[1]x", "trailing characters at offset 3"},
    {"1 2", "trailing characters at offset 2"},
    {"{\"a\" 1}", "expected ':' at offset 5"},
    {"{\"a\":1 \"b\":2}", "expected '}' at offset 7"},
    {"{\"a\":1,}", "expected string at offset 7"},
    {"{a:1}", "expected string at offset 1"},
    {"{'a':1}", "expected string at offset 1"},
    {"{1:1}", "expected string at offset 1"},
    {"['a']", "unexpected character at offset 1"},
    {"[1]//", "trailing characters at offset 3"},
    {"/**/[]", "unexpected character at offset 0"},
    {"\xEF\xBB\xBF{}", "unexpected character at offset 0"},  // a byte order mark
    {"[\xC2\xA0]", "unexpected character at offset 1"},     // no-break space is no white space
    {"\0"sv, "unexpected character at offset 0"},
    {"[\f]", "unexpected character at offset 1"},
    {"tru", "unexpected character at offset 0"},
    {"True", "unexpected character at offset 0"},
    {"nulls", "trailing characters at offset 4"},
    // numbers
    {"+5", "unexpected character at offset 0"},
    {".5", "unexpected character at offset 0"},
    {"[-.5]", "expected a digit at offset 2"},
    {"1.", "unexpected end at offset 2"},
    {"[1.]", "expected a digit at offset 3"},
    {"[1.e5]", "expected a digit at offset 3"},
    {"007", "leading zero in a number at offset 1"},
    {"-01", "leading zero in a number at offset 2"},
    {"-", "unexpected end at offset 1"},
    {"[-]", "expected a digit at offset 2"},
    {"[- 1]", "expected a digit at offset 2"},
    {"1e", "unexpected end at offset 2"},
    {"[1e+]", "expected a digit at offset 4"},
    {"[1E-x]", "expected a digit at offset 4"},
    {"0x1", "trailing characters at offset 1"},
    {"1_000", "trailing characters at offset 1"},
    {"NaN", "unexpected character at offset 0"},
    {"Infinity", "unexpected character at offset 0"},
    {"-Infinity", "expected a digit at offset 1"},
    {"1e999", "number out of range at offset 0"},
    {"[0, -1e999]", "number out of range at offset 4"},
    {"1.8e308", "number out of range at offset 0"},
    // strings
    {"\"abc", "unterminated string at offset 0"},
    {"[\"a\\", "unterminated string at offset 1"},
    {R"(["\x"])", "bad escape at offset 2"},
    {R"(["\'"])", "bad escape at offset 2"},
    {R"("\u12")", "bad \\u escape at offset 5"},
    {R"("\u00G0")", "bad \\u escape at offset 5"},
    {R"("\U0041")", "bad escape at offset 1"},
    {"\"\\u00", "unexpected end at offset 5"},
    {R"("\ud800\u0041")", "high surrogate without a low one at offset 1"},
    {R"("\ud800")", "high surrogate without a low one at offset 1"},
    {R"("\ud800abc")", "high surrogate without a low one at offset 1"},
    {R"("\ud800\ud800")", "high surrogate without a low one at offset 1"},
    {R"("\ud800\n")", "high surrogate without a low one at offset 1"},
    {R"(["a\udc00"])", "lone low surrogate at offset 3"},
    {R"("\uDFFF\uD800")", "lone low surrogate at offset 1"},
    {"\"a\tb\"", "control character in string at offset 2"},
    {"\"a\nb\"", "control character in string at offset 2"},
    {"[\"\x01\"]", "control character in string at offset 2"},
    {"\"\0\""sv, "control character in string at offset 1"},
    {"\"\xFF\"", "invalid UTF-8 at offset 1"},
    {"\"\x80\"", "invalid UTF-8 at offset 1"},              // a continuation byte alone
    {"\"\xE9t\xE9\"", "invalid UTF-8 at offset 1"},         // Latin-1, not UTF-8
    {"\"ab\xC3\"", "invalid UTF-8 at offset 3"},            // cut short by the quote
    {"\"\xC0\xAF\"", "invalid UTF-8 at offset 1"},          // overlong '/'
    {"\"\xE0\x80\xAF\"", "invalid UTF-8 at offset 1"},      // overlong '/'
    {"\"\xED\xA0\x80\"", "invalid UTF-8 at offset 1"},      // an encoded surrogate
    {"\"\xF4\x90\x80\x80\"", "invalid UTF-8 at offset 1"},  // above U+10FFFF
    {"\"\xF0\x9F\x98\"", "invalid UTF-8 at offset 1"},
};

std::string parseError(std::string_view text) {
  std::string error;
  auto parsed = Json::parse(text, &error);
  return parsed ? "accepted as " + parsed->dump() : error;
}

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
  EXPECT_EQ(parseError(deep), "JSON: nesting too deep at offset 200");
  EXPECT_EQ(parseError(std::string(100000, '[')), "JSON: nesting too deep at offset 200");
  std::string objects;
  for (int i = 0; i < 201; ++i) objects += "{\"a\":";
  EXPECT_EQ(parseError(objects), "JSON: nesting too deep at offset 1000");
}

TEST(Json, ParsedStringsAndNumbersAreTheValuesNotJustTheirText) {
  auto doc = Json::parse(R"({"s":"a\u0000b","n":-0,"big":123e65,"tiny":1e-400})");
  ASSERT_TRUE(doc);
  EXPECT_EQ((*doc)["s"].asString(), "a\0b"s);
  EXPECT_TRUE(std::signbit((*doc)["n"].asNumber()));
  EXPECT_EQ((*doc)["big"].asNumber(), 123e65);
  EXPECT_EQ((*doc)["tiny"].asNumber(), 0.0);
}

// Whatever the game writes it must read back: every finite double as formatJsonNumber writes it,
// every ASCII byte and valid UTF-8 as jsonQuote writes it, and a stored profile.
TEST(Json, ReadsBackWhatTheGameWrites) {
  std::mt19937_64 bits(20261224);
  const double edges[] = {0.0, -0.0, 1.0, 0.5, 1e21, 1e-7, 9007199254740992.0, 5e-324, 2.2250738585072014e-308,
                          std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  std::vector<double> numbers(std::begin(edges), std::end(edges));
  while (numbers.size() < 20000) {
    uint64_t b = bits();
    double d;
    std::memcpy(&d, &b, sizeof d);
    if (std::isfinite(d)) numbers.push_back(d);
  }
  for (double d : numbers) {
    std::string text = platform::formatJsonNumber(d);
    std::string error;
    auto parsed = Json::parse(text, &error);
    ASSERT_TRUE(parsed && parsed->isNumber()) << text << ": " << error;
    uint64_t want, got;
    double back = parsed->asNumber();
    std::memcpy(&want, &d, sizeof d);
    std::memcpy(&got, &back, sizeof back);
    ASSERT_EQ(got, want) << text;
  }

  std::string every;
  for (int c = 0; c < 0x80; ++c) every += static_cast<char>(c);
  every += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  auto quoted = Json::parse(platform::jsonQuote(every));
  ASSERT_TRUE(quoted);
  EXPECT_EQ(quoted->asString(), every);

  std::map<std::string, platform::StoreValue> profile = {
      {"balance", platform::StoreValue::ofNumber(1234567.5)},
      {"soundStatus", platform::StoreValue::ofString("on")},
      {"notificationStatus", platform::StoreValue::ofBool(true)},
      {"lastPlayed", platform::StoreValue::ofDate(1766484900123.0)},
      {"odd \"key\"\n", platform::StoreValue::ofNumber(-1e-300)},
  };
  std::map<std::string, platform::StoreValue> back;
  ASSERT_TRUE(platform::Store::deserialise(platform::Store::serialise(profile), back));
  EXPECT_EQ(platform::Store::serialise(back), platform::Store::serialise(profile));
  EXPECT_EQ(back.size(), profile.size());
}

TEST(Json, ReadsTheShippedArtworkLibrary) {
  for (std::string path : {SLOTS_ASSETS "/library.json", SLOTS_TEST_DATA "/mini/library.json"}) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << path;
    std::string error;
    auto doc = Json::parse(text, &error);
    ASSERT_TRUE(doc) << path << ": " << error;
    EXPECT_EQ(Json::parse(doc->dump())->dump(), doc->dump()) << path;
  }
}
