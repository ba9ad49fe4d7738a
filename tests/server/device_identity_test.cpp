// Device identity end to end, on every store backend: a device registers once and gets a
// token; hand-made posts (a huge score, another device's id without its token, a borrowed
// token) change no verified entry; the owner's own post does; the token is never kept in the
// clear; deals are answered only to the token's device, in turn, the same again for the same
// choice and refused for another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "device_token.h"
#include "http_client.h"
#include "store_backends.h"

using namespace slots_server;

namespace {

const char* kForm = "application/x-www-form-urlencoded";

std::string scoreForm(const std::string& device, const std::string& score) {
  return "status=postScore&deviceID=" + test_http::encodeQueryParam(device) + "&score=" + score +
         "&userData=%7B%22levelNumber%22%3A%203%7D";
}

// The value of a string member of a flat JSON answer.
std::string member(const std::string& json, const std::string& name) {
  std::size_t at = json.find("\"" + name + "\":\"");
  if (at == std::string::npos) return "";
  at += name.size() + 4;
  return json.substr(at, json.find('"', at) - at);
}

// The "values" array of a deal's answer, as its text.
std::string values(const std::string& json) {
  std::size_t at = json.find("\"values\":[");
  if (at == std::string::npos) return "";
  return json.substr(at + 10, json.find(']', at) - at - 10);
}

class DeviceIdentityTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    backend = test_backends::make(GetParam());
    if (!backend) GTEST_SKIP() << GetParam() << " is not available here";
    store = backend->open();
    ServerOptions o;
    o.port = 0;
    o.threads = 2;
    o.posting.perAddress = {};
    o.posting.perDevice = {};
    server = std::make_unique<LeaderboardServer>(*store, o);
    server->start();
    client = std::make_unique<test_http::Client>("127.0.0.1", server->port());
  }
  void TearDown() override {
    client.reset();
    server.reset();
    store.reset();
  }
  test_http::Result post(const char* path, const std::string& body, const std::string& token) {
    test_http::Headers h;
    if (!token.empty()) h[kTokenHeader] = token;
    return client->send(boost::beast::http::verb::post, path, body, kForm, h);
  }
  int status(const test_http::Result& r) { return r ? r->status : -1; }
  // Registers the device; its token, or "" when refused.
  std::string registerDevice(const std::string& id) {
    auto r = post(kRegisterPath, "deviceID=" + test_http::encodeQueryParam(id), "");
    if (!r || r->status != 200) return "";
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
    return member(r->body, "token");
  }

  std::unique_ptr<test_backends::Backend> backend;
  std::unique_ptr<ScoreStore> store;
  std::unique_ptr<LeaderboardServer> server;
  std::unique_ptr<test_http::Client> client;
};

TEST_P(DeviceIdentityTest, HandMadePostsChangeNoVerifiedEntry) {
  const std::string victim = "3B5F1E2A9C7D4E8F0A1B2C3D4E5F6A7B", thief = "thief-device";
  std::string token = registerDevice(victim), thiefToken = registerDevice(thief);
  ASSERT_TRUE(wellFormedToken(token));
  ASSERT_TRUE(wellFormedToken(thiefToken));
  EXPECT_NE(token, thiefToken);
  EXPECT_EQ(registerDevice(victim), "") << "a registered id cannot be registered again";
  EXPECT_EQ(status(post(kRegisterPath, "deviceID=" + victim, "")), 409);
  // The victim's score as the server's replay would store it.
  ASSERT_EQ(store->put({victim, 5000000, 40, true}), PostResult::Stored);

  struct Attack {
    const char* what;
    std::string device, score, token;
    int status;
  };
  for (const Attack& a : std::vector<Attack>{
           {"a huge score, plain", victim, "1000000000000000", "", 403},
           {"zero, plain", victim, "0", "", 403},
           {"another device's token", victim, "0", thiefToken, 403},
           {"a made-up token", victim, "0", std::string(64, 'f'), 403},
           {"a token that is not one", victim, "0", "not-a-token", 400},
           {"the token's hash instead of the token", victim, "0", tokenHash(token), 403},
           {"a token for an id never registered", "nobody", "0", token, 403},
       }) {
    EXPECT_EQ(status(post(kScorePath, scoreForm(a.device, a.score), a.token)), a.status) << a.what;
    auto row = store->find(victim);
    ASSERT_TRUE(row) << a.what;
    EXPECT_EQ(row->row.score, 5000000) << a.what;
    EXPECT_TRUE(row->row.verified) << a.what;
    EXPECT_EQ(row->rank, 1) << a.what;
  }
  EXPECT_FALSE(store->find("nobody"));
  // A level-1 form post of an unregistered id is taken, listed apart: it ranks nobody.
  ASSERT_EQ(status(post(kScorePath, scoreForm("newcomer", "1000000000000000"), "")), 200);
  EXPECT_FALSE(store->find("newcomer")->row.verified);
  EXPECT_EQ(store->top(Board::Verified, 5).at(0).row.deviceId, victim);
  // The owner's own post waits for its replay; till then the verified entry stands.
  ASSERT_EQ(status(post(kScorePath, scoreForm(victim, "4999000"), token)), 200);
  EXPECT_EQ(store->find(victim)->row.score, 5000000);
  EXPECT_TRUE(store->find(victim)->row.verified);
  EXPECT_EQ(store->replayJob(victim)->balance, 4999000);
}

