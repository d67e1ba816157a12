/*
 * Holds two settings, whether disks are included and which convexity is wanted, and carries them
 * through a four-byte stream of a version and one byte each. ReadStream must follow the order in
 * which Stream writes them.
 */
#include "QORMathematics/QORIsTurnedOptions.h"

#include <cstdlib>
#include <iostream>

#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

// Constant-initialised, so initialisers of other static objects can already read it.
constinit const QORIsTurnedOptions QORIsTurnedOptionsDefault;

namespace {
constexpr short kVersion = 1;
constexpr int kBytes = 4;
}  // namespace

QORIsTurnedOptions::~QORIsTurnedOptions() = default;

QORIsTurnedOptions::QORIsTurnedOptions(const unsigned char* buffer, int& position) : QORIsTurnedOptions() {
  QORTrdByteReader reader(buffer, position, -1);
  ReadStream(reader);
  position = reader.Position();
}

HRESULT QORIsTurnedOptions::ReadStream(QORTrdByteReader& reader) {
  // The version is not used, but it has to be consumed to reach the settings.
  reader.ReadShort();
  const unsigned char disks = reader.ReadUChar();
  const unsigned char convexity = reader.ReadUChar();
  // Both values wait in locals until here, so a failed read changes neither field.
  if (reader.Failed()) return E_FAIL;
  _IncludeDisks = disks;
  _RestrictToConvexity = convexity;
  return S_OK;
}

void QORIsTurnedOptions::Stream(unsigned char*& buffer, int& length) const {
  // Handed to the caller, who releases it with free.
  buffer = static_cast<unsigned char*>(std::malloc(kBytes));
  if (!buffer) QORZULThrowFunction(QORZULNoMoreMemoryError(kBytes), nullptr, 0)->Throw("QORIsTurnedOptions", __LINE__);
  length = 0;
  QORTrd::WriteShort(buffer, length, kVersion);
  QORTrd::WriteUChar(buffer, length, _IncludeDisks);
  // Only the low byte is stored: 0, 1 and 2 survive, while 256 would come back as 0.
  QORTrd::WriteUChar(buffer, length, static_cast<unsigned char>(_RestrictToConvexity & 0xFF));
}

void QORIsTurnedOptions::Dump(std::ostream* os) const {
  std::ostream& out = os ? *os : std::cout;
  out << "IncludeDisks=" << (_IncludeDisks ? "T" : "F") << ", RestrictToConvexity="
      << (_RestrictToConvexity == 0 ? "No" : _RestrictToConvexity == 1 ? "Convex" : "Concave");
}
