// A small blocking HTTP/1.1 client for the server tests: one keep-alive connection, opened
// again when the server has closed it.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace test_http {

struct Response {
  int status = 0;
  std::string body;
  std::multimap<std::string, std::string> headers;  // names in lower case

  bool has_header(const std::string& name) const { return headers.count(lower(name)) > 0; }
  std::string get_header_value(const std::string& name) const {
    auto it = headers.find(lower(name));
    return it == headers.end() ? "" : it->second;
  }
  static std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
};
// Empty when the request could not be made or no answer came.
using Result = std::optional<Response>;
using Headers = std::map<std::string, std::string>;

// "a b&c" -> "a%20b%26c": everything but letters, digits and -_.!~*'() escaped.
inline std::string encodeQueryParam(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

class Client {
 public:
  Client(std::string host, int port) : host_(std::move(host)), port_(port) {}

  Result Get(const std::string& target, const Headers& headers = {}) {
    return send(boost::beast::http::verb::get, target, "", "", headers);
  }
  Result Post(const std::string& target, const std::string& body, const char* type) {
    return send(boost::beast::http::verb::post, target, body, type, {});
  }
  Result send(boost::beast::http::verb verb, const std::string& target, const std::string& body,
              const std::string& type, const Headers& headers) {
    namespace http = boost::beast::http;
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, host_);
    for (const auto& [k, v] : headers) req.set(k, v);
    if (verb == http::verb::post) {
      req.set(http::field::content_type, type);
      req.body() = body;
      req.prepare_payload();
    }
    // A kept connection the server has since closed fails at once: one fresh try.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        if (!stream_) connect();
        http::write(*stream_, req);
        http::response_parser<http::string_body> parser;
        parser.body_limit(std::uint64_t{64} * 1024 * 1024);
        http::read(*stream_, buffer_, parser);
        auto& res = parser.get();
        Response out;
        out.status = static_cast<int>(res.result_int());
        out.body = std::move(res.body());
        for (const auto& f : res) {
          out.headers.emplace(Response::lower(std::string(f.name_string())),
                              std::string(f.value()));
        }
        if (!res.keep_alive()) stream_.reset();
        return out;
      } catch (const std::exception&) {
        stream_.reset();
        buffer_.clear();
      }
    }
    return std::nullopt;
  }

 private:
  void connect() {
    stream_.emplace(ioc_);
    stream_->expires_after(std::chrono::seconds(30));  // a hung server fails the test, not the run
    boost::asio::ip::tcp::resolver r(ioc_);
    stream_->connect(r.resolve(host_, std::to_string(port_)));
    stream_->socket().set_option(boost::asio::ip::tcp::no_delay(true));
  }

  std::string host_;
  int port_;
  boost::asio::io_context ioc_;
  std::optional<boost::beast::tcp_stream> stream_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace test_http
