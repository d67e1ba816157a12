// Modulus and normalisation of the complex numbers.
#include "QORMathematics/QORMathComplex.h"

#include <cmath>

double QORMathComplex::Modulus() const { return std::sqrt(re * re + im * im); }

void QORMathComplex::Normalize() {
  const double n = Modulus();
  if (n == 0.0) return;
  re /= n, im /= n;
}

// The root of the float squared modulus is taken in double, then rounded.
float QORMathComplexf::Modulus() const { return static_cast<float>(std::sqrt(static_cast<double>(re * re + im * im))); }

void QORMathComplexf::Normalize() {
  const float n = Modulus();
  if (n == 0.0f) return;
  re /= n, im /= n;
}
