// The content hash: fixed values (run records keep them across versions),
// the same value however the bytes are cut into pieces, and a change of one
// byte anywhere changes it.
#include "platform/content_hash.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "support/host_fixture.h"

namespace {

uint64_t HashOf(std::string_view text) {
  return platform::HashOfBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST(ContentHash, KeepsItsValues) {
  EXPECT_EQ(HashOf(""), 0xEF46DB3751D8E999ull);
  EXPECT_EQ(HashOf("a"), 0xD24EC4F1A98C6E5Bull);
  EXPECT_EQ(HashOf("abc"), 0x44BC2CF5AD770999ull);
}

TEST(ContentHash, IsTheSameHoweverTheBytesArrive) {
  const std::vector<uint8_t> bytes = support::FillerBytes(1000, 5);
  const uint64_t whole = platform::HashOfBytes(bytes);
  for (size_t piece : {1u, 3u, 31u, 32u, 33u, 64u, 999u}) {
    platform::ContentHash hash = platform::StartContentHash();
    for (size_t at = 0; at < bytes.size(); at += piece)
      platform::AddToContentHash(hash, std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
    EXPECT_EQ(platform::ContentHashValue(hash), whole) << piece;
  }
}

TEST(ContentHash, ChangesWithAnyByte) {
  std::vector<uint8_t> bytes = support::FillerBytes(100, 9);
  const uint64_t original = platform::HashOfBytes(bytes);
  for (size_t at : {0u, 31u, 32u, 95u, 96u, 99u}) {
    bytes[at] ^= 0x01;
    EXPECT_NE(platform::HashOfBytes(bytes), original) << at;
    bytes[at] ^= 0x01;
  }
  bytes.push_back(0);
  EXPECT_NE(platform::HashOfBytes(bytes), original) << "a byte added";
}

}  // namespace
