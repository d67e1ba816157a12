// A small body without symmetry for the matching tests: the corners of an
// L-shaped profile, the corners of a box and a ring of eight trihedra
// (construction mirrored in kabsch_reference.py). All of vertex type 0, so
// that a mirrored body's trihedra (I and J exchanged, as its own
// construction would give them) correspond under indirect motions.
#ifndef QOR_tests_similarity_trihedra_SyntheticBody_h
#define QOR_tests_similarity_trihedra_SyntheticBody_h

#include <cmath>
#include <vector>

#include "QORMathematics/QORMathLine.h"
#include "QORMathematics/QORMathTransformation.h"
#include "QORMathematics/QORTrd.h"

namespace qortest {

inline QORMathVector Unit(const QORMathVector& v) { return v * (1.0 / v.Norm()); }

// Owns its trihedra.
struct Body {
  std::vector<QORTrd*> trd;
  Body() = default;
  Body(const Body&) = delete;
  ~Body() {
    for (QORTrd* t : trd) delete t;
  }
  void Add(const QORMathPoint& o, const QORMathVector& i, const QORMathVector& j, const QORMathVector& k) {
    trd.push_back(new QORTrd(o, i, j, k, QORTrd::VertexJAgainstI));
  }
  void Fill(QORListPtrQORTrd& list) const {
    for (QORTrd* t : trd) list.Append(t);
  }
};

inline void MakeBody(Body& b) {
  const double profile[6][2] = {{0, 0}, {5, 0}, {5, 1}, {2, 1}, {2, 3}, {0, 3}};
  for (int i = 0; i < 6; ++i) {
    const double* p = profile[i];
    const double* next = profile[(i + 1) % 6];
    const double* prev = profile[(i + 5) % 6];
    b.Add(QORMathPoint(p[0], p[1], 0), Unit(QORMathVector(next[0] - p[0], next[1] - p[1], 0)),
          Unit(QORMathVector(prev[0] - p[0], prev[1] - p[1], 0)), QORMathVector(0, 0, 1));
  }
  for (double x : {7.0, 9.0})
    for (double y : {0.0, 1.0})
      for (double z : {0.0, 3.0})
        b.Add(QORMathPoint(x, y, z), QORMathVector(x == 7 ? 1 : -1, 0, 0), QORMathVector(0, y == 0 ? 1 : -1, 0),
              QORMathVector(0, 0, z == 0 ? 1 : -1));
  for (int k = 0; k < 8; ++k) {
    const double th = (45.0 * k + 10.0) * M_PI / 180.0;
    b.Add(QORMathPoint(2 + 1.5 * std::cos(th), -4 + 1.5 * std::sin(th), 2),
          QORMathVector(-std::sin(th), std::cos(th), 0), QORMathVector(-std::cos(th), -std::sin(th), 0),
          QORMathVector(0, 0, 1));
  }
}

// The tests' motions (see kabsch_reference.py).
inline QORMathTransformation DirectMotion() {
  const QORMathLine axis(QORMathPoint(1, -1, 0.5), QORMathVector(1, 2, 2));
  return QORMathTransformation(QORMathVector(3, -2, 5)) * QORMathTransformation(0.7, axis);
}

inline QORMathTransformation PlaneMirror() {
  return QORMathTransformation(QORMathPoint(1, 1, 1), QORMathVector(1, -1, 2));
}

inline QORMathTransformation IndirectMotion() { return PlaneMirror() * DirectMotion(); }

// The body moved by M; an indirect M exchanges I and J.
inline void Move(const Body& from, const QORMathTransformation& M, Body& to) {
  const bool indirect = M.GetDataMatrix().Determinant() < 0;
  for (const QORTrd* t : from.trd) {
    // Axes stay unit vectors whatever M's scale.
    const QORMathVector i = Unit(M * t->GetVector(1)), j = Unit(M * t->GetVector(2));
    to.Add(M * t->GetOrigin(), indirect ? j : i, indirect ? i : j, Unit(M * t->GetVector(3)));
  }
}

}  // namespace qortest

#endif
