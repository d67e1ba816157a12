#include "QORMathematics/QORTrd.h"

#include <climits>
#include <cmath>
#include <iostream>

#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdDic.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "similarity/streams/QORTrdLittleEndian.h"

using qor::similarity::DoubleBits;
using qor::similarity::StoreLE;

QORZUL_DEFINE_POOLED_NEW_N(QORTrd, "TEMP", 3)

QORTrd::QORTrd() : _Angle(0.0), _DicIndex{0, 0, 0, 0}, _Type(VertexJAgainstI) {}

QORTrd::QORTrd(const QORMathPoint& origin, const QORMathVector& I, const QORMathVector& J, const QORMathVector& K,
               VertexType type)
    : _Origin(origin), _I(I), _J(J), _K(K), _Angle(I.GetAngleTo(J)), _DicIndex{0, 0, 0, 0}, _Type(type) {}

QORTrd::QORTrd(const QORTrd& o)
    : QORZULVirtual(o),
      _Origin(o._Origin),
      _I(o._I),
      _J(o._J),
      _K(o._K),
      _Angle(o._Angle),
      _DicIndex{o._DicIndex[0], o._DicIndex[1], o._DicIndex[2], o._DicIndex[3]},
      _Type(o._Type) {}

QORTrd& QORTrd::operator=(const QORTrd& o) {
  _Origin = o._Origin;
  _I = o._I;
  _J = o._J;
  _K = o._K;
  _Angle = o._Angle;
  for (int i = 0; i < 4; ++i) _DicIndex[i] = o._DicIndex[i];
  _Type = o._Type;
  return *this;
}

QORTrd::~QORTrd() = default;

// If the read fails, the trihedron keeps its default values and position stops where the reader
// did.
QORTrd::QORTrd(const unsigned char* buffer, int& position, QORTrdDic* dictionary, unsigned char version) : QORTrd() {
  QORTrdByteReader reader(buffer, position, -1);
  ReadStream(reader, dictionary, version);
  position = reader.Position();
}

// Everything is parsed into locals and assigned at the end, so a failed read leaves the trihedron
// unchanged.
HRESULT QORTrd::ReadStream(QORTrdByteReader& reader, QORTrdDic* dictionary, unsigned char version) {
  const VertexType type = static_cast<VertexType>(reader.ReadUChar());
  QORMathPoint origin;
  QORMathVector axes[3];
  int index[4] = {0, 0, 0, 0};
  if (version >= 4 && dictionary) {
    for (int& i : index) i = reader.ReadInt();
    if (reader.Failed()) return E_FAIL;
    // Indexes come from the stream: resolve only those the dictionary has.
    const int points = dictionary->GetPointCount(), vectors = dictionary->GetVectorCount();
    bool ok = index[0] >= 1 && index[0] <= points;
    // An axis index may be negative, which stands for the reversed vector. With 5 vectors, -5 and
    // 5 are valid while 0 and 6 are refused. INT_MIN is excluded first because std::abs cannot
    // represent its result.
    for (int i = 1; i < 4; ++i) ok = ok && index[i] != 0 && index[i] != INT_MIN && std::abs(index[i]) <= vectors;
    if (!ok) {
      reader.Fail();
      return E_FAIL;
    }
    dictionary->Read(index[0], origin);
    for (int i = 0; i < 3; ++i) dictionary->Read(index[i + 1], axes[i]);
  } else {
    // Twelve doubles in the order origin, I, J, K: the axes start at c + 3, c + 6 and c + 9.
    double c[12];
    reader.ReadDoubles(c, 12);
    if (reader.Failed()) return E_FAIL;
    origin = QORMathPoint(c);
    for (int i = 0; i < 3; ++i) axes[i] = QORMathVector(c + 3 + 3 * i);
  }
  _Origin = origin;
  _I = axes[0];
  _J = axes[1];
  _K = axes[2];
  for (int i = 0; i < 4; ++i) _DicIndex[i] = index[i];
  _Type = type;
  _Angle = _I.GetAngleTo(_J);
  return S_OK;
}

