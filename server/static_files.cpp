/*
 * Turns a request path into a file inside the web root and supplies what its answer needs: the
 * content type, the caching rule and the bytes with their validator. findStaticFile checks the
 * path as text first and against the file system second, and cacheControl relies on mimeType to
 * recognise pages. FileCache::load has the only state kept between calls, a map guarded by its
 * mutex, and looks at the file's size and modification time on each call.
 */
#include "static_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace slots_server {

std::string_view mimeType(std::string_view fileName) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".webmanifest", "application/manifest+json; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
  }};
  std::size_t dot = fileName.rfind('.');
  std::size_t slash = fileName.rfind('/');
  // A dot before the last slash belongs to a folder: in "v1.2/readme" the dot is at 2 and the
  // slash at 4, so the file has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string ext(fileName.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "application/octet-stream";
}

bool compressible(std::string_view type) {
  // Table entries that carry a charset are matched by prefix, the two without one in full.
  return type.starts_with("text/") || type.starts_with("application/json") ||
         type.starts_with("application/manifest+json") || type == "application/wasm" ||
         type == "image/svg+xml";
}

std::string_view cacheControl(std::string_view name) {
  if (name == "sw.js" || mimeType(name).starts_with("text/html")) return "no-cache";
  // A dot-separated segment of at least 8 hex digits between the stem and the extension.
  std::size_t first = name.find('.'), last = name.rfind('.');
  // In "slots.3f9ac1d2.wasm" the dots are at 5 and 14, so the segment is the 8 characters between
  // them. With a single dot, first equals last and the loop is skipped.
  while (first != std::string_view::npos && first < last) {
    std::size_t next = name.find('.', first + 1);
    std::string_view seg = name.substr(first + 1, next - first - 1);
    if (seg.size() >= 8 && std::all_of(seg.begin(), seg.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c));
        }))
      return "public, max-age=31536000, immutable";
    first = next;
  }
  return "public, max-age=0, must-revalidate";
}

StaticFile findStaticFile(const std::filesystem::path& root, std::string_view requestPath) {
  namespace fs = std::filesystem;
  if (requestPath.empty() || requestPath.front() != '/') return {Lookup::Refused, {}};
  std::string rel(requestPath.substr(1));
  if (rel.empty() || rel.back() == '/') rel += "index.html";
  // Check each segment before touching the file system.
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    std::string_view seg(rel.data() + start, end - start);
    // A doubled slash gives an empty segment. "//etc/x" would leave the absolute "/etc/x", and
    // joining an absolute path to root discards root.
    if (seg.empty() || seg.front() == '.') return {Lookup::Refused, {}};
    for (char c : seg)
      if (c == '\\' || c == '\0' || c == ':') return {Lookup::Refused, {}};
    start = end + 1;
  }
  std::error_code ec;
  // canonical needs the file to exist, so a missing one ends as NotFound.
  fs::path full = fs::canonical(root / fs::path(rel), ec);
  if (ec) return {Lookup::NotFound, {}};
  // After symbolic links are followed, the file must still lie inside the root.
  auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  // Whole path components are compared: with root /srv/web, the sibling /srv/web-old/a differs at
  // "web-old", where a comparison by characters would accept it.
  if (r != root.end()) return {Lookup::Refused, {}};
  if (!fs::is_regular_file(full, ec)) return {Lookup::NotFound, {}};
  return {Lookup::Found, full};
}

std::optional<LoadedFile> FileCache::load(const std::filesystem::path& path,
                                          std::string_view encoding) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  auto size = static_cast<std::uint64_t>(st.st_size);
  std::uint64_t mtimeNs = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000ull +
                          static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(path.string());
    if (it != entries_.end() && it->second.size == size && it->second.mtimeNs == mtimeNs)
      return it->second.file;
  }
  // Read without the lock: other files are served meanwhile. Two first readers of one file
  // both read it; the later copy is kept.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  // A size of 4096 and a time of 255 ns with "br" give "1000-ff-br", quotes included. The encoding
  // is printed with its length because a string_view need not end in NUL.
  char tag[96];
  std::snprintf(tag, sizeof tag, "\"%llx-%llx%s%.*s\"", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(mtimeNs), encoding.empty() ? "" : "-",
                static_cast<int>(encoding.size()), encoding.data());
  LoadedFile file{std::make_shared<const std::string>(std::move(bytes)), tag};
  std::lock_guard lock(mutex_);
  // Answers in flight share ownership of the old bytes, so replacing the entry does not take them
  // away.
  entries_[path.string()] = Entry{size, mtimeNs, file};
  return file;
}

}  // namespace slots_server
