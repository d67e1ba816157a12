// The kernel's chained hash set and map beside the standard library's
// unordered containers, on the same pointer keys: insertion of n keys into a
// fresh table, hits and misses, and removal. The kernel's tables pay for
// their dense insertion-order layout; the standard ones keep no order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QORMathematics/QORZULHashTable.h"
#include "QORMathematics/QORZULHashTableWithAssoc.h"

namespace {

// Object-like addresses: 16-byte aligned, shuffled.
std::vector<void*> Keys(size_t n, uint32_t seed) {
  std::vector<void*> k(n);
  // Keys are distinct and 32 bytes apart, and the seed's parity picks the multiples of 16 they
  // fall on: seed 1 gives 0x10010, 0x10030 and so on, seed 2 gives 0x10020, 0x10040. Lists of odd
  // and even seed therefore share no key. The addresses are made up and must not be dereferenced.
  for (size_t i = 0; i < n; ++i) k[i] = reinterpret_cast<void*>(0x10000 + 16 * (i * 2 + seed));
  // The generator is seeded from the argument, so two calls with the same n and seed return the
  // same order and both containers of a pair see identical input.
  std::shuffle(k.begin(), k.end(), std::mt19937(seed));
  return k;
}

void BM_ZULHashTable_Insert(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)), 1);
  for (auto _ : state) {
    // The table is built inside the timed loop, so growth from empty and destruction count towards
    // the time per key.
    QORZULHashTable t;
    for (void* k : keys) t.Insert(k);
    benchmark::DoNotOptimize(t.Size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdUnorderedSet_Insert(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)), 1);
  for (auto _ : state) {
    std::unordered_set<void*> t;
    for (void* k : keys) t.insert(k);
    benchmark::DoNotOptimize(t.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The table is filled once before timing starts, and the loop then only looks up, alternating a
// present key with an absent one.
void BM_ZULHashTable_LocateHitAndMiss(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)), 1);
  const auto misses = Keys(static_cast<size_t>(state.range(0)), 2);  // odd slots
  QORZULHashTable t;
  for (void* k : keys) t.Insert(k);
  for (auto _ : state) {
    int found = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      // A result of zero or more counts as a hit, since position 0 is a valid place for a key.
      found += t.LocateReturnPos(keys[i]) >= 0;
      found += t.LocateReturnPos(misses[i]) >= 0;
    }
    benchmark::DoNotOptimize(found);
  }
  // Doubled because each index makes two lookups: 16 keys give 32 items per iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_StdUnorderedSet_FindHitAndMiss(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)), 1);
  const auto misses = Keys(static_cast<size_t>(state.range(0)), 2);
  std::unordered_set<void*> t(keys.begin(), keys.end());
  for (auto _ : state) {
    int found = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      found += t.count(keys[i]) != 0;
      found += t.count(misses[i]) != 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_ZULHashTableWithAssoc_InsertLocateRemove(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)), 3);
  for (auto _ : state) {
    QORZULHashTableWithAssoc t;
    // Each key is stored as its own associated value, so the lookup pass has a pointer to add to
    // the sum.
    for (void* k : keys) t.Insert(k, k);
    uintptr_t sum = 0;
    for (void* k : keys) sum += reinterpret_cast<uintptr_t>(t.LocateAssoc(k));
    // Removal follows insertion order, so the oldest remaining key goes first.
    for (void* k : keys) t.Remove(k);
    benchmark::DoNotOptimize(sum);
  }
  // Insertion, lookup and removal count as one item each: 16 keys give 48 per iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

void BM_StdUnorderedMap_InsertFindErase(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)), 3);
  for (auto _ : state) {
    std::unordered_map<void*, void*> t;
    for (void* k : keys) t.emplace(k, k);
    uintptr_t sum = 0;
    // The iterator is dereferenced without comparing it to end(), which holds only because the
    // same keys were all inserted just above.
    for (void* k : keys) sum += reinterpret_cast<uintptr_t>(t.find(k)->second);
    for (void* k : keys) t.erase(k);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}

// Positional walk: the dense entries against the node chain.
void BM_ZULHashTable_Walk(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)), 1);
  QORZULHashTable t;
  for (void* k : keys) t.Insert(k);
  for (auto _ : state) {
    uintptr_t sum = 0;
    // Adding up the items makes the walk read each one; the sum is unsigned, so it may wrap
    // without harm.
    for (void* item : t) sum += reinterpret_cast<uintptr_t>(item);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdUnorderedSet_Walk(benchmark::State& state) {
  const auto keys = Keys(static_cast<size_t>(state.range(0)), 1);
  std::unordered_set<void*> t(keys.begin(), keys.end());
  for (auto _ : state) {
    uintptr_t sum = 0;
    for (void* item : t) sum += reinterpret_cast<uintptr_t>(item);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The macro starts with an arrow because it continues the expression BENCHMARK expands to, and the
// semicolon follows at the point of use. Sharing it keeps both sides of each pair on the same
// sizes.
#define SIZES ->Arg(16)->Arg(256)->Arg(4096)->Arg(65536)
BENCHMARK(BM_ZULHashTable_Insert) SIZES;
BENCHMARK(BM_StdUnorderedSet_Insert) SIZES;
BENCHMARK(BM_ZULHashTable_LocateHitAndMiss) SIZES;
BENCHMARK(BM_StdUnorderedSet_FindHitAndMiss) SIZES;
BENCHMARK(BM_ZULHashTableWithAssoc_InsertLocateRemove) SIZES;
BENCHMARK(BM_StdUnorderedMap_InsertFindErase) SIZES;
BENCHMARK(BM_ZULHashTable_Walk) SIZES;
BENCHMARK(BM_StdUnorderedSet_Walk) SIZES;

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace, and the program can hold no
// other main.
BENCHMARK_MAIN();