void QORTrd::Stream(unsigned char*& buffer, int& position, unsigned char version) const {
  // Negative types would not come back from the byte either.
  if (_Type < 0 || _Type >= 256) QORZULnull();
  WriteUChar(buffer, position, static_cast<unsigned char>(_Type));
  if (version >= 4) {
    for (int i = 0; i < 4; ++i) {
      // ReadStream refuses an index of 0, so an origin or axis without a dictionary entry could
      // not be read back.
      if (_DicIndex[i] == 0) QORZULnull();
      WriteInt(buffer, position, _DicIndex[i]);
    }
    return;
  }
  const QORMathCoord3D* values[4] = {&_Origin, &_I, &_J, &_K};
  for (const QORMathCoord3D* v : values) {
    const double c[3] = {v->GetX(), v->GetY(), v->GetZ()};
    WriteDoubles(buffer, position, c, 3);
  }
}

// One type byte plus twelve doubles is 1 + 96 = 97; one type byte plus four indexes is 1 + 16 =
// 17. This must stay in step with Stream, since QORTrdSSet::Stream compares the announced size
// with the bytes written.
int QORTrd::GetStreamSize(int version) { return version < 4 ? 97 : 17; }

unsigned char QORTrd::IsSameSurfaceType(const QORTrd&) { return 1; }
unsigned char QORTrd::IsFromSameVertex(const QORTrd&) { return 0; }
QORPrTrd* QORTrd::GetAsQORPrTrd() const { return nullptr; }

// Averages the origins of the non-null entries. Origins (0,0,0) and (4,2,0) give (2,1,0). When
// there is none it returns 0 and leaves centre untouched.
unsigned char QORTrd::GetCenter(QORListPtrQORTrd& list, QORMathPoint& centre) {
  double x = 0.0, y = 0.0, z = 0.0;
  int used = 0;
  for (int i = list.Size(); i >= 1; --i) {
    const QORTrd* t = list[i];
    if (!t) continue;
    if (used++ == 0) {
      x = t->_Origin.GetX(), y = t->_Origin.GetY(), z = t->_Origin.GetZ();
    } else {
      x += t->_Origin.GetX(), y += t->_Origin.GetY(), z += t->_Origin.GetZ();
    }
  }
  if (!used) return 0;
  centre.SetCoord(x / used, y / used, z / used);
  return 1;
}

// Fills target with new trihedra that do not share storage with the source ones. Null entries are
// dropped, so positions in the two lists may differ. The constructor resets the indexes to 0,
// hence the separate loop that copies them.
void QORTrd::Copy(QORListPtrQORTrd& source, QORListPtrQORTrd& target) {
  target.RemoveAll(QORCollec::ReleaseAllocation);
  for (int i = 1; i <= source.Size(); ++i) {
    const QORTrd* t = source[i];
    if (!t) continue;
    QORTrd* copy = new QORTrd(t->_Origin, t->_I, t->_J, t->_K, t->_Type);
    for (int k = 0; k < 4; ++k) copy->_DicIndex[k] = t->_DicIndex[k];
    target.Append(copy);
  }
}

void QORTrd::Rectify(const QORMathPoint& point, int index) {
  _Origin = point;
  _DicIndex[0] = index;
}

void QORTrd::Rectify(int axis, const QORMathVector& v, int index) {
  if (axis != 1 && axis != 2) return;
  QORMathVector& a = axis == 1 ? _I : _J;
  const double d = v * a;
  const int s = d > 0.0 ? 1 : d < 0.0 ? -1 : 0;
  a = v * static_cast<double>(s);
  _DicIndex[axis] = s * index;
  // For these two types J depends on I, so it is rebuilt from K and the new I, and the angle
  // follows.
  if (axis == 1 && (_Type == VertexReversedI || _Type == VertexSameIRectified)) {
    _J = _K ^ _I;
    _J.Normalize();
    _Angle = _I.GetAngleTo(_J);
  }
}

