// The dealer's generator against NIST's HMAC_DRBG SHA-256 known answers (the CAVS 14.3 test
// file, as quoted by the test suites of two independent implementations): instantiate, (reseed,)
// generate 1024 bits, generate 1024 bits, and the second block is the returned bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_token.h"
#include "hmac_drbg.h"

using namespace slots_server;

namespace {

// Runs HmacDrbg on fixed inputs, so its output is repeatable and can be compared exactly. Vectors
// are written as hex: bytes turns each pair of digits into one raw character for the constructor
// and reseed, and toHex turns generated blocks back into text. One test holds the stream to known
// answers, the other shows which inputs change it and that an oversized request throws.
std::string bytes(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

TEST(HmacDrbg, GivesNistsKnownAnswers) {
  struct Vector {
    const char* what;
    std::string entropy, nonce, reseed, returned;
  };
  for (
      const Vector& v : std::vector<Vector>{
          {"no reseed, count 0", "ca851911349384bffe89de1cbdc46e6831e44d34a4fb935ee285dd14b71a7488",
           "659ba96c601dc69fc902940805ec0ca8", "",
           "e528e9abf2dece54d47c7e75e5fe302149f817ea9fb4bee6f4199697d04d5b89d54fbb978a15b5c443c9ec2"
           "1036d2460b6f73ebad0dc2aba6e624abf07745bc107694bb7547bb0995f70de25d6b29e2d3011bb19d27676"
           "c07162c8b5ccde0668961df86803482cb37ed6d5c0bb8d50cf1f50d476aa0458bdaba806f48be9dcb8"},
          {"reseed, count 0", "06032cd5eed33f39265f49ecb142c511da9aff2af71203bffaf34a9ca5bd9c0d",
           "0e66f71edc43e42a45ad3c6fc6cdc4df",
           "01920a4e669ed3a85ae8a33b35a74ad7fb2a6bb4cf395ce00334a9c9a5a5d552",
           "76fc79fe9b50beccc991a11b5635783a83536add03c157fb30645e611c2898bb2b1bc215000209208cd506c"
           "b28da2a51bdb03826aaf2bd2335d576d519160842e7158ad0949d1a9ec3e66ea1b1a064b005de914eac2e9d"
           "4f2d72a8616a80225422918250ff66a41bd2f864a6a38cc5b6499dc43f7f2bd09e1e0f8f5885935124"},
      }) {
    // 1024 bits are 128 bytes, or 256 hex digits; this catches a digit lost in the split literals.
    ASSERT_EQ(v.returned.size(), 256u) << v.what;
    HmacDrbg drbg(bytes(v.entropy), bytes(v.nonce), "");
    if (!v.reseed.empty()) drbg.reseed(bytes(v.reseed));
    // Must be generated although it is not the expected answer: it advances the state from which
    // the second block comes.
    std::vector<unsigned char> first = drbg.generate(128);
    std::vector<unsigned char> second = drbg.generate(128);
    EXPECT_EQ(toHex(second.data(), second.size()), v.returned) << v.what;
    EXPECT_NE(toHex(first.data(), first.size()), v.returned) << v.what;
    // The counter is 1 after instantiation and again after a reseed, and each generate adds one,
    // so both vectors end at 3.
    EXPECT_EQ(drbg.reseedCounter(), 3u) << v.what;
  }
}

TEST(HmacDrbg, AdditionalInputAndPersonalizationChangeTheStream) {
  // Builds a new generator from the same entropy and nonce on each call, so a difference can come
  // only from the two arguments.
  auto block = [](const std::string& perso, const std::string& additional) {
    HmacDrbg d(std::string(32, 'e'), std::string(16, 'n'), perso);
    auto b = d.generate(40, additional);
    return toHex(b.data(), b.size());
  };
  EXPECT_EQ(block("", ""), block("", ""));
  EXPECT_NE(block("device-a", ""), block("device-b", ""));
  EXPECT_NE(block("", "spin 1 machine=gameOne bet=5"), block("", "spin 1 machine=gameOne bet=50"));
  EXPECT_EQ(block("", "").size(), 80u);
  HmacDrbg d(std::string(32, 'e'), std::string(16, 'n'), "");
  // One byte over the 65536 that the standard allows in a single request.
  EXPECT_THROW(d.generate(65537), std::invalid_argument);
}

}  // namespace