TEST_P(DeviceIdentityTest, RegistrationsAreCheckedAndTheTokenIsKeptOnlyAsItsHash) {
  struct Case {
    const char* what;
    std::string body;
    const char* type;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {"no deviceID", "device=x", kForm, 400},
           {"an empty id", "deviceID=", kForm, 400},
           {"an id with a control byte", "deviceID=a%0Ab", kForm, 400},
           {"an id too long", "deviceID=" + std::string(129, 'a'), kForm, 400},
           {"not a form", "deviceID=x", "application/json", 400},
       })
    EXPECT_EQ(status(client->Post(kRegisterPath, c.body, c.type)), c.status) << c.what;
  std::string token = registerDevice("keeper");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(store->deviceTokenHash("keeper"), tokenHash(token));
  EXPECT_NE(*store->deviceTokenHash("keeper"), token);
  EXPECT_FALSE(store->deviceTokenHash("x"));
  // Nothing the store wrote holds the token itself.
  auto* sqlite = dynamic_cast<test_backends::SqliteBackend*>(backend.get());
  if (!sqlite) return;
  store.reset();  // its last connection checkpoints the journal into the file
  std::ifstream in(sqlite->path(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(tokenHash(token)), std::string::npos);
  EXPECT_EQ(bytes.find(token), std::string::npos);
  server.reset();
  store = backend->open();
}

TEST_P(DeviceIdentityTest, DealsAreInTurnTheSameForTheSameChoiceAndRefusedForAnother) {
  std::string token = registerDevice("dealt"), other = registerDevice("bystander");
  ASSERT_FALSE(token.empty());
  auto deal = [&](const std::string& fields, const std::string& t) {
    return post(kDealPath, "deviceID=dealt&" + fields, t);
  };
  struct Step {
    const char* what;
    std::string fields, token;
    int status;
    int sameAs = -1;  // the step whose values this one answers again
    std::size_t values = 0;
  };
  const std::string spin = "seq=1&kind=spin&machine=gameOne&bet=5";
  std::vector<Step> steps = {
      {"no token", spin, "", 403},
      {"another device's token", spin, other, 403},
      {"out of turn", "seq=2&kind=spin&machine=gameOne&bet=5", token, 409},
      {"the first spin", spin, token, 200, -1, 12},
      {"asked again", spin, token, 200, 3, 12},
      {"the same number, another bet", "seq=1&kind=spin&machine=gameOne&bet=50", token, 409},
      {"the same number, another machine", "seq=1&kind=spin&machine=gameTwo&bet=5", token, 409},
      {"the same number, another kind", "seq=1&kind=double&color=red", token, 409},
      {"double or nothing on red", "seq=2&kind=double&color=red", token, 200, -1, 1},
      {"black for the same number", "seq=2&kind=double&color=black", token, 409},
      {"the pick of box 3", "seq=3&kind=pick&box=3", token, 200, -1, 1},
      {"the prize wheel", "seq=4&kind=wheel&machine=gameOne", token, 200, -1, 4},
      {"the crazy respin", "seq=5&kind=respin&machine=gameOne&bet=5", token, 200, -1, 12},
      {"the first spin, once more", spin, token, 200, 3, 12},
      {"a skipped number", "seq=7&kind=spin&machine=gameOne&bet=5", token, 409},
      {"no bet", "seq=6&kind=spin&machine=gameOne", token, 400},
      {"a bet of 0", "seq=6&kind=spin&machine=gameOne&bet=0", token, 400},
      {"an odd color", "seq=6&kind=double&color=green", token, 400},
      {"box 100", "seq=6&kind=pick&box=100", token, 400},
      {"an odd kind", "seq=6&kind=jackpot", token, 400},
      {"seq 0", "seq=0&kind=double&color=red", token, 400},
      {"a machine name with a space", "seq=6&kind=wheel&machine=game%20One", token, 400},
  };
  std::vector<std::string> answered;
  for (const Step& s : steps) {
    auto r = deal(s.fields, s.token);
    ASSERT_TRUE(r) << s.what;
    EXPECT_EQ(r->status, s.status) << s.what << ": " << r->body;
    answered.push_back(r->status == 200 ? values(r->body) : "");
    if (s.status != 200) continue;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << s.what;
    // Whole numbers below 2^53, as many as the kind deals.
    std::size_t count = 0;
    for (std::size_t at = 0; at <= answered.back().size(); ++count) {
      std::size_t comma = answered.back().find(',', at);
      std::string v = answered.back().substr(at, comma - at);
      EXPECT_LT(std::stoull(v), 1ull << 53) << s.what;
      at = comma == std::string::npos ? answered.back().size() + 1 : comma + 1;
    }
    EXPECT_EQ(count, s.values) << s.what;
    if (s.sameAs >= 0) {
      EXPECT_EQ(answered.back(), answered[static_cast<std::size_t>(s.sameAs)]) << s.what;
    }
  }
  // Refusals say which number comes next.
  auto late = deal("seq=9&kind=double&color=red", token);
  EXPECT_NE(late->body.find("\"next\":6"), std::string::npos) << late->body;
  // Another device's deals come from a generator of its own.
  auto theirs = post(kDealPath, "deviceID=bystander&" + spin, other);
  ASSERT_EQ(status(theirs), 200);
  EXPECT_NE(values(theirs->body), answered[3]);
}

INSTANTIATE_TEST_SUITE_P(Backends, DeviceIdentityTest, ::testing::ValuesIn(test_backends::kNames),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
