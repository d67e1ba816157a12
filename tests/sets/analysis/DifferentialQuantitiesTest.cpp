/*
 * Checks curvature, torsion, normals and principal directions against shapes with known
 * closed-form answers, such as circles, a helix, a parabola, a sphere and a torus. The functions
 * see only derivative vectors at one point, so each test works these out by hand or takes them
 * from a small shape helper. Failures show in two ways: forms with output arguments return a
 * status, while value-returning forms raise an input error whose id is compared. Outputs are often
 * preset to an odd value, to show whether a failing call wrote to them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "QORMathematics/QORMathDifferentialQuantities.h"
#include "QORMathematics/QORMathInputError.h"

namespace {

using V = QORMathVector;
constexpr double kEps = 1e-12;

void ExpectVector(const V& v, double x, double y, double z, double tol = kEps) {
  EXPECT_NEAR(v.GetX(), x, tol);
  EXPECT_NEAR(v.GetY(), y, tol);
  EXPECT_NEAR(v.GetZ(), z, tol);
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Returns 0 when
// f raises nothing; an exception of another type passes through and fails the test.
uint32_t RaisedCode(void (*f)()) {
  try {
    f();
  } catch (const QORMathInputError::ThrowSmartPtr& e) {
    return e->GetId();
  }
  return 0;
}

TEST(DifferentialCurves, CircleAndHelixClosedForms) {
  for (double R : {0.5, 1.0, 7.0}) {
    double k = 0;
    // The derivatives of (R cos t, R sin t) at t = 0. The cross product has length R^2 and the
    // first derivative length R, so the curvature is R^2 / R^3 = 1 / R.
    EXPECT_EQ(Curvature(V(0, R, 0), V(-R, 0, 0), k), S_OK);
    EXPECT_NEAR(k, 1 / R, kEps);
    EXPECT_EQ(Curvature(QORMathVector2D(0, R), QORMathVector2D(-R, 0), k), S_OK);
    EXPECT_NEAR(k, 1 / R, kEps);  // counter-clockwise: positive
    // Reversing the first derivative runs the circle clockwise. The planar cross product is then 0
    // * 0 - (-R)(-R) = -R^2, hence the negative sign; the 3D form has no such sign.
    EXPECT_NEAR(Curvature(QORMathVector2D(0, -R), QORMathVector2D(-R, 0)), -1 / R, kEps);
  }
  // Helix (a cos t, a sin t, b t) at t = 0.
  const double a = 2, b = 0.5, c2 = a * a + b * b;
  // With a = 2 and b = 0.5, c2 is 4.25, so the curvature is about 0.471 and the torsion about
  // 0.118.
  const V d1(0, a, b), d2(-a, 0, 0), d3(0, -a, 0);
  EXPECT_NEAR(Curvature(d1, d2), a / c2, kEps);
  EXPECT_NEAR(Torsion(d1, d2, d3), b / c2, kEps);
  const V bin = Binormal(d1, d2);
  // The cross product of d1 and d2 is (0, -ab, a^2); dividing by its length a * sqrt(c2) leaves
  // these components.
  ExpectVector(bin, 0, -b / std::sqrt(c2), a / std::sqrt(c2));
  ExpectVector(MainNormal(d1, d2), -1, 0, 0);
  V d1c = d1, d2c = d2, d3c = d3, T, N;
  EXPECT_EQ(ComputeFrenetBasis(d1c, d2c, 1.0, T, N), 1);
  ExpectVector(T, 0, a / std::sqrt(c2), b / std::sqrt(c2));
  ExpectVector(N, -1, 0, 0);
  double dk = 9;
  EXPECT_EQ(CurveCurvatureFirstDeriv(d1c, d2c, d3c, a / c2, 1.0, dk), 1);
  EXPECT_NEAR(dk, 0, kEps);  // constant curvature
}

// Parabola (t, t^2/2): curvature (1 + t^2)^-3/2 and dk/ds = -3t / (1 + t^2)^3.
TEST(DifferentialCurves, CurvatureDerivativeOfParabola) {
  for (double t : {-1.5, 0.3, 1.0, 2.0}) {
    V d1(1, t, 0), d2(0, 1, 0), d3(0, 0, 0);
    const double k = Curvature(d1, d2);
    EXPECT_NEAR(k, std::pow(1 + t * t, -1.5), kEps);
    double dk = 0;
    // Takes the curvature already computed above as input. At t = 1 it is 2^-1.5, about 0.354, and
    // the derivative is -3/8.
    EXPECT_EQ(CurveCurvatureFirstDeriv(d1, d2, d3, k, 1.0, dk), 1);
    EXPECT_NEAR(dk, -3 * t / std::pow(1 + t * t, 3), 1e-12);
  }
  V d1(1, 0, 0), d2(0, 1, 0), d3;
  double dk = 5;
  // A negative curvature is refused with 0 and dk keeps its 5. The next call passes 1e-9, which is
  // accepted and writes 0.
  EXPECT_EQ(CurveCurvatureFirstDeriv(d1, d2, d3, -1, dk, 1e-18, 0, 1e-7, 1e-3), 0);
  EXPECT_EQ(dk, 5);
  EXPECT_EQ(CurveCurvatureFirstDeriv(d1, d2, d3, 1e-9, dk, 1e-18, 0, 1e-7, 1e-3), 1);
  EXPECT_EQ(dk, 0);
}

TEST(DifferentialCurves, SingularPointCurvatureByOrders) {
  V dP(1, 0, 0), dQ(0, 2, 0);
  struct {
    int P, Q;
    double k;
  } cases[] = {{1, 2, 2}, {2, 4, 2.0 / 3}, {2, 3, 1e7}, {1, 3, 1e-7},
               // 14! does not fit 32 bits: the ratio is taken in double.
               {7, 14, 2 * 2 * 5040.0 * 5040.0 / 87178291200.0}};
  for (auto c : cases) {
    double k = -1;
    EXPECT_EQ(CurveCurvature(dP, dQ, k, c.P, c.Q, 1e-18, 1, 1e-7, 1e7), 1);
    // The tolerance is relative, because the expected values run from 1e-7 to 1e7.
    EXPECT_NEAR(k, c.k, 1e-12 * c.k) << c.P << " " << c.Q;
  }
  // A first vector of length 1e-10 counts as null: the call returns 0 and k keeps its -1.
  V tiny(1e-10, 0, 0);
  double k = -1;
  EXPECT_EQ(CurveCurvature(tiny, dQ, 1, 2, 1.0, k), 0);
  EXPECT_EQ(k, -1);
  V flat(1, 0, 0), straight(1e-8, 0, 0);
  EXPECT_EQ(CurveCurvature(flat, straight, 1, 2, 1.0, k), 1);  // null cross product: clamped up
  EXPECT_EQ(k, 1e-7);
  EXPECT_EQ(Factorial(5), 120);
  EXPECT_EQ(Factorial(0), 1);
  // The largest factorial that fits a signed 32-bit integer; 13! is already above six thousand
  // million.
  EXPECT_EQ(Factorial(12), 479001600);
}

TEST(DifferentialCurves, FailuresAndValueForms) {
  // The two forms differ on failure: Binormal overwrites its output with the null vector, while
  // MainNormal and Torsion leave theirs as it was. Callers cannot rely on one rule for all.
  V b(7, 7, 7);
  EXPECT_EQ(Binormal(V(1, 0, 0), V(2, 0, 0), b), E_FAIL);
  ExpectVector(b, 0, 0, 0);
  V n(7, 7, 7);
  EXPECT_EQ(MainNormal(V(1, 0, 0), V(2, 0, 0), n), E_FAIL);
  ExpectVector(n, 7, 7, 7);
  double t = 3;
  EXPECT_EQ(Torsion(V(1, 0, 0), V(2, 0, 0), V(0, 0, 1), t), E_FAIL);
  EXPECT_EQ(t, 3);
  // The value-returning forms have no status to give back, so parallel or null derivatives raise
  // an error, with the same id throughout.
  EXPECT_EQ(RaisedCode([] { Binormal(V(1, 0, 0), V(2, 0, 0)); }), 0x20005u);
  EXPECT_EQ(RaisedCode([] { Curvature(V(), V(1, 0, 0)); }), 0x20005u);
  EXPECT_EQ(RaisedCode([] { Torsion(V(1, 0, 0), V(1, 0, 0), V()); }), 0x20005u);
  EXPECT_EQ(RaisedCode([] { MainNormal(V(), V(1, 0, 0)); }), 0x20005u);
  EXPECT_EQ(RaisedCode([] { SurfaceNormal(V(1, 0, 0), V(3, 0, 0)); }), 0x20005u);
  EXPECT_EQ(RaisedCode([] { GaussianCurvature(V(1, 0, 0), V(3, 0, 0), V(), V(), V()); }), 0x20005u);
  EXPECT_EQ(RaisedCode([] { MeanCurvature(V(1, 0, 0), V(3, 0, 0), V(), V(), V()); }), 0x20005u);
  EXPECT_EQ(RaisedCode([] {
              double k1, k2;
              QORMathDirection2D a, b;
              PrincipalCurvatures(V(1, 0, 0), V(3, 0, 0), V(), V(), V(), k1, a, k2, b, nullptr);
            }),
            0x20005u);
  double k1 = 0, k2 = 0;
  QORMathDirection2D a, bb;
  // With a null last argument the same input raised an error above; given a pointer, the call
  // reports the failure there as 1 and does not throw.
  int failed = 0;
  PrincipalCurvatures(V(1, 0, 0), V(3, 0, 0), V(), V(), V(), k1, a, k2, bb, &failed);
  EXPECT_EQ(failed, 1);
}

TEST(DifferentialCurves, RadiusOfCurvatureDerivative) {
  V none;
  V out;
  V a(-3, -1e-14, 0);
  CurveRadiusOfCurvatureFirstDeriv(a, none, none, 1, 0, 0, out, 1e-12);
  // The tolerance is 0, so the small component must come out as exactly zero. Dividing by the
  // length 3 alone would leave about 3e-15, so values below the 1e-12 limit are wiped out.
  ExpectVector(out, 1, 0, 0, 0);
  V a2(3, -1e-14, 0);
  CurveRadiusOfCurvatureFirstDeriv(a2, none, none, 1, 0, 0, out, 1e-12);
  ExpectVector(out, -1, 0, 0, 0);
  // General case: unit length of -a - x/k^2 b - y/k c.
  V t(1, 0, 0), n(0, 1, 0), bi(0, 0, 1);
  // With k = 2, x = 4 and y = 2 both factors are 1 (4 / 2^2 and 2 / 2), so the vector before
  // scaling is (-1, -1, -1), of length sqrt(3).
  CurveRadiusOfCurvatureFirstDeriv(t, n, bi, 2, 4, 2, out, 1e-12);
  const double s = std::sqrt(3.0);
  ExpectVector(out, -1 / s, -1 / s, -1 / s);
  // A null tangent gives a null vector, not NaN.
  out = V(5, 5, 5);
  CurveRadiusOfCurvatureFirstDeriv(none, none, none, 1, 0, 0, out, 1e-12);
  ExpectVector(out, 0, 0, 0, 0);
}

// Surface derivatives of the sphere R(cos u cos v, sin u cos v, sin v).
struct Patch {
  // The first and second partial derivatives at one point, in the order the surface functions take
  // them. The shape helpers and the case table fill them by position, so the order must stay.
  V Su, Sv, Suu, Suv, Svv;
};
// Su ^ Sv points outwards here, for example along +x at u = v = 0. The surface bends away from
// that normal, which is why the expected curvatures of spheres are negative.
Patch Sphere(double R, double u, double v) {
  const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
  return {V(-R * su * cv, R * cu * cv, 0), V(-R * cu * sv, -R * su * sv, R * cv), V(-R * cu * cv, -R * su * cv, 0),
          V(R * su * sv, -R * cu * sv, 0), V(-R * cu * cv, -R * su * cv, -R * sv)};
}
// Torus ((R + r cos v) cos u, (R + r cos v) sin u, r sin v).
Patch Torus(double R, double r, double u, double v) {
  // w is the distance of the point from the torus axis; it scales the derivatives in u.
  const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v), w = R + r * cv;
  return {V(-w * su, w * cu, 0), V(-r * sv * cu, -r * sv * su, r * cv), V(-w * cu, -w * su, 0),
          V(r * sv * su, -r * sv * cu, 0), V(-r * cv * cu, -r * cv * su, -r * sv)};
}
// Saddle (u, v, u v): F and M non-zero, so the general principal road.
Patch Saddle(double u, double v) { return {V(1, 0, v), V(0, 1, u), V(), V(0, 0, 1), V()}; }

TEST(DifferentialSurfaces, ClosedFormCurvatures) {
  struct Case {
    const char* name;
    Patch p;
    double K, H, k1, k2;
  };
  const double R = 3, r = 1, v = 0.7, cv = std::cos(v);
  // For the saddle, E = 1 + v^2, F = uv, G = 1 + u^2 and EG - F^2 = W2. At (0.3, -0.2) W2 is 1.13,
  // which gives H of about 0.05 and K of about -0.783.
  const double u0 = 0.3, v0 = -0.2, W2 = 1 + u0 * u0 + v0 * v0;
  const double Hs = -u0 * v0 / std::pow(W2, 1.5), Ks = -1 / (W2 * W2);
  // The columns are K, H, k1 and k2, with k1 the larger by sign: the cylinder of radius 2 lists 0
  // before -0.5. In each row K = k1 * k2 and H is their mean.
  const Case cases[] = {
      {"sphere", Sphere(2, 0.4, 0.5), 0.25, -0.5, -0.5, -0.5},
      {"cylinder", {V(0, 2, 0), V(0, 0, 1), V(-2, 0, 0), V(), V()}, 0, -0.25, 0, -0.5},
      {"torus", Torus(R, r, 0.2, v), cv / (r * (R + r * cv)), -(R + 2 * r * cv) / (2 * r * (R + r * cv)),
       -cv / (R + r * cv), -1 / r},
      {"paraboloid saddle", {V(1, 0, 0), V(0, 1, 0), V(0, 0, 2), V(), V(0, 0, -2)}, -4, 0, 2, -2},
      {"saddle", Saddle(u0, v0), Ks, Hs, Hs + std::sqrt(Hs * Hs - Ks), Hs - std::sqrt(Hs * Hs - Ks)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Patch& p = c.p;
    EXPECT_NEAR(GaussianCurvature(p.Su, p.Sv, p.Suu, p.Suv, p.Svv), c.K, 1e-12);
    EXPECT_NEAR(MeanCurvature(p.Su, p.Sv, p.Suu, p.Suv, p.Svv), c.H, 1e-12);
    double k1, k2;
    QORMathDirection2D d1, d2;
    ASSERT_EQ(ComputePrincipalCurvatures(p.Su, p.Sv, p.Suu, p.Suv, p.Svv, k1, d1, k2, d2), S_OK);
    EXPECT_NEAR(k1, c.k1, 1e-12);
    EXPECT_NEAR(k2, c.k2, 1e-12);
    // The normal curvature along each principal direction is its curvature.
    double kn;
    // With equal curvatures every direction is principal, and the two returned may even coincide,
    // so the checks on directions apply only when k1 and k2 differ.
    if (k1 != k2) {
      // The directions live in the (u, v) plane, so they go in as parameter steps, not as space
      // vectors.
      ASSERT_TRUE(NormalCurvature(p.Su, p.Sv, p.Suu, p.Suv, p.Svv, QORMathVector2D(d1.GetX(), d1.GetY()), kn));
      EXPECT_NEAR(kn, k1, 1e-12);
      ASSERT_TRUE(NormalCurvature(p.Su, p.Sv, p.Suu, p.Suv, p.Svv, QORMathVector2D(d2.GetX(), d2.GetY()), kn));
      EXPECT_NEAR(kn, k2, 1e-12);
      // Principal directions are orthogonal in space.
      const V t1 = d1.GetX() * p.Su + d1.GetY() * p.Sv, t2 = d2.GetX() * p.Su + d2.GetY() * p.Sv;
      EXPECT_NEAR(t1 * t2, 0, 1e-12);
    }
  }
}

TEST(DifferentialSurfaces, NormalsFormsAndParameterDerivatives) {
  const Patch p = Torus(3, 1, 0.4, 1.1);
  V n;
  EXPECT_EQ(SurfaceNormal(p.Su, p.Sv, n), S_OK);
  EXPECT_NEAR(n.Norm(), 1, kEps);
  V Su = p.Su, Sv = p.Sv, m;
  // An orientation of -1 turns the unit normal round. With 0 the call below returns 0 and leaves
  // the raw cross product, not scaled to unit length.
  EXPECT_EQ(NormalToSurface(Su, Sv, -1, m, 1e-18), 1);
  ExpectVector(m, -n.GetX(), -n.GetY(), -n.GetZ());
  EXPECT_EQ(NormalToSurface(Su, Sv, 0, m, 1e-18), 0);
  ExpectVector(m, (Su ^ Sv).GetX(), (Su ^ Sv).GetY(), (Su ^ Sv).GetZ());
  EXPECT_EQ(IsARegularParam(Su, Sv), 1);
  EXPECT_EQ(IsARegularParam(Su, 2 * Su), 0);
  V small(1e-10, 0, 0);
  // The limit applies to the squared length: 1e-20 is below 1e-18, so the vector is left as it
  // was.
  EXPECT_EQ(Normalize(small, 1e-18), 0);
  EXPECT_EQ(small.GetX(), 1e-10);

  // A 3D direction in the tangent plane comes back as its parameter derivatives.
  const double du0 = 0.6, dv0 = -1.3;
  // Built from known steps du0 and dv0, so solving back has to return those two numbers.
  const V dir = du0 * p.Su + dv0 * p.Sv;
  double du, dv, d2u, d2v, E = 0, F = 0, G = 0;
  EXPECT_EQ(ComputeUVFirstDerivFromDir(p.Su, p.Sv, dir, du, dv, &E, &F, &G), 1);
  EXPECT_NEAR(du, du0, kEps);
  EXPECT_NEAR(dv, dv0, kEps);
  EXPECT_EQ(ComputeUVFirstAndSecDerivFromDir(p.Su, p.Sv, p.Suu, p.Suv, p.Svv, dir, du, dv, d2u, d2v, nullptr, nullptr,
                                             nullptr),
            1);
  // The second derivative in space of the curve that follows du, dv, d2u, d2v. Its products with
  // Su and Sv vanish, so d2u and d2v are the values that leave only a normal part. The null
  // pointers above show that E, F and G are optional.
  const V accel = d2u * p.Su + d2v * p.Sv + (du * du) * p.Suu + (2 * du * dv) * p.Suv + (dv * dv) * p.Svv;
  EXPECT_NEAR(accel * p.Su, 0, 1e-12);
  EXPECT_NEAR(accel * p.Sv, 0, 1e-12);

  // Degenerate parameterisation: the first form still reaches E, F, G.
  E = F = G = -1;
  // Sv is twice Su, so EG - F^2 = 1 * 4 - 2^2 = 0 and no steps can be solved for. E is still
  // written as 1 here, whereas the second-order form below leaves it at -1.
  EXPECT_EQ(ComputeUVFirstDerivFromDir(V(1, 0, 0), V(2, 0, 0), dir, du, dv, &E, &F, &G), 0);
  EXPECT_EQ(E, 1);
  E = -1;
  EXPECT_EQ(ComputeUVFirstAndSecDerivFromDir(V(1, 0, 0), V(2, 0, 0), p.Suu, p.Suv, p.Svv, dir, du, dv, d2u, d2v, &E,
                                             &F, &G),
            0);
  EXPECT_EQ(E, -1);

  double k;
  // Both parameter steps are 0, so the first form in the denominator is 0 as well. The result is
  // the large value 1e15 and not a division by zero.
  ComputeCurvatureAlongDirection(1, 0, 1, 1, 0, 1, 0, 0, k);
  EXPECT_DOUBLE_EQ(k, 1e15);
  double k2, dk;
  // Sphere of radius 1 along u at the equator: the curve's third derivative
  // is -Su, normal to the unit normal: dk = 0.
  const Patch s = Sphere(1, 0, 0);
  double L, M, N;
  ASSERT_EQ(SecondFundamentalForm(s.Su, s.Sv, s.Suu, s.Suv, s.Svv, L, M, N), S_OK);
  // At this point the normal is (1, 0, 0) and Suu is (-1, 0, 0), so L = -1; with E = 1 and a step
  // along u alone, the curvature is -1.
  ComputeCurvatureAlongDirection(1, 0, 1, L, M, N, V(0, -1, 0), V(), V(0, -1, 0), V(), V(1, 0, 0), 1, 0, 0, 0, k2,
                                 dk);
  EXPECT_NEAR(k2, -1, kEps);
  EXPECT_NEAR(dk, 0, kEps);
}

TEST(DifferentialSurfaces, PrincipalDirectionsOfUmbilics) {
  // A sphere in a sheared parameterisation: F and M above the shortcut, the
  // second form a multiple of the first, so both directions are (1, 0).
  const V Su(1, 0, 0), Sv(1, 1, 0), n(0, 0, 1);
  const V Suu = -1.0 * n, Suv = -1.0 * n, Svv = -2.0 * n;  // II = -I
  double k1, k2;
  QORMathDirection2D d1, d2;
  ASSERT_EQ(ComputePrincipalCurvatures(Su, Sv, Suu, Suv, Svv, k1, d1, k2, d2), S_OK);
  EXPECT_NEAR(k1, -1, kEps);
  EXPECT_NEAR(k2, -1, kEps);
  EXPECT_EQ(d1.GetX(), 1);
  EXPECT_EQ(d2.GetX(), 1);
  // Plane: the shortcut, ordered by curvature (ties give B first).
  ASSERT_EQ(ComputePrincipalCurvatures(V(1, 0, 0), V(0, 1, 0), V(), V(), V(), k1, d1, k2, d2), S_OK);
  EXPECT_EQ(k1, 0);
  EXPECT_EQ(d1.GetY(), 1);
  EXPECT_EQ(d2.GetX(), 1);
}

}  // namespace
