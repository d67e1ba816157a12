// 3x3 matrices and transformations beside Eigen: products with the shape-tag
// rules, the eigen decomposition of covariances (cubic solver road and the
// Jacobi road), transformation products and point mapping.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMath3x3SymMatrix.h"
#include "QORMathematics/QORMathCubicSolver.h"
#include "QORMathematics/QORMathTransformation.h"

#ifdef QOR_HAVE_EIGEN
#include <Eigen/Dense>
#include <Eigen/Geometry>
#endif

namespace {

// Symmetric positive covariances of random point clouds.
std::vector<QORMath3x3SymMatrix> Covariances(int n) {
  // The fixed seed gives the same matrices at each call, so the library runs and the Eigen runs
  // through EigenCovariances work on equal input.
  std::mt19937_64 gen(7);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<QORMath3x3SymMatrix> out;
  for (int i = 0; i < n; ++i) {
    // Running sums of the lower triangle, row by row: xx, yx, yy, zx, zy, zz.
    double c[6] = {};
    for (int k = 0; k < 16; ++k) {
      // Each axis gets its own spread, so the eigenvalues lie well apart: deviation 3 in x, about
      // 1.35 in y (variance 1 + 0.09 * 9 = 1.81) and 0.2 in z. The 0.3 * x term ties y to x and
      // keeps the yx entry away from zero.
      const double x = g(gen) * 3.0, y = g(gen) + 0.3 * x, z = g(gen) * 0.2;
      c[0] += x * x, c[1] += y * x, c[2] += y * y, c[3] += z * x, c[4] += z * y, c[5] += z * z;
    }
    out.emplace_back(c);
  }
  return out;
}

void BM_EigenVectors_Solver(benchmark::State& state) {
  const auto cov = Covariances(256);
  std::size_t i = 0;
  for (auto _ : state) {
    int count;
    double values[3];
    QORMathVector vectors[3];
    // The mask stands for a modulo and needs exactly 256 matrices: after index 255, 256 & 255 is 0
    // again. GetMatrix() runs inside the loop, so its cost is part of the result.
    cov[i++ & 255].GetMatrix().EigenVectors(count, values, vectors);
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_EigenVectors_Solver);

void BM_EigenVectors_Jacobi(benchmark::State& state) {
  const auto cov = Covariances(256);
  std::size_t i = 0;
  for (auto _ : state) {
    int count;
    double values[3];
    unsigned char nz[3], full;
    QORMathVector vectors[3];
    cov[i++ & 255].EigenVectors(count, values, nz, vectors, full);
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(BM_EigenVectors_Jacobi);

void BM_Solver(benchmark::State& state) {
  double r[3];
  int count;
  double d = -6.0;
  for (auto _ : state) {
    // Read from the highest power down, x^3 - 6x^2 + 11x - 6 is (x - 1)(x - 2)(x - 3), with roots
    // 1, 2 and 3. With -6.1 there are still three real roots.
    Solver(1.0, -6.0, 11.0, d, count, r);
    benchmark::DoNotOptimize(r);
    // Switching the last coefficient keeps the call from having constant arguments. The == test is
    // exact because d holds only these two literals.
    d = d == -6.0 ? -6.1 : -6.0;
  }
}
BENCHMARK(BM_Solver);

void BM_MatrixProduct_General(benchmark::State& state) {
  // The last entry 10 makes the determinant of a -3; with 9 it would be 0. BM_Eigen_MatrixProduct
  // uses the same two matrices.
  QORMath3x3Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 10), b(2, 0, 1, 1, 3, 0, 0, 1, 4);
  for (auto _ : state) {
    QORMath3x3Matrix c = a * b;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_MatrixProduct_General);

void BM_MatrixProduct_Rotations(benchmark::State& state) {
  const QORMath3x3Matrix a(QORMathVector(1, 2, 3), 0.3), b(QORMathVector(-1, 0, 2), 1.1);
  for (auto _ : state) {
    QORMath3x3Matrix c = a * b;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_MatrixProduct_Rotations);

void BM_TransformationProduct(benchmark::State& state) {
  const QORMathTransformation t1(QORMath3x3Matrix(QORMathVector(1, 2, 3), 0.3), QORMathVector(1, 2, 3));
  // Scaling by 2.5 about the point (1, 1, 1); the Eigen peer spells it out as three factors.
  const QORMathTransformation t2(QORMathPoint(1, 1, 1), 2.5);
  QORMathPoint p(0.5, 0.25, 2.0);
  for (auto _ : state) {
    const QORMathTransformation t = t1 * t2;
    // The mapped point goes into the next iteration, so each pass depends on the one before.
    p = t * p;
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_TransformationProduct);

#ifdef QOR_HAVE_EIGEN
// The same covariances as Eigen matrices.
std::vector<Eigen::Matrix3d> EigenCovariances(int n) {
  const auto cov = Covariances(n);
  std::vector<Eigen::Matrix3d> m(n);
  for (int i = 0; i < n; ++i) {
    double c[9];
    cov[i].GetCoef(c);
    // Map only views c, and the assignment copies the nine values before c goes out of scope.
    m[i] = Eigen::Map<const Eigen::Matrix<double, 3, 3, Eigen::RowMajor>>(c);
  }
  return m;
}

void BM_Eigen_SelfAdjointDirect(benchmark::State& state) {
  const std::vector<Eigen::Matrix3d> m = EigenCovariances(256);
  Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver;
  std::size_t i = 0;
  for (auto _ : state) {
    // The closed-form road for 3x3 matrices, against the iterative compute() of the next
    // benchmark.
    solver.computeDirect(m[i++ & 255]);
    benchmark::DoNotOptimize(solver.eigenvalues());
  }
}
BENCHMARK(BM_Eigen_SelfAdjointDirect);

void BM_Eigen_SelfAdjointIterative(benchmark::State& state) {
  const std::vector<Eigen::Matrix3d> m = EigenCovariances(256);
  Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver;
  std::size_t i = 0;
  for (auto _ : state) {
    solver.compute(m[i++ & 255]);
    benchmark::DoNotOptimize(solver.eigenvalues());
  }
}
BENCHMARK(BM_Eigen_SelfAdjointIterative);

void BM_Eigen_MatrixProduct(benchmark::State& state) {
  Eigen::Matrix3d a, b;
  a << 1, 2, 3, 4, 5, 6, 7, 8, 10;
  b << 2, 0, 1, 1, 3, 0, 0, 1, 4;
  for (auto _ : state) {
    // The explicit Matrix3d type forces the product to be evaluated; auto would keep an
    // unevaluated expression.
    Eigen::Matrix3d c = a * b;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_Eigen_MatrixProduct);

void BM_Eigen_AffineProduct(benchmark::State& state) {
  // AngleAxisd expects a unit axis, hence normalized().
  Eigen::Affine3d t1 = Eigen::Translation3d(1, 2, 3) * Eigen::AngleAxisd(0.3, Eigen::Vector3d(1, 2, 3).normalized());
  // Applied from right to left: move the centre to the origin, scale, move back. The coordinate
  // 0.5 goes to -0.5, then -1.25, then -0.25.
  Eigen::Affine3d t2 = Eigen::Translation3d(1, 1, 1) * Eigen::Scaling(2.5) * Eigen::Translation3d(-1, -1, -1);
  Eigen::Vector3d p(0.5, 0.25, 2.0);
  for (auto _ : state) {
    const Eigen::Affine3d t = t1 * t2;
    p = t * p;
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_Eigen_AffineProduct);
#endif

}  // namespace
