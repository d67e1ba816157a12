// qorzulnew/qorzuldel of 24- to 256-byte cells beside glibc malloc/free,
// mimalloc and jemalloc, the same batches: on one thread 256 blocks freed in
// reverse order (LIFO) or 4096 freed in a shuffled order, which spreads the
// frees over many pages; on 8 threads, in a ring, batches of 256 are freed by
// the next thread (cross-thread frees). The library is
// reached as users reach it: through the shared library.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"

namespace {

constexpr int kBatch = 256;
constexpr int kShuffledBatch = 4096;

// The peers are opened privately: linking one would replace glibc's malloc
// in the whole program, and glibc is one of the peers.
struct Peer {
  void* (*alloc)(size_t) = nullptr;
  void (*release)(void*) = nullptr;
  Peer(const char* lib, const char* a, const char* f) {
    void* h = dlopen(lib, RTLD_NOW | RTLD_LOCAL);
    if (!h) return;
    alloc = reinterpret_cast<void* (*)(size_t)>(dlsym(h, a));
    release = reinterpret_cast<void (*)(void*)>(dlsym(h, f));
    if (!alloc || !release) alloc = nullptr;
  }
};
const Peer& Mimalloc() {
  static Peer p("libmimalloc.so.2", "mi_malloc", "mi_free");
  return p;
}
const Peer& Jemalloc() {
  static Peer p("libjemalloc.so.2", "malloc", "free");
  return p;
}

QORZULNewMetaBloc* ClassFor(size_t bytes) {
  static std::mutex m;
  static QORZULNewMetaBloc* classes[257] = {};
  std::lock_guard<std::mutex> g(m);
  if (!classes[bytes]) classes[bytes] = qorzulinit(bytes, 8, 5, "Bench", qorzulPoolTEMP);
  return classes[bytes];
}

// The allocators under one shape: a size fixed per benchmark.
struct Qor {
  QORZULNewMetaBloc* cls;
  size_t bytes;
  explicit Qor(size_t b) : cls(ClassFor(b)), bytes(b) {}
  void* New() const { return qorzulnew(cls, bytes); }
  void Del(void* p) const { qorzuldel(cls, p); }
};
struct Malloc {
  size_t bytes;
  explicit Malloc(size_t b) : bytes(b) {}
  void* New() const { return std::malloc(bytes); }
  void Del(void* p) const { std::free(p); }
};
struct Dl {
  const Peer& peer;
  size_t bytes;
  Dl(const Peer& p, size_t b) : peer(p), bytes(b) {}
  void* New() const { return peer.alloc(bytes); }
  void Del(void* p) const { peer.release(p); }
};

// Every thread keeps one block of another size alive, as a process always
// has some: otherwise every batch would give a whole chunk back.
template <class A>
struct Resident {
  A a;
  void* p;
  explicit Resident(A a) : a(a), p(a.New()) {}
  ~Resident() { a.Del(p); }
};

template <class A>
void OneThread(benchmark::State& state, const A& a, bool shuffled) {
  Resident<A> keep{a};
  const int n = shuffled ? kShuffledBatch : kBatch;
  std::vector<void*> cells(n);
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::reverse(order.begin(), order.end());
  if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) cells[i] = a.New();
    benchmark::DoNotOptimize(cells.data());
    for (int i : order) a.Del(cells[i]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// A ring of mailboxes: each thread offers its batch to the next thread and
// frees the batch the previous one left it. Nobody waits: a batch the next
// thread has not taken its last one yet is freed by its own thread.
struct Ring {
  static constexpr int kMax = 64;
  struct alignas(64) Box {
    std::atomic<void**> batch{nullptr};
  };
  Box boxes[kMax];
  // Each thread's batches, three in turn: when a thread sends one, the next
  // thread may still be freeing the one sent before; the last one may still
  // be freed after its sender left the loop.
  void* batches[kMax][3][kBatch];
};
Ring& TheRing() {
  static Ring r;
  return r;
}

template <class A>
void FreeBatch(const A& a, void** cells) {
  for (int i = kBatch; i-- > 0;) a.Del(cells[i]);
}

template <class A>
void CrossThreads(benchmark::State& state, const A& a) {
  Resident<A> keep{a};
  const int n = state.threads(), me = state.thread_index();
  Ring& ring = TheRing();
  std::atomic<void**>& out = ring.boxes[(me + 1) % n].batch;
  std::atomic<void**>& in = ring.boxes[me].batch;
  int cur = 0;
  for (auto _ : state) {
    void** mine = ring.batches[me][cur];
    for (int i = 0; i < kBatch; ++i) mine[i] = a.New();
    void** empty = nullptr;
    if (out.compare_exchange_strong(empty, mine, std::memory_order_release, std::memory_order_relaxed))
      cur = (cur + 1) % 3;
    else
      FreeBatch(a, mine);
    if (void** got = in.exchange(nullptr, std::memory_order_acquire)) FreeBatch(a, got);
  }
  // Only this thread sends into `out`: what is still there is its own.
  if (void** own = out.exchange(nullptr, std::memory_order_acquire)) FreeBatch(a, own);
  if (void** got = in.exchange(nullptr, std::memory_order_acquire)) FreeBatch(a, got);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

template <class Make>
void Run(benchmark::State& state, Make make, int pattern) {
  const size_t bytes = (size_t)state.range(0);
  const auto a = make(bytes);
  if (pattern == 2) CrossThreads(state, a);
  else OneThread(state, a, pattern == 1);
}

bool Missing(benchmark::State& state, const Peer& p, const char* lib) {
  if (p.alloc) return false;
  state.SkipWithError(lib);
  return true;
}

// Pattern: 0 LIFO, 1 shuffled, 2 cross-thread (8 threads).
void BM_qorzulnew(benchmark::State& s, int pattern) {
  Run(s, [](size_t b) { return Qor(b); }, pattern);
}
void BM_malloc(benchmark::State& s, int pattern) {
  Run(s, [](size_t b) { return Malloc(b); }, pattern);
}
void BM_mimalloc(benchmark::State& s, int pattern) {
  if (!Missing(s, Mimalloc(), "libmimalloc.so.2 not found")) Run(s, [](size_t b) { return Dl(Mimalloc(), b); }, pattern);
}
// jemalloc asks for static TLS (initial-exec, 2.6 KB), more than glibc keeps
// for a library opened late: it loads only with
// GLIBC_TUNABLES=glibc.rtld.optional_static_tls=65536.
void BM_jemalloc(benchmark::State& s, int pattern) {
  if (!Missing(s, Jemalloc(), "libjemalloc.so.2 not loadable (GLIBC_TUNABLES=glibc.rtld.optional_static_tls=65536)"))
    Run(s, [](size_t b) { return Dl(Jemalloc(), b); }, pattern);
}

#define QOR_SIZES ->Arg(24)->Arg(64)->Arg(128)->Arg(256)->UseRealTime()
#define QOR_PATTERNS(fn)                                              \
  BENCHMARK_CAPTURE(fn, lifo, 0) QOR_SIZES->Threads(1);               \
  BENCHMARK_CAPTURE(fn, shuffled, 1) QOR_SIZES->Threads(1);           \
  BENCHMARK_CAPTURE(fn, cross_thread, 2) QOR_SIZES->Threads(8);
QOR_PATTERNS(BM_qorzulnew)
QOR_PATTERNS(BM_malloc)
QOR_PATTERNS(BM_mimalloc)
QOR_PATTERNS(BM_jemalloc)

}  // namespace
