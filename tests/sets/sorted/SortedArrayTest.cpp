/*
 * Checks sorting, searching and merging of fixed-length records by one or more keys. The direct
 * forms move whole records; the index forms leave them in place and reorder record numbers, kept
 * either in a slot of each record or in a separate array. A base is added to each stored number
 * and must be taken off before it is used as a position. Searches expect data already sorted by
 * the same keys and return the position of the last record not above the target, or -1. Most
 * results are compared with the standard library or a simple model over sizes around the point
 * where the sort changes method.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <type_traits>
#include <vector>

#include "QORMathematics/QORMathSortedArray.h"

namespace {

// Random keys drawn from a few distinct values (many ties) or a wide range
// with the type's extremes mixed in.
template <class T>
std::vector<T> Keys(int n, bool fewDistinct, unsigned seed) {
  std::mt19937 g(seed);
  std::vector<T> k(n);
  for (int i = 0; i < n; ++i) {
    if (fewDistinct) {
      // Only the values 0 to 3 occur, so longer arrays are full of ties.
      k[i] = static_cast<T>(g() % 4);
    } else if (g() % 10 == 0) {
      k[i] = (g() & 1) ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    } else {
      // The cast to int comes before the subtraction, as the generator is unsigned and would wrap
      // below zero. Dividing by 7 gives the floating types fractions; integers are divided by 1
      // and keep their value.
      k[i] = static_cast<T>(static_cast<int>(g() % 200001) - 100000) / static_cast<T>(std::is_integral_v<T> ? 1 : 7);
    }
  }
  return k;
}

// The sizes 14 and 15 stand on either side of the switch from insertion alone to partitioning; 0
// and 1 leave nothing to sort.
constexpr int kSizes[] = {0, 1, 2, 14, 15, 16, 100, 1000, 5000};

// Records of stride 3: key at offset 1, a tag at 0 and 2 to see that whole
// records move together.
template <class T>
std::vector<T> Records(const std::vector<T>& keys) {
  std::vector<T> r(3 * keys.size());
  for (size_t i = 0; i < keys.size(); ++i) r[3 * i] = static_cast<T>(i), r[3 * i + 1] = keys[i], r[3 * i + 2] = static_cast<T>(i);
  return r;
}

TEST(SortedArraySort, DirectFormsMatchStdSortAndMoveWholeRecords) {
  for (int n : kSizes)
    for (bool few : {false, true}) {
      int key = 1;
      // The arguments used here are the stride 3, one key, its offset 1 and no index slot. The
      // buffers passed to the sorts hold one record each.
      QORMathSortedArray sa(0, 3, 1, &key, 0);
      auto kd = Keys<double>(n, few, n + 1);
      auto rd = Records(kd);
      double bd[3];
      sa.QORMathDoubleDirSort(rd.data(), n, bd);
      auto kf = Keys<float>(n, few, n + 2);
      auto rf = Records(kf);
      float bf[3];
      sa.QORMathFloatDirSort(rf.data(), n, bf);
      auto ki = Keys<int>(n, few, n + 3);
      auto ri = Records(ki);
      int bi[3];
      sa.QORMathIntDirSort(ri.data(), n, bi);
      std::sort(kd.begin(), kd.end()), std::sort(kf.begin(), kf.end()), std::sort(ki.begin(), ki.end());
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(rd[3 * i + 1], kd[i]) << n;
        ASSERT_EQ(rf[3 * i + 1], kf[i]) << n;
        ASSERT_EQ(ri[3 * i + 1], ki[i]) << n;
        // Both tags were set to the record number, so a difference would mean that a record was
        // torn apart.
        ASSERT_EQ(rd[3 * i], rd[3 * i + 2]);
        ASSERT_EQ(rf[3 * i], rf[3 * i + 2]);
        ASSERT_EQ(ri[3 * i], ri[3 * i + 2]);
      }
    }
}

// Index-slot and external forms permute record numbers only; base shifts them.
TEST(SortedArraySort, IndexFormsPermuteRecordNumbers) {
  for (int stride : {2, 3, 4, 5, 7})
    for (int n : kSizes)
      for (int base : {0, 9}) {
        auto keys = Keys<double>(n, n % 2 == 0, n + stride);
        // Double records: key at element 0, record number in int slot 2 (element 1).
        std::vector<double> rd(static_cast<size_t>(n) * stride);
        std::vector<int> rows(n);
        for (int i = 0; i < n; ++i) {
          rd[static_cast<size_t>(i) * stride] = keys[i];
          // Offsets in the slot count ints, so with 8-byte doubles slot 2 starts at element 1. The
          // number is copied as bytes because the array is of doubles.
          int number = i + base;
          std::memcpy(&rd[static_cast<size_t>(i) * stride + 1], &number, sizeof number);
        }
        int key = 0;
        QORMathSortedArray sa(0, stride, 1, &key, 2);
        sa.QORMathDoubleSort(rd.data(), n, base);
        std::vector<int> ext(n);
        // The caller fills the external array with all record numbers, base included, before the
        // sort.
        for (int i = 0; i < n; ++i) ext[i] = i + base;
        sa.QORMathDoubleExtSort(rd.data(), ext.data(), n, base);
        auto sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> seen(n, 0), seenExt(n, 0);
        for (int p = 0; p < n; ++p) {
          int number;
          std::memcpy(&number, &rd[static_cast<size_t>(p) * stride + 1], sizeof number);
          ASSERT_GE(number - base, 0);
          ASSERT_LT(number - base, n);
          ++seen[number - base], ++seenExt[ext[p] - base];
          // The keys did not move, so they are read through the number: keys 5, 2, 9 with base 9
          // start as 9, 10, 11 and end as 10, 9, 11, where 10 - 9 = 1 leads to the smallest key.
          ASSERT_EQ(rd[static_cast<size_t>(number - base) * stride], sorted[p]);
          ASSERT_EQ(rd[static_cast<size_t>(ext[p] - base) * stride], sorted[p]);
        }
        // Each number must appear once; with ties, a repeated number could still give the right
        // keys.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(seen[i] == 1 && seenExt[i] == 1);
      }
}

TEST(SortedArraySort, IntIndexSlotAndFloatExternal) {
  for (int n : kSizes) {
    auto ki = Keys<int>(n, n % 3 == 0, n + 11);
    std::vector<int> ri(2 * n);
    for (int i = 0; i < n; ++i) ri[2 * i] = ki[i], ri[2 * i + 1] = i;
    int key = 0;
    QORMathSortedArray sa(0, 2, 1, &key, 1);
    sa.QORMathIntSort(ri.data(), n, 0);
    auto kf = Keys<float>(n, false, n + 12);
    std::vector<float> rf(3 * n);
    for (int i = 0; i < n; ++i) rf[3 * i] = kf[i];
    std::vector<int> ext(n);
    for (int i = 0; i < n; ++i) ext[i] = i;
    QORMathSortedArray fa(0, 3, 1, &key, 0);
    fa.QORMathFloatExtSort(rf.data(), ext.data(), n, 0);
    auto si = ki;
    auto sf = kf;
    std::sort(si.begin(), si.end()), std::sort(sf.begin(), sf.end());
    for (int p = 0; p < n; ++p) {
      // The inner read takes the number at sorted position p, the outer one the key of that
      // record.
      ASSERT_EQ(ri[2 * ri[2 * p + 1]], si[p]);
      ASSERT_EQ(rf[3 * ext[p]], sf[p]);
    }
  }
}

// Up to 14 records only the insertion pass runs, which keeps equal keys in
// their order; from 15 on the partition may reorder them.
TEST(SortedArraySort, ShortRangesAreStable) {
  std::vector<int> r;
  // The keys repeat 0, 1, 2 and the second element rises with i, so key 0 must come out with tags
  // 0, 3, 6, 9, 12.
  for (int i = 0; i < 14; ++i) r.push_back((i * 7) % 3), r.push_back(i);
  int key = 0, buf[2];
  QORMathSortedArray sa(0, 2, 1, &key, 0);
  sa.QORMathIntDirSort(r.data(), 14, buf);
  for (int p = 1; p < 14; ++p) {
    ASSERT_LE(r[2 * (p - 1)], r[2 * p]);
    if (r[2 * (p - 1)] == r[2 * p]) {
      EXPECT_LT(r[2 * (p - 1) + 1], r[2 * p + 1]);
    }
  }
}

TEST(SortedArraySort, MultiKeyIntSortsAreLexicographic) {
  for (int n : kSizes) {
    std::mt19937 g(n);
    std::vector<int> r(4 * n);
    for (int i = 0; i < n; ++i) r[4 * i] = g() % 3, r[4 * i + 1] = g() % 5, r[4 * i + 2] = g() % 100, r[4 * i + 3] = i;
    // Priority: element 1, then 0, then 2; index slot 3.
    int keys[] = {1, 0, 2};
    // The order of the list sets the priority, not the place in the record. Of (2, 0, 7), (1, 0,
    // 3) and (0, 1, 50), the second comes first: its element 1 ties with the first record's and
    // its element 0 is lower.
    QORMathSortedArray sa(0, 4, 3, keys, 3);
    auto direct = r;
    sa.QORMathMultIntDirSort(direct.data(), n);
    EXPECT_EQ(sa.GetCurCrit(), 1);
    auto slot = r;
    sa.QORMathMultIntSort(slot.data(), n, 0);
    std::vector<std::tuple<int, int, int>> model;
    for (int i = 0; i < n; ++i) model.emplace_back(r[4 * i + 1], r[4 * i], r[4 * i + 2]);
    std::sort(model.begin(), model.end());
    for (int p = 0; p < n; ++p) {
      ASSERT_EQ(std::make_tuple(direct[4 * p + 1], direct[4 * p], direct[4 * p + 2]), model[p]);
      // The slot sort leaves the keys in place, so its numbers can be looked up in the unsorted
      // original.
      const int* row = &r[4 * slot[4 * p + 3]];
      ASSERT_EQ(std::make_tuple(row[1], row[0], row[2]), model[p]);
    }
  }
}

// Single-key searches against upper_bound - 1, for every hint, on arrays long
// enough to probe by interpolation.
TEST(SortedArraySearch, MatchesUpperBoundModel) {
  for (int n : {0, 1, 5, 64, 66, 200, 3000})
    for (bool few : {false, true}) {
      auto kd = Keys<double>(n, few, 100 + n);
      auto ki = Keys<int>(n, few, 200 + n);
      auto kf = Keys<float>(n, few, 300 + n);
      std::sort(kd.begin(), kd.end()), std::sort(ki.begin(), ki.end()), std::sort(kf.begin(), kf.end());
      int key = 0;
      QORMathSortedArray sa(0, 1, 1, &key, 0);
      std::mt19937 g(n);
      for (int trial = 0; trial < 200; ++trial) {
        // Two trials in three take a stored key, to land on exact matches and runs of ties; the
        // others are mostly between keys.
        double td = n && trial % 3 ? kd[g() % n] : static_cast<double>(static_cast<int>(g() % 300000) - 150000) / 7;
        int ti = n && trial % 3 ? ki[g() % n] : static_cast<int>(g());
        float tf = n && trial % 3 ? kf[g() % n] : static_cast<float>(td);
        // The first two trials go near the ends of the range. The keys may include the lowest
        // value of the type, so even these probes need not fall outside the array.
        if (trial == 0) td = -1e300, ti = INT_MIN, tf = -1e30f;
        if (trial == 1) td = 1e300, ti = INT_MAX, tf = 1e30f;
        // For keys 1, 3, 3, 7 a target of 3 gives 2, the last of the equal keys, 0 gives -1 and 9
        // gives 3.
        const int ed = static_cast<int>(std::upper_bound(kd.begin(), kd.end(), td) - kd.begin()) - 1;
        const int ei = static_cast<int>(std::upper_bound(ki.begin(), ki.end(), ti) - ki.begin()) - 1;
        const int ef = static_cast<int>(std::upper_bound(kf.begin(), kf.end(), tf) - kf.begin()) - 1;
        // The hint may change the path of the search but not its answer.
        for (int hint : {0, 1, 2}) {
          ASSERT_EQ(sa.QORMathDoubleDirSearch(kd.data(), n, &td, hint), ed) << n << " " << td << " " << hint;
          ASSERT_EQ(sa.QORMathIntDirSearch(ki.data(), n, &ti, hint), ei) << n << " " << ti << " " << hint;
          ASSERT_EQ(sa.QORMathFloatDirSearch(kf.data(), n, &tf, hint), ef) << n << " " << tf << " " << hint;
        }
      }
    }
}

TEST(SortedArraySearch, TwoKeysWithinTolerance) {
  double r[] = {1, 5, 2, 3, 2, 7, 3, 1};
  int keys[] = {0, 1};
  QORMathSortedArray sa(0, 2, 2, keys, 0);
  struct {
    double a, b;
    int expected;
  } cases[] = {{2, 4, 1}, {2, 7, 2}, {2.0000000000000004, 0, 0}, {1.5, 9, 0}, {0.5, 9, -1}, {9, 9, 3}};
  // The records are (1,5), (2,3), (2,7), (3,1). The target 2.0000000000000004 counts as equal to
  // 2, so the second key 0 decides and the answer is 0. An exact comparison would put both records
  // with 2 below it and give 2.
  for (auto c : cases) {
    double k[] = {c.a, c.b};
    for (int hint : {0, 1, 2}) EXPECT_EQ(sa.QORMathDoubleDirSearch(r, 4, k, hint), c.expected) << c.a << "," << c.b;
  }
  int none = 0;
  QORMathSortedArray empty(0, 2, 0, &none, 0);
  double k[] = {0, 0};
  // Without keys no record is above the target, so the last position comes back.
  EXPECT_EQ(empty.QORMathDoubleDirSearch(r, 4, k, 0), 3);
  EXPECT_EQ(sa.QORMathDoubleDirSearch(r, 0, k, 0), -1);
}

TEST(SortedArraySearch, IntTwoKeysAndExtremes) {
  int r[] = {1, 0, 2, 4, 2, 6, 2, 9, 5, 0};
  int keys[] = {0, 1};
  QORMathSortedArray one(0, 2, 1, keys, 0), two(0, 2, 2, keys, 0);
  int k[] = {2, 7};
  // One key finds the last record with 2, at position 3. The second key 7 rules out (2,9) and
  // leaves (2,6), at position 2.
  EXPECT_EQ(one.QORMathIntDirSearch(r, 5, k, 0), 3);
  EXPECT_EQ(two.QORMathIntDirSearch(r, 5, k, 0), 2);
  // INT_MIN on a key that is not the last: lowering it must not wrap.
  int lows[] = {INT_MIN, 1, INT_MIN, 3, 0, 0};
  int probe[] = {INT_MIN, 2};
  // The pair must fall between (INT_MIN, 1) and (INT_MIN, 3). A wrapped value would become the
  // largest int and send the search to the far end.
  EXPECT_EQ(two.QORMathIntDirSearch(lows, 3, probe, 0), 0);
  // Index-slot form on ints: records in reverse, slots give sorted order.
  int rs[] = {5, 0, 2, 0, 1, 0};
  // The keys 5, 2, 1 are in falling order, so the slots list records 2, 1, 0. The result is a
  // position in that order, not a record number: the key 5 would be at position 2 but in record 0.
  rs[1] = 2, rs[3] = 1, rs[5] = 0;
  QORMathSortedArray slot(0, 2, 1, keys, 1);
  int t[] = {2, 0};
  EXPECT_EQ(slot.QORMathIntSearch(rs, 3, t, 0, 0), 1);
}

// NaN keys, searched or stored, end the search instead of stalling it.
TEST(SortedArraySearch, NaNsEndTheSearch) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> v(300);
  for (int i = 0; i < 300; ++i) v[i] = i;
  int key = 0;
  QORMathSortedArray sa(0, 1, 1, &key, 0);
  double t = nan;
  // The answer for a NaN is left open. The search only has to finish and stay below the count.
  for (int hint : {0, 1, 2}) EXPECT_LT(sa.QORMathDoubleDirSearch(v.data(), 300, &t, hint), 300);
  // The NaN is placed at the start, next to it, in the middle and at the end, as each is read at a
  // different stage.
  for (int at : {0, 1, 150, 299}) {
    auto w = v;
    w[at] = nan;
    double probe = 200.5;
    for (int hint : {0, 1, 2}) EXPECT_LT(sa.QORMathDoubleDirSearch(w.data(), 300, &probe, hint), 300);
  }
  float ft = std::numeric_limits<float>::quiet_NaN();
  // All keys are equal here, so the span between the ends is zero as well.
  std::vector<float> f(100, 1.0f);
  EXPECT_LT(sa.QORMathFloatDirSearch(f.data(), 100, &ft, 0), 100);
}

TEST(SortedArraySearch, IndexFormsResolveRecordNumbers) {
  // Double index slot at int 2 of a 2-double record; base 3.
  std::vector<double> rd(2 * 100);
  std::vector<float> rf(100);
  std::vector<int> ext(100);
  for (int i = 0; i < 100; ++i) {
    rd[2 * i] = 99 - i;
    // Record i holds the key 99 - i, so the i-th smallest key is in record 99 - i, stored with 3
    // added.
    int number = 99 - i + 3;
    std::memcpy(&rd[2 * i + 1], &number, sizeof number);
    rf[i] = static_cast<float>(i) * 0.5f;
    ext[i] = (i + 3);
  }
  int key = 0;
  QORMathSortedArray sd(0, 2, 1, &key, 2), sf(0, 1, 1, &key, 0);
  double td = 41.5;
  // The keys are whole numbers, so 41.5 falls after key 41, which is also its sorted position.
  EXPECT_EQ(sd.QORMathDoubleSearch(rd.data(), 100, &td, 3, 0), 41);
  float tf = 10.0f;
  EXPECT_EQ(sf.QORMathFloatExtSearch(rf.data(), ext.data(), 100, &tf, 3, 0), 20);
}

TEST(SortedArrayMerge, DirectMergeAndTieKey) {
  int key = 0;
  QORMathSortedArray sa(0, 2, 1, &key, 0);
  int a[] = {1, 0, 3, 10}, b[] = {2, 0, 3, 20}, out[8];
  // The last argument is the offset of the tie key. With -1 both records with key 3 are kept, the
  // one from the first run ahead.
  EXPECT_EQ(sa.QORMathIntDirMerge(a, b, out, 2, 2, -1), 4);
  EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{1, 0, 2, 0, 3, 10, 3, 20}));
  // With a tie key at 1 the two records with key 3 become one, the record with 20 rather than 10.
  // The return value counts the records written.
  EXPECT_EQ(sa.QORMathIntDirMerge(a, b, out, 2, 2, 1), 3);
  EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{1, 0, 2, 0, 3, 20}));
  // An empty first run gives 0 even though the second run holds two records, so a caller has to
  // deal with that case itself.
  EXPECT_EQ(sa.QORMathIntDirMerge(a, b, out, 0, 2, 1), 0);
}

// Index-slot merge: rows [key, tie, slot, work]; duplicates across the runs
// collapse to the greater tie value and the kept rows end up in front.
TEST(SortedArrayMerge, IndexSlotMergeCompactsKeptRows) {
  for (int base : {0, 4})
    for (int tie : {-1, 1})
      for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 g(seed);
        const int f = 1 + g() % 30, s = 1 + g() % 30, total = f + s;
        std::vector<int> rows(4 * total);
        // Builds one run: distinct keys in shuffled rows, and slots that list those rows in key
        // order. The numbers count from the start of the whole array, so the second run's slots
        // begin at f + base, not at base.
        auto fillRun = [&](int from, int count) {
          std::vector<int> ks;
          while (static_cast<int>(ks.size()) < count) {
            // Sixty possible keys for at most 30 rows let the loop end. Keys are distinct within a
            // run, so a duplicate can only be a pair across the two runs.
            int k = g() % 60;
            if (std::find(ks.begin(), ks.end(), k) == ks.end()) ks.push_back(k);
          }
          std::vector<int> order(count);
          for (int i = 0; i < count; ++i) order[i] = i;
          std::shuffle(order.begin(), order.end(), g);
          for (int i = 0; i < count; ++i) rows[4 * (from + order[i])] = ks[i], rows[4 * (from + order[i]) + 1] = g() % 3;
          std::vector<int> byKey(count);
          for (int i = 0; i < count; ++i) byKey[i] = from + i;
          std::sort(byKey.begin(), byKey.end(), [&](int x, int y) { return rows[4 * x] < rows[4 * y]; });
          for (int i = 0; i < count; ++i) rows[4 * (from + i) + 2] = byKey[i] + base;
        };
        fillRun(0, f), fillRun(f, s);
        // Model: the multiset of (key, tie) kept, in key order.
        std::vector<std::pair<int, int>> model;
        for (int i = 0; i < total; ++i) model.emplace_back(rows[4 * i], rows[4 * i + 1]);
        if (tie >= 0) {
          std::vector<std::pair<int, int>> kept;
          // A first-run row takes the greater tie value of its pair. The loop below then adds only
          // second-run rows whose key is new: (5, 2) and (5, 1) leave the single row (5, 2).
          for (int i = 0; i < f; ++i) {
            int other = -1;
            for (int j = f; j < total; ++j)
              if (rows[4 * j] == rows[4 * i]) other = j;
            kept.emplace_back(rows[4 * i], other < 0 ? rows[4 * i + 1] : std::max(rows[4 * i + 1], rows[4 * other + 1]));
          }
          for (int j = f; j < total; ++j) {
            bool dup = false;
            for (int i = 0; i < f; ++i) dup |= rows[4 * i] == rows[4 * j];
            if (!dup) kept.emplace_back(rows[4 * j], rows[4 * j + 1]);
          }
          model = kept;
        }
        // Only the keys are compared. Without a tie key, equal keys may stand in either order,
        // which is why the tie values are checked only when one is given.
        std::sort(model.begin(), model.end(), [](auto x, auto y) { return x.first < y.first; });
        int key = 0;
        QORMathSortedArray sa(0, 4, 1, &key, 2);
        // The last argument is the column the merge may use as work space, so its contents are
        // lost.
        const int out = sa.QORMathIntMerge(rows.data(), f, s, tie, base, 3);
        ASSERT_EQ(out, static_cast<int>(model.size()));
        std::vector<int> seen(out, 0);
        for (int p = 0; p < out; ++p) {
          const int row = rows[4 * p + 2] - base;
          // A number below out shows that the kept rows were moved to the front and that the slots
          // were renumbered to match.
          ASSERT_TRUE(row >= 0 && row < out) << row << " base " << base << " tie " << tie << " seed " << seed << " out " << out << " f " << f << " s " << s;
          ++seen[row];
          ASSERT_EQ(rows[4 * row], model[p].first);
          if (tie >= 0) {
            ASSERT_EQ(rows[4 * row + 1], model[p].second);
          }
        }
        // With each front row named once, no kept row is missing behind a repeated number.
        for (int p = 0; p < out; ++p) ASSERT_EQ(seen[p], 1);
      }
}

TEST(SortedArrayObject, LongKeyListsAreCopiedAndReleased) {
  int keys[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  QORMathSortedArray a(0, 9, 9, keys, 0);
  // Assigning to a default-built object has to make room for nine keys.
  QORMathSortedArray b(a), c;
  c = b;
  // Changing the caller's array must not reach the objects, which hold copies of the offsets.
  keys[0] = 5;
  QORMathSortedArray& alias = c;
  // Self-assignment must not release the keys before they are copied.
  c = alias;
  EXPECT_EQ(c.GetKeyOffsets()[0], 0);
  EXPECT_NE(c.GetKeyOffsets(), b.GetKeyOffsets());
  // This object is built after the change above, so its only offset is 5. The short list needs its
  // own storage in the copy too, or the copy would depend on the life of the first object.
  QORMathSortedArray small(0, 2, 1, keys, 0), copy(small);
  EXPECT_EQ(copy.GetKeyOffsets()[0], 5);
  EXPECT_NE(copy.GetKeyOffsets(), small.GetKeyOffsets());
}

}  // namespace
