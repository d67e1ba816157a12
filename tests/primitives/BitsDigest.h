// The bits of doubles and their FNV-1a fold, for tests that pin results bit
// for bit over many cases.
#ifndef QOR_tests_primitives_BitsDigest_h
#define QOR_tests_primitives_BitsDigest_h

#include <cstdint>
#include <cstring>

namespace qortest {

inline uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

class Digest {
 public:
  void Fold(uint64_t v) {
    for (int i = 0; i < 8; ++i) _value = (_value ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
  }
  uint64_t Value() const { return _value; }

 private:
  uint64_t _value = 1469598103934665603ull;
};

}  // namespace qortest

#endif
