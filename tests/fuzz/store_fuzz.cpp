// The saved store's reader on any bytes (a damaged or hand-edited save): it reads what it can
// or reports failure, never crashes; what it read is saved and read again unchanged.
#include <map>
#include <string>

#include "fuzz_check.h"
#include "platform/store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<std::string, platform::StoreValue> values;
  bool ok = platform::Store::deserialise(std::string(fuzz::text(data, size)), values);
  fuzz::check(ok || values.empty(), "a document that does not parse gives an empty map");
  std::string saved = platform::Store::serialise(values);
  std::map<std::string, platform::StoreValue> again;
  fuzz::check(platform::Store::deserialise(saved, again), "a saved store reads back");
  fuzz::check(platform::Store::serialise(again) == saved, "read back, it saves the same");
  return 0;
}
