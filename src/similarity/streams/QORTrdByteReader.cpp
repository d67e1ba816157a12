/*
 * Reads little-endian values from a byte buffer within a known end. The typed reads go through
 * Take, which either advances or records a failure that stays set. After a failure they yield
 * zeros, so a caller can read several fields and check Failed once.
 */
#include "QORMathematics/QORTrdByteReader.h"

#include <climits>

#include "similarity/streams/QORTrdLittleEndian.h"

using qor::similarity::BitsDouble;
using qor::similarity::LoadLE;

// A negative length means the end is unknown, and INT_MAX is used instead.
QORTrdByteReader::QORTrdByteReader(const unsigned char* buffer, int position, int length)
    : _Buffer(buffer), _End(length < 0 ? int64_t{INT_MAX} : int64_t{length}), _Position(position), _Failed(false) {
  if (!buffer || position < 0 || position > _End) _Failed = true;
}

int64_t QORTrdByteReader::Remaining() const { return _Failed ? 0 : _End - _Position; }

// A count of 0 passes even after a failure, so callers test Failed as well.
bool QORTrdByteReader::HasRecords(int64_t count, int64_t bytes) const {
  if (count < 0 || bytes < 0) return false;
  // Both come from 32-bit fields: the product fits in 64 bits.
  return count * bytes <= Remaining();
}

// A refused read leaves the position where it was.
const unsigned char* QORTrdByteReader::Take(int64_t n) {
  if (_Failed || n > _End - _Position) {
    _Failed = true;
    return nullptr;
  }
  const unsigned char* p = _Buffer + _Position;
  _Position += static_cast<int>(n);
  return p;
}

unsigned char QORTrdByteReader::ReadUChar() {
  const unsigned char* p = Take(1);
  return p ? *p : 0;
}

short QORTrdByteReader::ReadShort() {
  const unsigned char* p = Take(2);
  return p ? static_cast<short>(static_cast<uint16_t>(LoadLE(p, 2))) : 0;
}

int QORTrdByteReader::ReadInt() {
  const unsigned char* p = Take(4);
  return p ? static_cast<int>(static_cast<uint32_t>(LoadLE(p, 4))) : 0;
}

void QORTrdByteReader::ReadDoubles(double* values, int n) {
  if (n <= 0) return;
  const unsigned char* p = Take(int64_t{8} * n);
  for (int i = 0; i < n; ++i) values[i] = p ? BitsDouble(LoadLE(p + 8 * i, 8)) : 0.0;
}
