// An identifier of the system services: 16 random bytes (a version-4 UUID).
#ifndef QORMathematics_QORUuid_h
#define QORMathematics_QORUuid_h

#include <cstring>

#include "QORMathematics/QORBase.h"

class QOR_API QORUuid {
 public:
  // A new identifier (all zeros only when the system gives no random bytes).
  QORUuid();
  QORUuid(const QORUuid&) = default;
  QORUuid& operator=(const QORUuid&) = default;

  const unsigned char* GetBytes() const { return _Bytes; }
  bool operator==(const QORUuid& o) const { return std::memcmp(_Bytes, o._Bytes, sizeof _Bytes) == 0; }
  bool operator!=(const QORUuid& o) const { return !(*this == o); }

 private:
  unsigned char _Bytes[16];
};

#endif
