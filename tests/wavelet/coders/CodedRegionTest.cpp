// The coded region walk, the symbol statistics and their stored entries.
#include <gtest/gtest.h>

#include <vector>

#include "wavelet/coders/QORCodedRegion.h"
#include "wavelet/coders/QORSymbolTable.h"

namespace qw = qor::wavelet;

namespace {

std::vector<int64_t> Walk(int w, int h, int a, int b) {
  std::vector<int64_t> p;
  qw::CodedRegion(w, h, a, b).ForEach([&](int64_t pos) { p.push_back(pos); });
  return p;
}

std::vector<int64_t> CursorWalk(const qw::CodedRegion& r) {
  std::vector<int64_t> p;
  qw::CodedRegion::Cursor c(r);
  for (int64_t i = 0; i < r.Size(); ++i, c.Next()) p.push_back(c.Position());
  return p;
}

TEST(CodedRegion, LevelSideIsTheCeilingWithTheShiftTakenModulo32) {
  struct {
    int s, k, want;
  } cases[] = {{256, 8, 1}, {5, 1, 3}, {5, 2, 2}, {7, 0, 7}, {1000, 3, 125}, {1001, 3, 126}, {9, 32, 9}, {9, 33, 5}};
  for (auto c : cases) EXPECT_EQ(qw::LevelSide(c.s, c.k), c.want) << c.s << " >> " << c.k;
}

TEST(CodedRegion, WalksTheRingBetweenOuterAndInnerBlocks) {
  // 7 x 5 with inner level 1: inner block 4 x 3.
  std::vector<int64_t> want;
  for (int y = 0; y < 3; ++y)
    for (int x = 4; x < 7; ++x) want.push_back(y * 7 + x);
  for (int p = 21; p < 35; ++p) want.push_back(p);
  EXPECT_EQ(Walk(7, 5, 0, 1), want);
  EXPECT_EQ(qw::CodedRegion(7, 5, 0, 1).Size(), 23);

  // 8 x 8, outer 1, inner 2: columns 2..3 of rows 0..1, then 0..3 of rows 2..3.
  EXPECT_EQ(Walk(8, 8, 1, 2), (std::vector<int64_t>{2, 3, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27}));

  // Outer 0 without an inner block is the whole image in order.
  const auto whole = Walk(5, 3, 0, -1);
  ASSERT_EQ(whole.size(), 15u);
  for (int64_t i = 0; i < 15; ++i) EXPECT_EQ(whole[i], i);
}

TEST(CodedRegion, PositionAndCursorFollowTheWalk) {
  const int shapes[][4] = {{7, 5, 0, 1}, {8, 8, 1, 2}, {13, 6, 1, 3}, {2, 8, 1, 2}, {1, 9, 0, 2}, {9, 1, 0, -1}};
  for (auto s : shapes) {
    const qw::CodedRegion r(s[0], s[1], s[2], s[3]);
    const auto walk = Walk(s[0], s[1], s[2], s[3]);
    ASSERT_EQ(static_cast<int64_t>(walk.size()), r.Size());
    EXPECT_EQ(CursorWalk(r), walk);
    for (int64_t i = 0; i < r.Size(); ++i) EXPECT_EQ(r.Position(i), walk[i]);
  }
}

TEST(CodedRegion, NeverLeavesTheRegionItCounts) {
  // 2 x 8 with outer 1 and inner 2: the inner block is as wide as the outer
  // one. Only column 0 of rows 2 and 3 is in the region.
  EXPECT_EQ(Walk(2, 8, 1, 2), (std::vector<int64_t>{4, 6}));
  // An inner block not smaller than the outer one leaves nothing.
  EXPECT_EQ(qw::CodedRegion(8, 8, 2, 1).Size(), 0);
  EXPECT_EQ(qw::CodedRegion(8, 8, 2, 2).Size(), 0);
  // No width or height: nothing to walk (a zero width would never end).
  EXPECT_EQ(qw::CodedRegion(0, 5, 0, -1).Size(), 0);
  EXPECT_EQ(qw::CodedRegion(5, -1, 0, -1).Size(), 0);
}

TEST(SymbolStatistics, WordTableIsDistinctValuesByAscendingCount) {
  const int image[] = {5, -3, 5, 9, 5, -3, 0, 0, 0, 0};
  const auto t = qw::GatherSymbols_32(image, qw::CodedRegion(10, 1, 0, -1));
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].value, 9);
  EXPECT_EQ(t[0].count, 1u);
  EXPECT_EQ(t[1].value, -3);
  EXPECT_EQ(t[1].count, 2u);
  EXPECT_EQ(t[2].value, 5);
  EXPECT_EQ(t[2].count, 3u);
  EXPECT_EQ(t[3].value, 0);
  EXPECT_EQ(t[3].count, 4u);
}