void QORTrd::Rectify(QORListPtrQORTrd& list, QORTrdDic* dictionary) {
  QORMathPoint centre;
  if (!GetCenter(list, centre)) return;
  // The centre is added once and its index is shared by the whole list. Without a dictionary the
  // index is 0.
  const int index = dictionary ? dictionary->Add(centre) : 0;
  for (int i = 1; i <= list.Size(); ++i)
    if (QORTrd* t = list[i]) t->Rectify(centre, index);
}

// Chooses between v and -v by a fixed rule, so that directions differing only in sign tend to come
// out alike.
void QORTrd::StabilizeOrientation(QORMathVector& v) {
  const double eps = QORGetDefaultTolerance().EpsgForRelativeTest();
  const double x = v.GetX(), y = v.GetY(), z = v.GetZ();
  // True when a is larger than b in size by more than the tolerance, so nearly equal coordinates
  // do not decide through rounding noise.
  auto dominates = [eps](double a, double b) {
    const double aa = std::fabs(a), ab = std::fabs(b);
    return aa - ab > (std::fmax(aa, ab) + 1.0) * eps;
  };
  bool reverse;
  if (dominates(x, y) && dominates(x, z)) {
    reverse = x < 0.0;
  } else if (dominates(y, z) && dominates(y, x)) {
    reverse = y < 0.0;
  } else {
    // Reached when neither x nor y dominates, which includes a dominant z. The sum decides, and a
    // sum within tolerance of zero leaves v as it is. For (0.1, 0.1, -0.9) the sum is -0.7, so v
    // is reversed.
    const double s = y + x + z;
    reverse = s < -(std::fabs(s) + 1.0) * eps;
  }
  if (reverse) v = -v;
}

void QORTrd::Dump(std::ostream& os) const {
  os << "O=" << _Origin << " I=" << _I << " J=" << _J << " K=" << _K << " Angle=" << _Angle << " DicIndex=" << _DicIndex[0] << "," << _DicIndex[1] << "," << _DicIndex[2] << ","
     << _DicIndex[3] << std::endl;
}

void QORTrd::Dump() const { Dump(std::cout); }

// --- byte primitives ----------------------------------------------------------

void QORTrd::WriteDoubles(unsigned char* buffer, int& position, const double* values, int n) {
  // Writes the bit pattern of each value, so doubles come back exactly. The buffer must already
  // have room for 8 * n bytes from position.
  for (int i = 0; i < n; ++i, position += 8) StoreLE(buffer + position, DoubleBits(values[i]), 8);
}

void QORTrd::WriteInt(unsigned char* buffer, int& position, int value) {
  // Negative values keep their two's complement bytes: -7 is stored as F9 FF FF FF, and ReadInt
  // casts it back.
  StoreLE(buffer + position, static_cast<uint32_t>(value), 4);
  position += 4;
}

void QORTrd::WriteShort(unsigned char* buffer, int& position, short value) {
  StoreLE(buffer + position, static_cast<uint16_t>(value), 2);
  position += 2;
}

void QORTrd::WriteUChar(unsigned char* buffer, int& position, unsigned char value) { buffer[position++] = value; }

// The readers trust the buffer, but still go through the one reader so that
// a null buffer or a position past what an int holds cannot be overrun.
void QORTrd::ReadDoubles(const unsigned char* buffer, int& position, double* values, int n) {
  QORTrdByteReader r(buffer, position, -1);
  r.ReadDoubles(values, n);
  position = r.Position();
}

// A failed read returns 0 and does not advance position.
int QORTrd::ReadInt(const unsigned char* buffer, int& position) {
  QORTrdByteReader r(buffer, position, -1);
  const int v = r.ReadInt();
  position = r.Position();
  return v;
}

short QORTrd::ReadShort(const unsigned char* buffer, int& position) {
  QORTrdByteReader r(buffer, position, -1);
  const short v = r.ReadShort();
  position = r.Position();
  return v;
}

unsigned char QORTrd::ReadUChar(const unsigned char* buffer, int& position) {
  QORTrdByteReader r(buffer, position, -1);
  const unsigned char v = r.ReadUChar();
  position = r.Position();
  return v;
}
