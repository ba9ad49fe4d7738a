// The JSON reader on any bytes: it answers a value or an error, never crashes; a value it read
// is written back as JSON that reads as the same value.
#include <string>

#include "fuzz_check.h"
#include "platform/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto value = platform::Json::parse(fuzz::text(data, size), &error);
  fuzz::check(value.has_value() == error.empty(), "a value or an error, not both");
  if (!value) return 0;
  std::string once = value->dump();
  auto again = platform::Json::parse(once);
  fuzz::check(again.has_value(), "what dump() writes reads back");
  fuzz::check(again && again->dump() == once, "read back, it is the same value");
  return 0;
}