TEST(SymbolStatistics, ByteTableReadsBytesSignedAndDropsUnusedValues) {
  const char one[] = {static_cast<char>(200), static_cast<char>(200), static_cast<char>(200)};
  const auto t = qw::GatherSymbols_8(one, qw::CodedRegion(3, 1, 0, -1));
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].value, -56);
  EXPECT_EQ(t[0].count, 3u);
  EXPECT_EQ(qw::ChooseEntryWidths(t).vb, 1u);

  // An empty region keeps all 256 values, each of count 0.
  const auto empty = qw::GatherSymbols_8(one, qw::CodedRegion(0, 0, 0, -1));
  ASSERT_EQ(empty.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(empty[i].value, i - 128);
    EXPECT_EQ(empty[i].count, 0u);
  }
}

TEST(SymbolStatistics, EntryWidthsAreTheSmallestThatHoldEveryEntry) {
  struct Case {
    std::vector<qw::SymbolRecord> table;
    unsigned vb, fb;
  } cases[] = {
      {{}, 1, 1},
      {{{-1, 1, 0, 0}, {127, 255, 0, 0}}, 1, 1},
      {{{128, 1, 0, 0}}, 2, 1},
      {{{-129, 1, 0, 0}}, 2, 1},
      {{{0, 255, 0, 0}, {1, 256, 0, 0}}, 1, 2},
      {{{-8388608, 65536, 0, 0}}, 3, 3},
      {{{8388608, 16777216, 0, 0}}, 4, 4},
      {{{INT32_MIN, UINT32_MAX, 0, 0}}, 4, 4},
  };
  for (const Case& c : cases) {
    const auto w = qw::ChooseEntryWidths(c.table);
    EXPECT_EQ(w.vb, c.vb);
    EXPECT_EQ(w.fb, c.fb);
  }
}

TEST(SymbolStatistics, EntriesReadBackSignExtended) {
  const qw::SymbolTable table = {{-129, 300, 0, 0}, {32767, 1, 0, 0}, {-1, 70000, 0, 0}};
  const auto widths = qw::ChooseEntryWidths(table);
  ASSERT_EQ(widths.vb, 2u);
  ASSERT_EQ(widths.fb, 3u);
  unsigned char buf[15];
  qw::ByteWriter w(buf, sizeof buf);
  qw::WriteEntries(w, table, widths);
  ASSERT_TRUE(w.Ok());
  ASSERT_EQ(w.Size(), 15u);
  EXPECT_EQ(buf[0], 0x7F);  // -129 little-endian in two bytes
  EXPECT_EQ(buf[1], 0xFF);

  qw::ByteReader r(buf, sizeof buf);
  qw::SymbolTable back;
  ASSERT_TRUE(qw::ReadEntries(r, 3, 2, 3, back));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].value, table[i].value);
    EXPECT_EQ(back[i].count, table[i].count);
  }
  // Entries that do not fit, or widths outside 1..4, are refused.
  qw::ByteReader shortReader(buf, 14);
  EXPECT_FALSE(qw::ReadEntries(shortReader, 3, 2, 3, back));
  qw::ByteReader r2(buf, sizeof buf);
  EXPECT_FALSE(qw::ReadEntries(r2, 1, 0, 3, back));
  qw::ByteReader r3(buf, sizeof buf);
  EXPECT_FALSE(qw::ReadEntries(r3, 1, 2, 5, back));
  qw::ByteReader r4(buf, sizeof buf);
  EXPECT_FALSE(qw::ReadEntries(r4, 0xFFFFFFFFu, 4, 4, back));
}

}  // namespace
