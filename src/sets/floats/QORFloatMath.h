// The float rules shared by the single-precision types: roots in double
// rounded back to float, normalisation to the first axis, aligned dumps.
#ifndef QOR_sets_floats_QORFloatMath_h
#define QOR_sets_floats_QORFloatMath_h

#include <cmath>
#include <initializer_list>
#include <iostream>

namespace qor::floats {

inline float Root(float s) { return static_cast<float>(std::sqrt(static_cast<double>(s))); }

// c[0..n-1] to unit length in float; a null vector becomes (1, 0, ...).
inline void Normalize(std::initializer_list<float*> c) {
  float s = 0.0f;
  for (float* v : c) s += *v * *v;
  if (s == 0.0f) {
    bool first = true;
    for (float* v : c) *v = first ? 1.0f : 0.0f, first = false;
    return;
  }
  const float k = 1.0f / Root(s);
  for (float* v : c) *v *= k;
}

// "( a , b , c )" with each number right-aligned in precision + 8 columns;
// the stream's flags are restored. `close` ends the text before the newline.
inline void Dump(std::ostream* target, std::initializer_list<float> c, const char* close) {
  std::ostream& os = target ? *target : std::cout;
  const std::ios_base::fmtflags flags = os.flags();
  os.setf(std::ios_base::right, std::ios_base::adjustfield);
  const int w = static_cast<int>(os.precision()) + 8;
  const char* separator = "( ";
  for (float v : c) {
    os << separator;
    os.width(w);
    os << v;
    separator = " , ";
  }
  os << close << std::endl;
  os.flags(flags);
}

}  // namespace qor::floats

#endif
