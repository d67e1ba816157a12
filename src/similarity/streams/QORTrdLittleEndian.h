// Byte order of the similarity streams: least significant byte first, one
// byte at a time, so neither the host order nor alignment matters.
#ifndef QOR_similarity_streams_QORTrdLittleEndian_h
#define QOR_similarity_streams_QORTrdLittleEndian_h

#include <cstdint>
#include <cstring>

namespace qor::similarity {

inline void StoreLE(unsigned char* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline uint64_t LoadLE(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

inline uint64_t DoubleBits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

inline double BitsDouble(uint64_t u) {
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

}  // namespace qor::similarity

#endif
