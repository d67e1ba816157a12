// Complex numbers in double and single precision. Division by zero gives 0.
#ifndef QORMathematics_QORMathComplex_h
#define QORMathematics_QORMathComplex_h

#include "QORMathematics/QORBase.h"

// Holds a complex number as a plain pair of doubles and does its arithmetic in place or by value;
// the float class further down repeats the same scheme member for member. Addition, subtraction
// and multiplication build a new value from both operands, while division multiplies by the
// reciprocal that Inverted computes. The compound operators and Inverse assign the result of those
// same functions, so the zero-divisor rule sits in one function per class. No operation reports an
// error: a caller that must tell a zero divisor from a true zero quotient has to test the divisor
// first.
class QOR_API QORMathComplex {
 public:
  constexpr QORMathComplex() : re(0.0), im(0.0) {}
  constexpr QORMathComplex(const double& r, const double& i) : re(r), im(i) {}
  // Not explicit, so a real number converts by itself as the right operand: z * 2.0 multiplies by
  // (2, 0). The operators are members, so the left operand gets no such conversion.
  constexpr QORMathComplex(double r) : re(r), im(0.0) {}
  // Reads c[0] and c[1] unchecked, so c must point to at least two doubles.
  explicit QORMathComplex(const double c[2]) : re(c[0]), im(c[1]) {}
  constexpr QORMathComplex(const QORMathComplex&) = default;
  QORMathComplex& operator=(const QORMathComplex&) = default;

  double GetReal() const { return re; }
  double GetImag() const { return im; }
  void GetCoord(double& r, double& i) const { r = re, i = im; }
  void SetReal(const double& r) { re = r; }
  void SetImag(const double& i) { im = i; }
  void SetCoord(const double& r, const double& i) { re = r, im = i; }

  QORMathComplex operator+(const QORMathComplex& w) const { return QORMathComplex(re + w.re, im + w.im); }
  QORMathComplex operator-(const QORMathComplex& w) const { return QORMathComplex(re - w.re, im - w.im); }
  QORMathComplex operator*(const QORMathComplex& w) const {
    return QORMathComplex(re * w.re - im * w.im, re * w.im + im * w.re);
  }
  // For (1, 2) / (3, 4), Inverted gives (0.12, -0.16) and the product is (0.44, 0.08).
  QORMathComplex operator/(const QORMathComplex& w) const { return *this * Inverted(w); }
  QORMathComplex& operator+=(const QORMathComplex& w) { return *this = *this + w; }
  QORMathComplex& operator-=(const QORMathComplex& w) { return *this = *this - w; }
  // The product is complete before the assignment, so w may be this same object, as in z *= z.
  QORMathComplex& operator*=(const QORMathComplex& w) { return *this = *this * w; }
  QORMathComplex& operator/=(const QORMathComplex& w) { return *this = *this / w; }

  void Conjugate() { im = -im; }
  void Inverse() { *this = Inverted(*this); }
  double SquareModulus() const { return re * re + im * im; }
  double Modulus() const;
  void Normalize();

 private:
  static QORMathComplex Inverted(const QORMathComplex& w) {
    const double q = w.im * w.im + w.re * w.re;
    // Without this test a zero w would give NaN parts from 0 / 0. It looks at the sum of squares,
    // so a w whose squares underflow to 0 gives 0 as well.
    if (q == 0.0) return QORMathComplex();
    return QORMathComplex(w.re / q, -w.im / q);
  }
  double re, im;
};

// The single-precision twin: sums and products in float.
class QOR_API QORMathComplexf {
 public:
  constexpr QORMathComplexf() : re(0.0f), im(0.0f) {}
  constexpr QORMathComplexf(const float& r, const float& i) : re(r), im(i) {}
  constexpr QORMathComplexf(float r) : re(r), im(0.0f) {}
  constexpr QORMathComplexf(const QORMathComplexf&) = default;
  QORMathComplexf& operator=(const QORMathComplexf&) = default;

  float GetReal() const { return re; }
  float GetImag() const { return im; }
  void GetCoord(float& r, float& i) const { r = re, i = im; }
  void SetReal(const float& r) { re = r; }
  void SetImag(const float& i) { im = i; }
  void SetCoord(const float& r, const float& i) { re = r, im = i; }

  QORMathComplexf operator+(const QORMathComplexf& w) const { return QORMathComplexf(re + w.re, im + w.im); }
  QORMathComplexf operator-(const QORMathComplexf& w) const { return QORMathComplexf(re - w.re, im - w.im); }
  QORMathComplexf operator*(const QORMathComplexf& w) const {
    return QORMathComplexf(re * w.re - im * w.im, re * w.im + im * w.re);
  }
  QORMathComplexf operator/(const QORMathComplexf& w) const { return *this * Inverted(w); }
  QORMathComplexf& operator+=(const QORMathComplexf& w) { return *this = *this + w; }
  QORMathComplexf& operator-=(const QORMathComplexf& w) { return *this = *this - w; }
  QORMathComplexf& operator*=(const QORMathComplexf& w) { return *this = *this * w; }
  QORMathComplexf& operator/=(const QORMathComplexf& w) { return *this = *this / w; }

  void Conjugate() { im = -im; }
  void Inverse() { *this = Inverted(*this); }
  float SquareModulus() const { return re * re + im * im; }
  float Modulus() const;
  void Normalize();

 private:
  static QORMathComplexf Inverted(const QORMathComplexf& w) {
    const float q = w.im * w.im + w.re * w.re;
    // Float squares reach 0 much sooner than double ones: a w of (1e-30, 0) already takes this
    // branch, while the double class still inverts it.
    if (q == 0.0f) return QORMathComplexf();
    return QORMathComplexf(w.re / q, -w.im / q);
  }
  float re, im;
};

#endif
