// A request head and body on any bytes, read as the server reads them (its parser limits, then
// its framing rules and the client address behind a proxy): never a crash, and a request the
// framing rules let through has a length the parser knows.
#include <boost/beast/http.hpp>

#include <string>

#include "fuzz_check.h"
#include "http_server.h"

using namespace slots_server;
namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = fuzz::text(data, size);
  HttpLimits limits;
  http::request_parser<http::string_body> parser;
  parser.header_limit(static_cast<std::uint32_t>(limits.headerMaxBytes));
  parser.body_limit(limits.bodyMaxBytes);
  parser.eager(true);
  boost::beast::error_code ec;
  std::size_t at = 0;
  while (at < bytes.size() && !parser.is_done()) {
    std::size_t used = parser.put(boost::asio::buffer(bytes.data() + at, bytes.size() - at), ec);
    if (ec || used == 0) break;
    at += used;
  }
  if (!parser.is_header_done()) return 0;
  const HttpRequest& req = parser.get();
  if (!checkFraming(req)) {
    bool chunked = req.count(http::field::transfer_encoding) > 0;
    fuzz::check(!chunked || parser.chunked(), "an accepted Transfer-Encoding is chunked");
    fuzz::check(req.version() < 11 || req.count(http::field::host) == 1, "one Host on 1.1");
  }
  for (auto it = req.begin(); it != req.end(); ++it) {
    std::string hop = lastForwardedHop(it->value());
    fuzz::check(hop.empty() || isAddress(hop), "a forwarded hop is an address or nothing");
    fuzz::check(!connectionKey(it->value()).empty() || it->value().empty(), "a key for each peer");
  }
  return 0;
}
