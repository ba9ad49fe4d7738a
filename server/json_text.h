// Just enough JSON for the verifier's line protocol: strings written escaped, and a line read as
// an object whose members are kept as their raw text, checked to be well-formed JSON.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace slots_server {

// Appends `s` as a JSON string, quoted and escaped.
void appendJsonString(std::string& out, std::string_view s);

// A number as JSON: whole numbers below 2^53 without a fraction, others exactly.
std::string jsonNumber(double v);

// The members of a JSON object, each as its raw value text ("12", "\"a\\n\"", "{...}"); nullopt
// when the text is not one well-formed object (nesting at most 64 deep) or a name is repeated.
std::optional<std::map<std::string, std::string>> jsonMembers(std::string_view text);

// The value of a raw JSON string ("\"a\\n\"" -> "a\n"); nullopt when it is not a string.
// \u escapes outside ASCII become '?': the protocol's texts are ASCII.
std::optional<std::string> jsonStringValue(std::string_view raw);

// A raw JSON number as a double; nullopt when it is not a number.
std::optional<double> jsonNumberValue(std::string_view raw);

}  // namespace slots_server
