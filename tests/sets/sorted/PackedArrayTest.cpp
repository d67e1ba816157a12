/*
 * Checks sorting by grid cell, applying a permutation, and rounding a float to a short leading
 * number. A sort turns each key into a cell of its grid, packs the cells into one number with the
 * first key most significant, and fills a table with the first sorted position of each packed
 * cell. A search uses the grid left by the last sort to pack a new record, so a sort must come
 * first. The fixed cases can be traced by hand, and the random ones are compared with a model that
 * packs the keys in the same way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "QORMathematics/QORMathPackedArray.h"

namespace {

// Each step is 1 from origin 0, so the cell is the whole part of the key. The 4 by 3 cells make
// the 12 table entries used below.
struct Grid {
  int keys[2] = {0, 1};
  float origins[2] = {0, 0};
  float steps[2] = {1, 1};
  int cells[2] = {4, 3};
};

TEST(PackedArray, TwoKeyGridSortAndTable) {
  Grid g;
  QORMathPackedArray pa(0, 2, 2, g.keys, 0, g.origins, g.steps);
  float r[] = {2.5f, 0.2f, 0.1f, 2.9f, 2.7f, 1.5f};
  int table[12];
  pa.QORMathFloatDirPackSort(r, 3, g.cells, table);
  // The records (2.5, 0.2), (0.1, 2.9) and (2.7, 1.5) fall in cells 2*3+0 = 6, 0*3+2 = 2 and 2*3+1
  // = 7, which gives this order.
  EXPECT_EQ(std::vector<float>(r, r + 6), (std::vector<float>{0.1f, 2.9f, 2.5f, 0.2f, 2.7f, 1.5f}));
  // An empty cell holds the position where its records would start: cells 3 to 5 already hold 1,
  // the start of cell 6, and those after 7 hold the count, 3.
  EXPECT_EQ(std::vector<int>(table, table + 12), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 3, 3, 3, 3}));
  EXPECT_EQ(pa.GetRadices()[0], 3);
  EXPECT_EQ(pa.GetRadices()[1], 1);
  EXPECT_EQ(pa.GetTotalCellCount(), 12);
  const int expected[] = {2, 6, 7};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pa.QORMathFloatDirPackSearch(r + 2 * i), expected[i]);
  // The first lies in the last row, 3*3+1 = 10. The second is below the grid and is held at row 0.
  float p1[] = {3.0f, 1.0f}, p2[] = {-5.0f, 0.5f};
  EXPECT_EQ(pa.QORMathFloatDirPackSearch(p1), 10);
  EXPECT_EQ(pa.QORMathFloatDirPackSearch(p2), 0);

  // External form: same order through the index, records in place.
  float q[] = {2.5f, 0.2f, 0.1f, 2.9f, 2.7f, 1.5f};
  int index[3], t2[12];
  pa.QORMathFloatExtPackSort(q, 3, index, g.cells, t2);
  EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(std::vector<int>(t2, t2 + 12), std::vector<int>(table, table + 12));

  // One record: nothing is touched.
  int untouched[12];
  // With fewer than two records the table is not filled, so a caller cannot rely on it then.
  std::fill(untouched, untouched + 12, 77);
  pa.QORMathFloatDirPackSort(r, 1, g.cells, untouched);
  EXPECT_EQ(untouched[0], 77);
}

// The sort against a model (packed key by accumulated boundaries, clamped to
// the grid), with values beyond the grid, infinities, ties on boundaries,
// and a step below the float spacing of the origin.
TEST(PackedArray, RandomRecordsMatchPackedKeyModel) {
  struct Case {
    float origin[3], step[3];
    int cells[3];
  } cases[] = {
      {{0, -2, 10}, {0.5f, 0.25f, 2}, {8, 20, 5}},
      {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
      {{1e8f, 0, 0}, {1e-3f, 1, 0}, {4, 6, 2}},  // steps that do not move the boundary
  };
  for (const Case& c : cases)
    for (int n : {2, 7, 8, 9, 50, 2000}) {
      std::mt19937 g(n);
      std::vector<float> r(4 * n);
      for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
          const float span = c.step[k] * c.cells[k];
          // The factor runs from -0.2 to about 1.2, so some values fall short of the grid and some
          // go past it.
          float v = c.origin[k] + span * (static_cast<float>(g() % 1400) / 1000.0f - 0.2f);
          if (g() % 13 == 0) v = c.origin[k] + c.step[k] * static_cast<float>(g() % c.cells[k]);  // on a boundary
          if (g() % 97 == 0) v = (g() & 1) ? std::numeric_limits<float>::infinity() : -1e30f;
          r[4 * i + k] = v;
        }
        // The record number travels in the unsorted fourth element and shows later that no record
        // was lost or doubled.
        r[4 * i + 3] = static_cast<float>(i);
      }
      int keys[] = {0, 1, 2};
      QORMathPackedArray pa(0, 4, 3, keys, 0, const_cast<float*>(c.origin), const_cast<float*>(c.step));
      int cells[3] = {c.cells[0], c.cells[1], c.cells[2]};
      const int total = cells[0] * cells[1] * cells[2];
      auto cellOf = [&](int k, float v) {
        // The boundary is built by repeated addition, as rounding may differ from origin + cell *
        // step and put a boundary value in another cell. A value equal to a boundary goes to the
        // upper cell. In the third case 1e8 + 1e-3 rounds back to 1e8, so the first key takes only
        // its first or last cell.
        float b = c.origin[k] + c.step[k];
        int cell = 0;
        while (cell < cells[k] - 1 && b <= v) b += c.step[k], ++cell;
        return cell;
      };
      auto packed = [&](const float* rec) {
        // With cells 8, 20, 5 the cell (2, 3, 1) packs to (2*20 + 3)*5 + 1 = 216.
        return (cellOf(0, rec[0]) * cells[1] + cellOf(1, rec[1])) * cells[2] + cellOf(2, rec[2]);
      };
      std::vector<int> modelCount(total + 1, 0);
      for (int i = 0; i < n; ++i) ++modelCount[packed(&r[4 * i])];
      std::vector<float> sorted = r;
      std::vector<int> table(total);
      pa.QORMathFloatDirPackSort(sorted.data(), n, cells, table.data());
      // Ascending packed cells, each record once, table = first position per cell.
      std::vector<int> seen(n, 0);
      int firstOf = 0;
      for (int cell = 0; cell < total; ++cell) {
        // The entry equals the number of records in all lower cells.
        ASSERT_EQ(table[cell], firstOf) << cell;
        firstOf += modelCount[cell];
      }
      for (int p = 0; p < n; ++p) {
        ++seen[static_cast<int>(sorted[4 * p + 3])];
        if (p) {
          ASSERT_LE(packed(&sorted[4 * (p - 1)]), packed(&sorted[4 * p]));
        }
        if (p && packed(&sorted[4 * (p - 1)]) == packed(&sorted[4 * p])) {
          // Records in the same cell are ordered further by the raw value of the last key.
          ASSERT_LE(sorted[4 * (p - 1) + 2], sorted[4 * p + 2]);
        }
        ASSERT_EQ(pa.QORMathFloatDirPackSearch(&sorted[4 * p]), packed(&sorted[4 * p]));
      }
      for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], 1);

      std::vector<int> index(n), t2(total);
      pa.QORMathFloatExtPackSort(r.data(), n, index.data(), cells, t2.data());
      EXPECT_EQ(t2, table);
      // Only the packed order is asked of the index form here, not the order within a cell.
      for (int p = 1; p < n; ++p) ASSERT_LE(packed(&r[4 * index[p - 1]]), packed(&r[4 * index[p]]));
    }
}

TEST(PackedArray, RefusesGridsThatDoNotFit) {
  int keys[] = {0, 1};
  float o[] = {0, 0}, s[] = {1, 1};
  QORMathPackedArray pa(0, 2, 2, keys, 0, o, s);
  float r[] = {1, 1, 0, 0};
  int table[4] = {9, 9, 9, 9};
  // A count of 0 leaves no cells, and 70000 * 70000 = 4.9e9 is beyond a 32-bit int. Both calls
  // must return before they write to the records or the table.
  int zero[] = {0, 2}, huge[] = {70000, 70000};
  pa.QORMathFloatDirPackSort(r, 2, zero, table);
  pa.QORMathFloatDirPackSort(r, 2, huge, table);
  EXPECT_EQ(table[0], 9);
  EXPECT_EQ(r[0], 1);
}

TEST(PackedArray, CopiesAreIndependent) {
  int keys[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  double o[10] = {}, s[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  QORMathPackedArray a(1, 10, 10, keys, 0, o, s), b(a), c;
  c = b;
  // Each object needs its own radices, or sorting with one would change the grid of another.
  EXPECT_NE(c.GetRadices(), a.GetRadices());
  EXPECT_EQ(c.GetKeyCount(), 10);
}

TEST(PackedArray, PermutationApply) {
  QORMathPackedArray pa;
  unsigned bits = 0b0110;
  int reverse[] = {3, 2, 1, 0};
  pa.QORMathBitExtIndApply(&bits, 4, reverse);
  EXPECT_EQ(bits, 0b0110u);
  EXPECT_EQ(std::vector<int>(reverse, reverse + 4), (std::vector<int>{3, 2, 1, 0}));
  bits = 0b0001;
  int rotate[] = {1, 2, 3, 0};
  // Entry p names the source of position p: bit 3 takes old bit 0, giving 1000. Read the other way
  // round, the result would be 0010, so this case fixes the direction. The reversal above cannot,
  // being its own inverse.
  pa.QORMathBitExtIndApply(&bits, 4, rotate);
  EXPECT_EQ(bits, 0b1000u);

  for (int stride : {1, 3, 5}) {
    int keys[] = {0};
    QORMathPackedArray fa(0, stride, 1, keys, 0, nullptr, nullptr);
    // With 300 bits the permutation crosses the borders of the 32-bit words.
    const int n = 300;
    std::mt19937 g(stride);
    std::vector<int> perm(n);
    for (int i = 0; i < n; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), g);
    std::vector<float> rec(static_cast<size_t>(n) * stride);
    for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<float>(i);
    std::vector<unsigned> words(n / 32 + 1);
    for (auto& w : words) w = g();
    auto origRec = rec;
    auto origWords = words;
    auto origPerm = perm;
    // The buffer holds one record, the one set aside while a cycle is walked.
    std::vector<float> buffer(stride);
    fa.QORMathFloatExtIndApply(rec.data(), n, perm.data(), buffer.data());
    fa.QORMathBitExtIndApply(words.data(), n, perm.data());
    // The array may be marked during the walk but must come back unchanged, as the next call uses
    // it again.
    EXPECT_EQ(perm, origPerm);
    for (int p = 0; p < n; ++p) {
      for (int e = 0; e < stride; ++e) ASSERT_EQ(rec[p * stride + e], origRec[perm[p] * stride + e]);
      ASSERT_EQ((words[p / 32] >> (p % 32)) & 1, (origWords[perm[p] / 32] >> (perm[p] % 32)) & 1);
    }
  }
  // Not a permutation: the walk ends, nothing runs past the array.
  float rec[3] = {1, 2, 3}, buf[1];
  int bad[] = {1, 1, 7};
  int keys[] = {0};
  QORMathPackedArray one(0, 1, 1, keys, 0, nullptr, nullptr);
  // The 1 is repeated and 7 is out of range. Only the index array is checked afterwards; what the
  // records hold is left open.
  one.QORMathFloatExtIndApply(rec, 3, bad, buf);
  EXPECT_EQ(std::vector<int>(bad, bad + 3), (std::vector<int>{1, 1, 7}));
}

TEST(RoundingFloat, SeriesAndScale) {
  struct {
    float value;
    int mode;
    float result, scale;
  } cases[] = {
      {3.7f, 0, 3, 1},    {3.7f, 1, 5, 1},       {3.7f, 2, 1, 0.1f},  {3.7f, 3, 4, 1},   {-3.7f, 3, 4, 1},
      {0.037f, 1, 5, 100}, {5, 1, 5, 1},         {0, 1, 1, 1e10f},    {0, 0, 0, 1e10f}, {1.25f, 3, 1.25f, 1},
      {8.5f, 3, 1, 0.1f}, {370, 1, 5, 0.01f},    {1, 2, 1, 1},        {3.7f, 9, 3, 1},
  };
  // The rounded value is the result divided by the scale: 370 in mode 1 gives 5 / 0.01 = 500, and
  // 8.5 in mode 3 gives 1 / 0.1 = 10. The sign is dropped, zero gets the scale 1e10, and the
  // unknown mode 9 acts as mode 0.
  for (auto c : cases) {
    float v = c.value, scale = 0;
    int mode = c.mode;
    EXPECT_FLOAT_EQ(QORMathRoundingFloat(&v, &scale, &mode), c.result) << c.value << " " << c.mode;
    EXPECT_FLOAT_EQ(scale, c.scale) << c.value << " " << c.mode;
    EXPECT_EQ(v, c.value);
  }
  // Non-finite values come back with scale 1 instead of looping.
  for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    float v = bad, scale = 0;
    int mode = 1;
    // Minus infinity also comes back positive, like the other negative values.
    EXPECT_EQ(QORMathRoundingFloat(&v, &scale, &mode), std::numeric_limits<float>::infinity());
    EXPECT_EQ(scale, 1.0f);
  }
  float nan = std::numeric_limits<float>::quiet_NaN(), scale = 0;
  int mode = 3;
  EXPECT_TRUE(std::isnan(QORMathRoundingFloat(&nan, &scale, &mode)));
  EXPECT_EQ(scale, 1.0f);
}

}  // namespace
