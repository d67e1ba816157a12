/*
 * Runs complex arithmetic in double and float through a table of operations and a few single
 * cases. Each table row is computed by both the binary and the compound operator, which must agree
 * exactly.
 */
#include <gtest/gtest.h>

#include "QORMathematics/QORMathComplex.h"

namespace {

TEST(MathComplex, ArithmeticTable) {
  struct Case {
    double a, b, c, d;  // z = a + ib, w = c + id
    char op;
    double re, im;
  };
  // (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i, and the second row divides that back. The
  // last row fixes division by zero as 0 rather than an infinity or NaN.
  const Case cases[] = {
      {1, 2, 3, 4, '*', -5, 10}, {-5, 10, 3, 4, '/', 1, 2}, {1, 2, 3, 4, '+', 4, 6},
      {1, 2, 3, 4, '-', -2, -2}, {7, -3, 0, 0, '/', 0, 0},
  };
  for (const Case& k : cases) {
    const QORMathComplex z(k.a, k.b), w(k.c, k.d);
    QORMathComplex r, s = z;
    switch (k.op) {
      case '*': r = z * w, s *= w; break;
      case '/': r = z / w, s /= w; break;
      case '+': r = z + w, s += w; break;
      default: r = z - w, s -= w; break;
    }
    EXPECT_NEAR(r.GetReal(), k.re, 1e-15) << k.op;
    EXPECT_NEAR(r.GetImag(), k.im, 1e-15) << k.op;
    EXPECT_EQ(s.GetReal(), r.GetReal());
    EXPECT_EQ(s.GetImag(), r.GetImag());
  }
}

TEST(MathComplex, InverseModulusNormalize) {
  QORMathComplex z(3, 4);
  EXPECT_EQ(z.SquareModulus(), 25.0);
  EXPECT_EQ(z.Modulus(), 5.0);
  z.Normalize();
  EXPECT_DOUBLE_EQ(z.GetReal(), 0.6);
  QORMathComplex zero;
  // Zero has neither inverse nor argument; its real part stays 0 through both calls.
  zero.Inverse();
  zero.Normalize();
  EXPECT_EQ(zero.GetReal(), 0.0);
  QORMathComplex c(2.0);
  EXPECT_EQ(c.GetImag(), 0.0);
  c.SetImag(3.0);
  c.Conjugate();
  EXPECT_EQ(c.GetImag(), -3.0);
  const double arr[2] = {1.5, -2.5};
  EXPECT_EQ(QORMathComplex(arr).GetImag(), -2.5);

  QORMathComplexf f(1.0f, 2.0f), g(3.0f, 4.0f);
  const QORMathComplexf p = f * g;
  EXPECT_EQ(p.GetReal(), -5.0f);
  EXPECT_EQ(p.GetImag(), 10.0f);
  // The float type follows the same rule for a zero divisor.
  EXPECT_EQ((f / QORMathComplexf()).GetReal(), 0.0f);
  QORMathComplexf h(3.0f, 4.0f);
  EXPECT_EQ(h.Modulus(), 5.0f);
  h.Normalize();
  EXPECT_FLOAT_EQ(h.GetImag(), 0.8f);
}

}  // namespace
