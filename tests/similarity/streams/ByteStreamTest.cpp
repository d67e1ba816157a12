// The little-endian byte primitives and the bounded reader under them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(TrdBytes, ValuesAreLittleEndianAtAnyOffset) {
  // The first byte is a guard that must keep its 0xEE, and the other 15 hold an int, a short, a
  // double and a byte. Starting at 1 puts every wider value on an unaligned address.
  Bytes b(1 + 4 + 2 + 8 + 1, 0xEE);
  int pos = 1;  // unaligned on purpose
  QORTrd::WriteInt(b.data(), pos, 0x01020304);
  QORTrd::WriteShort(b.data(), pos, static_cast<short>(0xA0B0));
  const double one = 1.0;
  QORTrd::WriteDoubles(b.data(), pos, &one, 1);
  QORTrd::WriteUChar(b.data(), pos, 0x7F);
  EXPECT_EQ(pos, 16);
  // The lowest byte comes first, so 0x01020304 gives 04 03 02 01. The double 1.0 has the bits
  // 0x3FF0000000000000, so its only non-zero bytes, F0 3F, come last.
  const Bytes expected = {0xEE, 0x04, 0x03, 0x02, 0x01, 0xB0, 0xA0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x7F};
  EXPECT_EQ(b, expected);
}

TEST(TrdBytes, ExtremeValuesRoundTripBitForBit) {
  const int ints[] = {0, 1, -1, INT_MAX, INT_MIN};
  const short shorts[] = {0, -1, SHRT_MAX, SHRT_MIN};
  const double doubles[] = {0.0, -0.0, 1e-310, -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN()};
  Bytes b(sizeof ints + sizeof shorts + sizeof doubles + 3);
  int pos = 0;
  for (int v : ints) QORTrd::WriteInt(b.data(), pos, v);
  for (short v : shorts) QORTrd::WriteShort(b.data(), pos, v);
  QORTrd::WriteDoubles(b.data(), pos, doubles, 6);
  QORTrd::WriteDoubles(b.data(), pos, doubles, 0);  // moves nothing
  QORTrd::WriteUChar(b.data(), pos, 255);
  const int written = pos;

  pos = 0;
  for (int v : ints) EXPECT_EQ(QORTrd::ReadInt(b.data(), pos), v);
  for (short v : shorts) EXPECT_EQ(QORTrd::ReadShort(b.data(), pos), v);
  double back[6];
  QORTrd::ReadDoubles(b.data(), pos, back, 6);
  // The bytes are compared because NaN differs from itself under == and -0.0 equals 0.0, so a
  // value comparison would reject a good NaN and miss a lost sign.
  EXPECT_EQ(std::memcmp(back, doubles, sizeof back), 0);
  // A negative count must leave the position alone, or the next read would not find the 255.
  QORTrd::ReadDoubles(b.data(), pos, back, -3);
  EXPECT_EQ(QORTrd::ReadUChar(b.data(), pos), 255);
  EXPECT_EQ(pos, written);
}

TEST(TrdBytes, ReaderStopsAtItsEndAndStaysFailed) {
  // The seven bytes are an int of 1, a short of 2 and one spare byte, too few for the next int.
  const Bytes b = {1, 0, 0, 0, 2, 0, 3};
  QORTrdByteReader r(b.data(), 0, static_cast<int>(b.size()));
  EXPECT_EQ(r.ReadInt(), 1);
  EXPECT_EQ(r.ReadShort(), 2);
  EXPECT_EQ(r.Remaining(), 1);
  EXPECT_EQ(r.ReadInt(), 0);  // three bytes short
  EXPECT_TRUE(r.Failed());
  // A failed read consumes nothing, so the position still marks where the damage was met.
  EXPECT_EQ(r.Position(), 6);
  EXPECT_EQ(r.ReadUChar(), 0);  // the byte is there, but the stream is damaged
  EXPECT_EQ(r.Position(), 6);
  // The values start at 5 so that the zeros below prove the failed read overwrites its output.
  double d[2] = {5, 5};
  r.ReadDoubles(d, 2);
  EXPECT_EQ(d[0], 0.0);
  EXPECT_EQ(d[1], 0.0);
}

TEST(TrdBytes, ReaderRefusesImpossibleStartsAndCounts) {
  const unsigned char b[4] = {};
  EXPECT_TRUE(QORTrdByteReader(nullptr, 0, 4).Failed());
  EXPECT_TRUE(QORTrdByteReader(b, 5, 4).Failed());
  EXPECT_TRUE(QORTrdByteReader(b, -1, 4).Failed());
  EXPECT_FALSE(QORTrdByteReader(b, 4, 4).Failed());  // empty, not damaged

  QORTrdByteReader r(b, 0, 4);
  // Two records of two bytes fill the four bytes exactly, which is allowed. The product of INT_MAX
  // and INT_MAX below does not fit an int, and must be refused instead of wrapping to a small
  // number.
  EXPECT_TRUE(r.HasRecords(2, 2));
  EXPECT_FALSE(r.HasRecords(1, 5));
  EXPECT_FALSE(r.HasRecords(-1, 4));
  EXPECT_FALSE(r.HasRecords(INT_MAX, INT_MAX));

  // An unknown end still keeps the position an int.
  QORTrdByteReader trusting(b, INT_MAX - 2, -1);
  // Three bytes from INT_MAX - 2 would end at INT_MAX + 1. The refusal must also come before any
  // access, since this start lies far outside the four-byte array.
  EXPECT_FALSE(trusting.HasRecords(1, 3));
  trusting.ReadInt();
  EXPECT_TRUE(trusting.Failed());
  EXPECT_EQ(trusting.Position(), INT_MAX - 2);
}

}  // namespace
