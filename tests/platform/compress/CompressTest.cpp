// The compression services behind the signature stream.
#include <gtest/gtest.h>

#include <vector>

#include "platform/compress/QORSysCompress.h"

namespace {

// The values repeat every 13 bytes, because 7 and 13 share no factor, so even the fastest level
// has repeats to shorten and the size check in the round trip can hold.
std::vector<unsigned char> Payload() {
  std::vector<unsigned char> p(5000);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<unsigned char>((i * 7) % 13);
  return p;
}

// The count n goes in as the room in the buffer and comes back as the bytes written, so the final
// resize cuts the unused part of the bound away.
std::vector<unsigned char> Compressed(const std::vector<unsigned char>& p, int level) {
  uint64_t n = QORSysCompressBound(p.size());
  std::vector<unsigned char> out(n);
  EXPECT_EQ(QORSysCompress2(p.data(), p.size(), level, out.data(), &n), 0);
  out.resize(n);
  return out;
}

}  // namespace

TEST(SysCompress, RoundTripsAtEveryLevel) {
  const auto p = Payload();
  for (int level : {-1, 1, 6, 9}) {
    const auto c = Compressed(p, level);
    EXPECT_LT(c.size(), p.size());
    std::vector<unsigned char> back(p.size());
    uint64_t n = back.size();
    ASSERT_EQ(QORSysUncompress(c.data(), c.size(), back.data(), &n), 0) << level;
    EXPECT_EQ(n, p.size());
    EXPECT_EQ(back, p);
  }
  // Nothing compresses too.
  const auto empty = Compressed({}, 6);
  // An empty payload needs no room, so a count of 0 is enough; sink only supplies a non-null
  // address.
  uint64_t n = 0;
  unsigned char sink;
  EXPECT_EQ(QORSysUncompress(empty.data(), empty.size(), &sink, &n), 0);
  EXPECT_EQ(n, 0u);
}

TEST(SysCompress, FailuresAreNegative) {
  const auto p = Payload();
  std::vector<unsigned char> out(QORSysCompressBound(p.size()));
  uint64_t n = out.size();
  EXPECT_LT(QORSysCompress2(p.data(), p.size(), 10, out.data(), &n), 0);  // no such level
  // Each call may change n, so it is set again before every attempt.
  n = 4;
  EXPECT_LT(QORSysCompress2(p.data(), p.size(), 6, out.data(), &n), 0);  // no room

  const auto c = Compressed(p, 6);
  std::vector<unsigned char> back(p.size());
  n = back.size() - 1;
  EXPECT_LT(QORSysUncompress(c.data(), c.size(), back.data(), &n), 0);  // no room
  n = back.size();
  EXPECT_LT(QORSysUncompress(c.data(), c.size() - 1, back.data(), &n), 0);  // cut
  auto trailing = c;
  trailing.push_back(0);
  n = back.size();
  EXPECT_LT(QORSysUncompress(trailing.data(), trailing.size(), back.data(), &n), 0);  // bytes left over
  auto damaged = c;
  // The length stays right here, so only the changed content can make the call fail.
  damaged[c.size() / 2] ^= 0x5a;
  n = back.size();
  EXPECT_LT(QORSysUncompress(damaged.data(), damaged.size(), back.data(), &n), 0);
}
