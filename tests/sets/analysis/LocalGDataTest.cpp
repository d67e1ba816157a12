/*
 * Exercises the local data records of a curve and a surface, in which a data order acts as a bit
 * mask over the stored quantities. A setter whose bit is missing drops its value, and a getter
 * whose bit is missing leaves the output untouched. Narrowing the mask hides a value without
 * erasing it, while Reset erases it, so the tests switch the mask back to 15 to tell the two
 * apart.
 */
#include <gtest/gtest.h>

#include "QORMathematics/QORMathCurveGData.h"
#include "QORMathematics/QORMathSurfaceGData.h"

namespace {

using V = QORMathVector;

bool Same(const V& a, const V& b) { return a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetZ() == b.GetZ(); }

TEST(CurveGData, DataOrderGatesEverySetterAndGetter) {
  QORMathCurveGData c(1);
  V d(1, 2, 3), out(9, 9, 9);
  c.SetFirstDeriv(d);
  c.GetFirstDeriv(out);
  EXPECT_TRUE(Same(out, V(9, 9, 9)));
  c.SetTangentOrientation(-1);
  EXPECT_EQ(c.GetTangentOrientation(), 0);
  c.SetDataOrder(15);
  c.GetFirstDeriv(out);
  EXPECT_TRUE(Same(out, V()));  // never stored
  c.SetTangentOrientation(-1);
  EXPECT_EQ(c.GetTangentOrientation(), -1);
  int order = 7;
  // Derivative order 0 is refused even with the full mask: the getter returns 0 and order keeps
  // its preset 7.
  c.SetOrderPDeriv(d, 0);
  EXPECT_EQ(c.GetOrderPDeriv(out, order), 0);
  EXPECT_EQ(order, 7);
  c.SetOrderPDeriv(d, 2);
  c.SetOrderQDeriv(d, 3);
  EXPECT_EQ(c.GetOrderPDeriv(out, order), 1);
  EXPECT_EQ(order, 2);
  c.SetDataOrder(3);
  EXPECT_EQ(c.GetOrderQDeriv(out, order), 0);  // stored, but bit 4 is gone
  // The copy takes the hidden derivative along, so widening its mask to 15 gives back order 3.
  QORMathCurveGData copy(c);
  copy.SetDataOrder(15);
  EXPECT_EQ(copy.GetOrderQDeriv(out, order), 1);
  EXPECT_EQ(order, 3);
  copy.Reset();
  EXPECT_EQ(copy.GetDataOrder(), 0);
  copy.SetDataOrder(15);
  EXPECT_EQ(copy.GetOrderPDeriv(out, order), 0);
}

TEST(SurfaceGData, OwnsDistinctNormalsAndEdgeTangents) {
  QORMathSurfaceGData s(15);
  V n1(0, 0, 1), n2(0, 1, 0), t(1, 0, 0), out;
  s.SetNormal(n1);
  s.SetNormal(n2);
  EXPECT_EQ(s.GetNormal(out), 1);
  EXPECT_TRUE(Same(out, n2));
  s.SetEdgeTangent(t);
  // Giving the copy a new normal must not reach s, which would happen if both held the same
  // vector.
  QORMathSurfaceGData copy(s);
  V other(5, 5, 5);
  copy.SetNormal(other);
  EXPECT_EQ(s.GetNormal(out), 1);
  EXPECT_TRUE(Same(out, n2));
  QORMathSurfaceGData assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetNormal(out), 1);
  EXPECT_TRUE(Same(out, other));
  // Assignment from itself keeps the vectors it owns.
  QORMathSurfaceGData& alias = assigned;
  assigned = alias;
  EXPECT_EQ(assigned.GetNormal(out), 1);
  EXPECT_TRUE(Same(out, other));
  EXPECT_EQ(assigned.GetEdgeTangent(out), 1);
  EXPECT_TRUE(Same(out, t));

  s.SetDataOrder(1);
  EXPECT_EQ(s.GetNormal(out), 0);
  EXPECT_EQ(s.GetEdgeTangent(out), 0);
  s.Reset();
  s.SetDataOrder(15);
  EXPECT_EQ(s.GetNormal(out), 0);
  EXPECT_EQ(s.GetEdgeTangent(out), 0);

  QORMathSurfaceGData g(2);
  V su(1, 0, 0), sv(0, 1, 0), a, b;
  int orientation = 0;
  g.SetFirstDerivs(su, sv, -1);
  g.SetSecDerivs(su, su, su);  // ignored: no bit 4
  g.GetFirstDerivs(a, b, &orientation);
  EXPECT_TRUE(Same(a, su) && Same(b, sv));
  EXPECT_EQ(orientation, -1);
  // The preset 7s show that the refused read writes nothing.
  V x(7, 7, 7), y = x, z = x;
  g.GetSecDerivs(x, y, z);
  EXPECT_TRUE(Same(x, V(7, 7, 7)));
  QORMathSurfaceGData* heap = new QORMathSurfaceGData(g);
  heap->SetNormal(su);
  delete heap;
}

}  // namespace
