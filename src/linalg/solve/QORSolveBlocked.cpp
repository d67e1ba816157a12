#include "linalg/solve/QORSolveBlocked.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathPoolThread.h"
#include "linalg/kernels/QORAvxProbe.h"
#include "linalg/kernels/QORSolveTile.h"
#include "linalg/solve/QORLinearSetup.h"

namespace qor::linalg {
namespace {

constexpr int64_t kDefaultMinOrder = 128;
constexpr int64_t kDefaultPanel = 128;
constexpr int64_t kColumnChunk = 192;  // factors of one chunk (192 KB at depth 128) stay in the second-level cache
constexpr int64_t kRowBlockTiles = 16;  // 128 rows of multipliers reused by every tile column
constexpr int64_t kMinPooledColumns = 64;

std::atomic<int64_t> g_minOrder{kDefaultMinOrder};
std::atomic<int64_t> g_panel{kDefaultPanel};
std::atomic<bool> g_avx512{true};

// One panel's steps k0 .. k0 + s - 1, applied to the columns on its right
// (colStart .. n - 1) and to the right-hand sides, seen as one run of
// columns: first the columns of A, then those of B.
struct PanelWork {
  double* A;
  double* B;
  int64_t ld, n, k0, s;
  const int64_t* piv;
  const double* inv;
  const double* Lb;     // the panel's columns, rows k0 .. n-1, later exchanges applied
  int64_t ldl;
  const double* Lpack;  // rows k0 + s .. in tiles of 8 rows: tile t holds L[8q + i] at Lpack + t * 8 * s
  const double* Lband;  // the panel's rows in tiles of 8, tile b holding the 8b steps above it at 32 b^2
  int64_t colStart, aCols;
  bool avx;
  bool avx512;    // rows below the panel two tiles at a time
  double* fpack;      // factors of a column chunk: fpackRoom doubles per pool thread index
  int64_t fpackRoom;
};

// One tile row of C against one tile column of factors, `depth` steps.
inline void TileUpdate(const PanelWork& P, const double* L, const double* F, double* C, int64_t depth, int64_t cols) {
  if (P.avx)
    SolveTileAvx_8x6(L, F, C, P.ld, depth, cols);
  else
    SolveTileC_8x6(L, F, C, P.ld, depth, cols);
}

// Columns [begin, end) of one matrix (all at stride ld), numbered from
// `first`, on the thread of pool index `thread`.
void ApplyColumns(const PanelWork& P, double* first, int64_t begin, int64_t end, int64_t thread) {
  const int64_t s = P.s, k0 = P.k0, pe = k0 + s, ld = P.ld, m2 = P.n - pe;
  const int64_t tiles = m2 / kSolveTileRows, bandTiles = s / kSolveTileRows;
  double* const fpack = P.fpack + thread * P.fpackRoom;
  for (int64_t jc = begin; jc < end; jc += kColumnChunk) {
    const int64_t je = std::min(end, jc + kColumnChunk);
    const int64_t width = je - jc, tileCols = (width + kSolveTileCols - 1) / kSolveTileCols;
    // Column v's factors, at stride kSolveTileCols.
    auto factors = [&](int64_t v) {
      const int64_t w = v - jc;
      return fpack + (w / kSolveTileCols) * kSolveTileCols * s + w % kSolveTileCols;
    };
    // The exchanges are moves: the rows go to their final places first.
    for (int64_t v = jc; v < je; ++v) {
      double* c = first + v * ld;
      for (int64_t q = 0; q < s; ++q) {
        const int64_t k = k0 + q, p = P.piv[q];
        if (p != k) std::swap(c[k], c[p]);
      }
    }
    for (int64_t jt = 0; jt < tileCols; ++jt)
      for (int64_t j = width - jt * kSolveTileCols; j < kSolveTileCols; ++j)
        for (int64_t q = 0; q < s; ++q) fpack[size_t(jt * kSolveTileCols * s + q * kSolveTileCols + j)] = 0.0;
    // The panel's own rows, eight at a time: the updates of the steps above
    // the block as tiles, then the block's steps in order, each row scaled
    // once its earlier updates are in, as in the step-by-step road.
    for (int64_t b = 0; b * kSolveTileRows < s; ++b) {
      const int64_t q0 = b * kSolveTileRows, q1 = std::min(s, q0 + kSolveTileRows);
      if (q0 > 0 && b < bandTiles) {
        for (int64_t jt = 0; jt < tileCols; ++jt)
          TileUpdate(P, P.Lband + q0 * q0 / 2, fpack + jt * kSolveTileCols * s,
                     first + (jc + jt * kSolveTileCols) * ld + k0 + q0, q0,
                     std::min(kSolveTileCols, width - jt * kSolveTileCols));
      } else if (q0 > 0) {
        for (int64_t v = jc; v < je; ++v) {
          double* c = first + v * ld;
          const double* F = factors(v);
          for (int64_t i = k0 + q0; i < k0 + q1; ++i) {
            double x = c[i];
            for (int64_t q = 0; q < q0; ++q) x = x + F[q * kSolveTileCols] * P.Lb[q * P.ldl + (i - k0)];
            c[i] = x;
          }
        }
      }
      for (int64_t v = jc; v < je; ++v) {
        double* c = first + v * ld;
        double* F = factors(v);
        for (int64_t q = q0; q < q1; ++q) {
          const int64_t k = k0 + q;
          c[k] = c[k] * P.inv[q];
          const double f = 0.0 - c[k];
          F[q * kSolveTileCols] = f;
          const double* l = P.Lb + q * P.ldl;
          for (int64_t i = k + 1; i < k0 + q1; ++i) c[i] = c[i] + f * l[i - k0];
        }
      }
    }
    // Rows below the panel: every tile of multipliers against every tile
    // column, in blocks of rows reused from the second-level cache.
    for (int64_t t0 = 0; t0 < tiles; t0 += kRowBlockTiles) {
      const int64_t t1 = std::min(tiles, t0 + kRowBlockTiles);
      for (int64_t jt = 0; jt < tileCols; ++jt) {
        const double* F = fpack + jt * kSolveTileCols * s;
        const int64_t cols = std::min(kSolveTileCols, width - jt * kSolveTileCols);
        double* C = first + (jc + jt * kSolveTileCols) * ld + pe;
        int64_t t = t0;
        if (P.avx512)
          for (; t + 2 <= t1; t += 2)
            SolveTileAvx512_16x6(P.Lpack + t * kSolveTileRows * s, P.Lpack + (t + 1) * kSolveTileRows * s, F,
                                 C + t * kSolveTileRows, ld, s, cols);
        for (; t < t1; ++t) TileUpdate(P, P.Lpack + t * kSolveTileRows * s, F, C + t * kSolveTileRows, s, cols);
      }
    }
    // The last rows, fewer than a tile.
    for (int64_t v = jc; v < je; ++v) {
      double* c = first + v * ld;
      const double* F = factors(v);
      for (int64_t i = pe + tiles * kSolveTileRows; i < P.n; ++i) {
        double x = c[i];
        for (int64_t q = 0; q < s; ++q) x = x + F[q * kSolveTileCols] * P.Lb[q * P.ldl + (i - k0)];
        c[i] = x;
      }
    }
  }
}

void ApplyRange(const PanelWork& P, int64_t begin, int64_t end, int64_t thread) {
  if (begin < P.aCols) ApplyColumns(P, P.A + P.colStart * P.ld, begin, std::min(end, P.aCols), thread);
  if (end > P.aCols) ApplyColumns(P, P.B, std::max(begin, P.aCols) - P.aCols, end - P.aCols, thread);
}

void PanelRange(void* object, int64_t thread, int64_t begin, int64_t end) {
  ApplyRange(*static_cast<const PanelWork*>(object), begin, end, thread);
}

struct LookAhead;
void LookAheadRange(void* object, int64_t thread, int64_t begin, int64_t end);
void SetLookAheadItems(LookAhead& la, int64_t cols, int64_t items);
void FactorNext(LookAhead& la, int64_t thread);

// Applies steps k0 .. k0 + s - 1 to the columns colStart .. colEnd - 1 of A,
// then to the nrhs columns of B. With la, the next panel is factorised too,
// on one thread while the others update the rest. Work that stays on this
// thread uses the factor room of pool index `thread`.
void ApplyPanel(PanelWork& P, int64_t colEnd, int64_t nrhs, int& t, bool pooled, int64_t thread,
                LookAhead* la = nullptr) {
  const int64_t s = P.s, k0 = P.k0, rows = P.n - k0;
  if (s == 0) {
    if (la != nullptr) FactorNext(*la, thread);
    return;
  }
  // The multipliers, with the exchanges of later steps applied to the
  // columns of earlier ones so that they follow the rows they scale.
  double* Lb = const_cast<double*>(P.Lb);
  for (int64_t q = 0; q < s; ++q) std::memcpy(Lb + q * P.ldl, P.A + k0 + (k0 + q) * P.ld, size_t(rows) * sizeof(double));
  for (int64_t q = 1; q < s; ++q) {
    const int64_t k = k0 + q, p = P.piv[q];
    if (p == k) continue;
    for (int64_t c = 0; c < q; ++c) std::swap(Lb[c * P.ldl + (k - k0)], Lb[c * P.ldl + (p - k0)]);
  }
  const int64_t pe = k0 + s, tiles = (P.n - pe) / kSolveTileRows;
  double* Lpack = const_cast<double*>(P.Lpack);
  for (int64_t tt = 0; tt < tiles; ++tt)
    for (int64_t q = 0; q < s; ++q)
      for (int64_t i = 0; i < kSolveTileRows; ++i)
        Lpack[tt * kSolveTileRows * s + q * kSolveTileRows + i] = Lb[q * P.ldl + (pe - k0) + tt * kSolveTileRows + i];

  double* Lband = const_cast<double*>(P.Lband);
  for (int64_t b = 1; (b + 1) * kSolveTileRows <= s; ++b)
    for (int64_t q = 0; q < b * kSolveTileRows; ++q)
      for (int64_t i = 0; i < kSolveTileRows; ++i)
        Lband[b * b * kSolveTileRows * kSolveTileRows / 2 + q * kSolveTileRows + i] = Lb[q * P.ldl + b * kSolveTileRows + i];

  P.aCols = colEnd - P.colStart;
  const int64_t cols = P.aCols + nrhs;
  if (cols <= 0) {
    if (la != nullptr) FactorNext(*la, thread);
    return;
  }
  if (pooled && cols >= kMinPooledColumns) {
    for (int lower = LowerThreadExponent(t, int(cols)); lower != t; lower = LowerThreadExponent(t, int(cols)))
      t = lower;
    if (t >= 1) {
      QORMathPoolThread* pool = QORLinearContext->pool;
      pool->SetLogThreads(t);
      if (la != nullptr) {
        SetLookAheadItems(*la, cols, int64_t(1) << t);
        pool->SetStobAlgo(la, &LookAheadRange);
        pool->OwordDispatcher(int64_t(1) << t);
      } else {
        pool->SetStobAlgo(&P, &PanelRange);
        pool->QwordDispatcher(cols);
      }
      return;
    }
  }
  ApplyRange(P, 0, cols, thread);
  if (la != nullptr) FactorNext(*la, thread);
}

}  // namespace

bool UseBlockedRoad(int64_t n) {
  const int64_t m = g_minOrder.load(std::memory_order_relaxed);
  return m > 0 && n >= m;
}

void SetBlockedTiles(bool avx512) { g_avx512.store(avx512, std::memory_order_relaxed); }

void SetBlockedRoad(int64_t minOrder, int64_t panel) {
  g_minOrder.store(minOrder, std::memory_order_relaxed);
  g_panel.store(panel > 0 ? panel : kDefaultPanel, std::memory_order_relaxed);
}

namespace {

constexpr int64_t kPanelLeaf = 16;

// A panel factorised by halves: the left half, its steps applied to the
// right half as tiles, then the right half; a leaf of a few columns goes
// step by step. Pivots and reciprocals are kept per step of the panel.
struct Factoriser {
  SolvePivotScan pivot;
  double* A;
  int64_t ld, n;
  double eps;
  PanelWork& P;
  int64_t* piv;
  double* inv;
  int64_t base;          // the panel's first step
  int64_t failStep = 0;  // the step that failed
  int64_t thread = 0;    // pool index of the thread that factorises

