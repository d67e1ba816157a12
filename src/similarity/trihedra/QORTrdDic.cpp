/*
 * Stores points and vectors once so that trihedra can refer to them by index. Indexes start at 1
 * and count points and vectors separately; a negative vector index means the stored vector
 * reversed. Add hands out the indexes, Read resolves them, and Stream and ReadStream keep the
 * order of both lists so that indexes remain valid after a round trip.
 */
#include "QORMathematics/QORTrdDic.h"

#include <climits>
#include <cmath>
#include <iostream>

#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "kernel/memory/QORZULPooledNew.h"


QORZUL_DEFINE_POOLED_NEW_N(QORTrdDic, "TEMP", 3)

namespace {
constexpr int kEntryBytes = 24;  // three doubles
}

QORTrdDic::QORTrdDic() = default;

QORTrdDic::QORTrdDic(const QORTrdDic& o) : QORZULVirtual(o), _Points(o._Points), _Vectors(o._Vectors) {}

QORTrdDic& QORTrdDic::operator=(const QORTrdDic& o) {
  if (this != &o) {
    _Points = o._Points;
    _Vectors = o._Vectors;
  }
  return *this;
}

QORTrdDic::~QORTrdDic() {
  _Points.RemoveAll(QORCollec::ReleaseAllocation);
  _Vectors.RemoveAll(QORCollec::ReleaseAllocation);
}

QORTrdDic::QORTrdDic(const unsigned char* buffer, int& position) {
  QORTrdByteReader reader(buffer, position, -1);
  ReadStream(reader);
  position = reader.Position();
}

// Negative counts are taken as 0. The old entries are dropped only after the size check, so a
// refused stream leaves the dictionary as it was and marks the reader failed.
HRESULT QORTrdDic::ReadStream(QORTrdByteReader& reader) {
  const int p = reader.ReadInt(), v = reader.ReadInt();
  const int64_t np = p > 0 ? p : 0, nv = v > 0 ? v : 0;
  // The counts come from the stream: every entry must be there before any
  // list grows for them.
  if (reader.Failed() || !reader.HasRecords(np + nv, kEntryBytes)) {
    reader.Fail();
    return E_FAIL;
  }
  _Points.RemoveAll(QORCollec::ReleaseAllocation);
  _Vectors.RemoveAll(QORCollec::ReleaseAllocation);
  double c[3];
  for (int64_t i = 0; i < np; ++i) {
    reader.ReadDoubles(c, 3);
    _Points.Append(QORMathPoint(c));
  }
  for (int64_t i = 0; i < nv; ++i) {
    reader.ReadDoubles(c, 3);
    _Vectors.Append(QORMathVector(c));
  }
  return S_OK;
}

// Points are appended without a search, so equal points get separate indexes.
int QORTrdDic::Add(const QORMathPoint& p) {
  _Points.Append(p);
  return _Points.Size();
}

// Returns the index of an equal vector, the negated index of an opposite one, or a new index. The
// vectors must have unit length, because only then does a dot product of 1 or -1 mean parallel. If
// (0,0,1) is entry 2, adding (0,0,-1) gives d = -1 and returns -2.
int QORTrdDic::Add(const QORMathVector& w) {
  const double eps = QORGetDefaultTolerance().EpsilonForAngleTest();
  for (int i = _Vectors.Size(); i >= 1; --i) {
    const QORMathVector& s = _Vectors[i];
    const double d = s.GetY() * w.GetY() + s.GetX() * w.GetX() + s.GetZ() * w.GetZ();
    if (std::fabs(d - 1.0) < eps) return i;
    if (std::fabs(d + 1.0) < eps) return -i;
  }
  _Vectors.Append(w);
  return _Vectors.Size();
}

// The index is not checked here; QORTrd::ReadStream tests the range before it calls.
void QORTrdDic::Read(int index, QORMathPoint& p) const { p = _Points[index]; }

void QORTrdDic::Read(int index, QORMathVector& v) const {
  // -INT_MIN does not exist: position 0, the list's own stop.
  v = index < 0 ? -_Vectors[index == INT_MIN ? 0 : -index] : _Vectors[index];
}

// Two 4-byte counts, then 24 bytes per entry: 2 points and 3 vectors take 8 + 120 = 128.
int QORTrdDic::GetStreamSize() const { return 8 + kEntryBytes * (_Points.Size() + _Vectors.Size()); }

// Both counts come before any entry, because ReadStream checks the total size from them first.
void QORTrdDic::Stream(unsigned char*& buffer, int& position) const {
  QORTrd::WriteInt(buffer, position, _Points.Size());
  QORTrd::WriteInt(buffer, position, _Vectors.Size());
  for (int i = 1; i <= _Points.Size(); ++i) {
    double c[3];
    _Points[i].GetCoord(c);
    QORTrd::WriteDoubles(buffer, position, c, 3);
  }
  for (int i = 1; i <= _Vectors.Size(); ++i) {
    double c[3];
    _Vectors[i].GetCoord(c);
    QORTrd::WriteDoubles(buffer, position, c, 3);
  }
}

void QORTrdDic::Dump(std::ostream& os) const {
  for (int i = 1; i <= _Points.Size(); ++i) os << _Points[i] << std::endl;
  for (int i = 1; i <= _Vectors.Size(); ++i) os << _Vectors[i] << std::endl;
}

void QORTrdDic::Dump() const { Dump(std::cout); }
