// The web build's files, served from one folder and nothing outside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace slots_server {

// The Content-Type for a file name by its extension; application/octet-stream if unknown.
std::string_view mimeType(std::string_view fileName);

// Whether a type is worth compressing: text, JSON, JavaScript, SVG and WebAssembly.
bool compressible(std::string_view mimeType);

// How long a browser keeps a file: a year, unchanged, for names with a content hash in them
// ("slots.3f9ac1d2.wasm"); the page and the service worker are asked about on every visit; the
// rest is revalidated by its ETag.
std::string_view cacheControl(std::string_view fileName);

enum class Lookup { Found, NotFound, Refused };

struct StaticFile {
  Lookup result = Lookup::NotFound;
  std::filesystem::path path;  // when Found: a regular file inside the root
};

// Maps a decoded request path ("/", "/slots.wasm", "/icons/icon.svg") to a file under `root`
// (canonical). Refuses "..", hidden segments (".git"), backslashes, NUL bytes, and any file that
// resolves outside the root through a symbolic link. "/" and "/dir/" mean index.html.
StaticFile findStaticFile(const std::filesystem::path& root, std::string_view requestPath);

// A file's bytes, shared by every answer that sends them, and its validator.
struct LoadedFile {
  std::shared_ptr<const std::string> bytes;
  std::string etag;  // from the size and modification time, and the encoding if any
};

// The files answers are sent from: each read once and kept while its size and modification
// time stay the same, so that a thousand answers in flight hold one copy, not a thousand. It
// holds at most the web root's files themselves; a rebuilt file replaces its old copy.
class FileCache {
 public:
  // The file, read again only when it changed; nullopt when it cannot be read. `encoding`
  // ("br", "gzip", empty) is part of the validator.
  std::optional<LoadedFile> load(const std::filesystem::path& path, std::string_view encoding);

 private:
  struct Entry {
    std::uint64_t size = 0;
    std::uint64_t mtimeNs = 0;
    LoadedFile file;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace slots_server
