// The tuning tables of the matrix product, built at compile time.
#include "linalg/gemm/QORMatrixEngine.h"

namespace {

// Slot for a block of A untransposed: a rows class (0..10), b columns (0..10),
// c depth (0..7). Slot 1 for deep blocks of 4 columns or more, 3 for shallow
// tall ones, 4 for 1 to 7 rows with depth 8 or more, 6 for the small rest.
constexpr signed char SlotN(int a, int b, int c) {
  if (c == 7 && b == 10) return a <= 2 ? 4 : 1;
  if (c == 2 && b == 5) return a == 10 ? 4 : 1;
  if (c == 0) {
    if (b >= 2) return a <= 1 ? 1 : (a <= 3 ? 6 : 3);
    return a <= 3 ? 6 : 3;
  }
  if (c == 1) return a >= 4 ? 3 : (b <= 1 ? 6 : 1);
  if (a <= 2 && c >= 3) return 4;
  if (b <= 1) return a >= 7 ? 3 : 6;
  return 1;
}

// A transposed: slot 8 for shallow blocks, single columns and single rows of
// few columns, 7 for 2 to 7 columns, 4 for few rows of depth 32 or more, else 1.
constexpr signed char SlotT(int a, int b, int c) {
  if (c == 7 && b == 10) return a == 0 ? 8 : (a <= 2 ? 4 : 1);
  if (c == 0 && b == 10) return a <= 1 ? 1 : 8;
  if (c <= 2 || b == 0) return 8;
  if (a == 0 && b <= 3) return 8;
  if (b <= 2) return 7;
  if (a <= 2 && c >= 5) return 4;
  if (a <= 1) return 8;
  return 1;
}

// Below 2^kWorth multiply-adds per thread (by the floor logs of the shape) a
// split costs more than it gains: section s then holds -d, which runs the
// product on 2^(s-d) threads, one thread at s = d. The entry d sections lower
// is always a slot, so a block's lookup never follows two negative entries.
constexpr int kWorth = 15;

constexpr signed char Entry(bool transposed, int s, int a, int b, int c) {
  if (a > 10 || b > 10) return 1;
  const signed char slot = transposed ? SlotT(a, b, c) : SlotN(a, b, c);
  int threads = a + b + c - kWorth;
  if (threads < 0) threads = 0;
  return threads >= s ? slot : static_cast<signed char>(threads - s);
}

constexpr QORMatrixAlgoTable Build(bool transposed) {
  QORMatrixAlgoTable t{};
  for (int s = 0; s < 4; ++s)
    for (int c = 0; c < 8; ++c)
      for (int b = 0; b < 16; ++b)
        for (int a = 0; a < 16; ++a) t.entry[s * 2048 + a + 16 * b + 256 * c] = Entry(transposed, s, a, b, c);
  return t;
}

}  // namespace

extern "C" {
constinit QORMatrixAlgoTable QORMatrixAlgoTableN = Build(false);
constinit QORMatrixAlgoTable QORMatrixAlgoTableT = Build(true);
}