  // Steps k0 .. k0 + w - 1 on columns k0 .. k0 + w - 1: -1, or the failing
  // row with every column of the range at the road's state.
  int64_t Factor(int64_t k0, int64_t w) {
    if (w <= kPanelLeaf) return Leaf(k0, w);
    const int64_t h = w / 2;
    int64_t failed = Factor(k0, h);
    const int64_t done = failed >= 0 ? failStep : k0 + h;
    PanelAt(k0, done - k0, k0 + h);
    int t = 0;
    ApplyPanel(P, k0 + w, 0, t, false, thread);
    if (failed >= 0) return failed;
    return Factor(k0 + h, w - h);
  }

  void PanelAt(int64_t k0, int64_t s, int64_t colStart) {
    P.k0 = k0, P.s = s, P.colStart = colStart;
    P.piv = piv + (k0 - base), P.inv = inv + (k0 - base);
  }

  int64_t Leaf(int64_t k0, int64_t w) {
    const int64_t pe = k0 + w;
    for (int64_t k = k0; k < pe; ++k) {
      double* col = A + k + k * ld;
      double best = 0;
      const int64_t p = k + pivot(col, n - k, best);
      if (!(best > eps)) {
        failStep = k;
        return p;
      }
      const double q = 1.0 / A[p + k * ld];
      piv[k - base] = p, inv[k - base] = q;
      ExchangeAndScale(A + k * ld, ld, pe - k, k, p, q);
      const int64_t r = n - k - 1;
      if (r > 0 && pe - 1 - k > 0) QORLinearCombineThread(0, 0, pe - 1 - k, col, r, ld);
    }
    return -1;
  }
};

// After a panel that passed, the next panel's columns (the first `zone` of
// the panel's columns) get its steps and are factorised by one item, while
// the other items apply the steps to the rest. Who does which column does not
// change its operations, and the next panel is factorised, as before, once
// its columns hold every earlier step.
struct LookAhead {
  PanelWork* P;
  Factoriser* next;  // the next panel's, with its own buffers
  int64_t zone;
  int64_t cols = 0;  // all the panel's columns (A's, then B's)
  int64_t items = 1;
  int64_t failed = -1;  // the next panel's result
};

void SetLookAheadItems(LookAhead& la, int64_t cols, int64_t items) { la.cols = cols, la.items = items; }

void FactorNext(LookAhead& la, int64_t thread) {
  la.next->thread = thread;
  la.failed = la.next->Factor(la.next->base, la.zone);
  la.next->thread = 0;
}

// The last item: the next panel; the others: equal runs of the rest.
void LookAheadRange(void* object, int64_t thread, int64_t begin, int64_t end) {
  LookAhead& la = *static_cast<LookAhead*>(object);
  for (int64_t item = begin; item < end; ++item) {
    if (item == la.items - 1) {
      ApplyRange(*la.P, 0, la.zone, thread);
      FactorNext(la, thread);
      continue;
    }
    const int64_t workers = la.items - 1, rest = la.cols - la.zone;
    const int64_t per = (rest + workers - 1) / workers;
    const int64_t b = la.zone + item * per, e = std::min(la.cols, b + per);
    if (b < e) ApplyRange(*la.P, b, e, thread);
  }
}

}  // namespace

int64_t EliminateBlocked(SolvePivotScan pivot, double* A, double* B, double eps, int64_t n, int64_t nrhs,
                         int64_t ld, int t, bool pooled) {
  if (n <= 0) return -1;
  if (nrhs < 0) nrhs = 0;
  const int64_t nb = std::min(n, g_panel.load(std::memory_order_relaxed));
  const int64_t ldl = n;
  // Two sets of panel buffers: the pool applies one panel's while the next
  // panel is factorised into the other.
  std::unique_ptr<double[]> lb[2], lpack[2], lband[2], inv[2];
  std::unique_ptr<int64_t[]> piv[2];
  for (int b = 0; b < (pooled ? 2 : 1); ++b) {
    lb[b].reset(new (std::nothrow) double[size_t(ldl * nb)]);
    lpack[b].reset(new (std::nothrow) double[size_t(n * nb + 8)]);
    lband[b].reset(new (std::nothrow) double[size_t(nb * nb / 2 + 64)]);
    piv[b].reset(new (std::nothrow) int64_t[size_t(nb)]);
    inv[b].reset(new (std::nothrow) double[size_t(nb)]);
    if (!lb[b] || !lpack[b] || !lband[b] || !piv[b] || !inv[b]) return -2;
  }
  // Every thread index of a dispatch has its factor room, made here: pool
  // work has no way to report a failed allocation.
  const int64_t rooms = pooled ? QORMathPoolThread::_MaxThreads : 1, room = nb * kColumnChunk;
  std::unique_ptr<double[]> fpack(new (std::nothrow) double[size_t(rooms * room)]);
  if (!fpack) return -2;
  const bool avx512 = HasAvx512() && g_avx512.load(std::memory_order_relaxed);
  const auto panel = [&](int b) {
    return PanelWork{A, B, ld, n, 0, 0, piv[b].get(), inv[b].get(), lb[b].get(), ldl, lpack[b].get(),
                     lband[b].get(), 0, 0, HasAvx256(), avx512, fpack.get(), room};
  };
  PanelWork panels[2] = {panel(0), panel(1)};
  const auto factoriser = [&](int b) {
    return Factoriser{pivot, A, ld, n, eps, panels[b], piv[b].get(), inv[b].get(), 0};
  };
  Factoriser factorisers[2] = {factoriser(0), factoriser(1)};
  int cur = 0;
  bool factored = false;  // the current panel was factorised ahead
  int64_t aheadResult = -1;
  for (int64_t k0 = 0; k0 < n; k0 += nb) {
    const int64_t pe = std::min(n, k0 + nb);
    Factoriser& f = factorisers[cur];
    PanelWork& P = panels[cur];
    if (!factored) f.base = k0;
    const int64_t failed = factored ? aheadResult : f.Factor(k0, pe - k0);
    // The columns on the right and B get the steps that passed.
    const int64_t done = failed >= 0 ? f.failStep : pe;
    P.k0 = k0, P.s = done - k0, P.colStart = pe, P.piv = piv[cur].get(), P.inv = inv[cur].get();
    const int64_t zone = std::min(nb, n - pe);
    if (failed < 0 && pooled && zone > 0) {
      Factoriser& g = factorisers[cur ^ 1];
      g.base = pe;
      LookAhead la{&P, &g, zone};
      ApplyPanel(P, n, nrhs, t, pooled, 0, &la);
      factored = true, aheadResult = la.failed;
    } else {
      ApplyPanel(P, n, nrhs, t, pooled, 0);
      factored = false;
    }
    if (failed >= 0) return failed;
    if (factored) cur ^= 1;  // the next panel sits in the other set
  }
  return -1;
}

}  // namespace qor::linalg
