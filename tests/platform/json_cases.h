#pragma once
// What the JSON reader must read, and what it must refuse with which fault, shared by the native
// test and the check that the web build's reader answers the same.
#include <string_view>

namespace json_cases {
using namespace std::literals;

struct Accepted {
  std::string_view text;
  std::string_view dump;  // the value written back out by Json::dump
};

// Texts that are JSON, each with the value it must read as.
inline constexpr Accepted kAccepted[] = {
    // structure
    {"[]", "[]"},
    {"{}", "{}"},
    {" [ [ ] , { } ] \n\r\t", "[[],{}]"},
    {"[1,\"a\",true,false,null]", "[1,\"a\",true,false,null]"},
    {"{\"a\":[{\"b\":null}],\"\":0}", "{\"\":0,\"a\":[{\"b\":null}]}"},
    {"{\"a\":1,\"a\":2}", "{\"a\":2}"},  // a repeated key keeps its last value
    {"1", "1"},                          // any value may stand alone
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
inline constexpr Refused kRefused[] = {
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
    {"[\xC2\xA0]", "unexpected character at offset 1"},      // no-break space is no white space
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

}  // namespace json_cases
