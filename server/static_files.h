// The web build's files, served from one folder and nothing outside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace slots_server
