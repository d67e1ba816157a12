// A trihedron: the elementary local signature of a body. An origin, three
// directions I, J, K (kept as given, not normalised), the angle between I and
// J, a vertex type and four optional dictionary indexes. This header also
// holds the little-endian byte primitives every similarity stream is made of.
#ifndef QORMathematics_QORTrd_h
#define QORMathematics_QORTrd_h

#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint.h"
#include "QORMathematics/QORZULPointerPList.h"
#include "QORMathematics/QORZULPooledNew.h"
#include "QORMathematics/QORZULVirtual.h"

class QORPrTrd;
class QORTrdByteReader;
class QORTrdDic;

class QOR_API QORTrd : public QORZULVirtual {
 public:
  // What matching does with the axes under an indirect transformation
  // (determinant <= 0); streams hold the type in one byte.
  enum VertexType : int32_t {
    VertexJAgainstI = 0,         // the other trihedron's J is matched against I
    VertexReversedI = 1,         // its reversed I; rectifying I recomputes J
    VertexSameI = 2,             // I against I
    VertexSameIRectified = 3,    // I against I; rectifying I recomputes J
    VertexHoleEnd = 4,           // end of a cylindrical hole: origin and K only
    VertexAnisotropy = 5,        // the anisotropy trihedron of a set
  };

  QORTrd();
  QORTrd(const QORMathPoint& origin, const QORMathVector& I, const QORMathVector& J, const QORMathVector& K,
         VertexType type);
  QORTrd(const QORTrd& other);
  QORTrd& operator=(const QORTrd& other);
  ~QORTrd() override;

  // Reads one record at position and advances it (see ReadStream); the
  // buffer is trusted. A record that cannot be read leaves this trihedron as
  // the default one.
  QORTrd(const unsigned char* buffer, int& position, QORTrdDic* dictionary, unsigned char version);
  // Replaces this trihedron by the record at the reader. Versions below 4,
  // or a missing dictionary, read a type byte and twelve doubles; version 4
  // and later with a dictionary read a type byte and four indexes resolved
  // through it. S_OK; E_FAIL (this trihedron unchanged, the reader failed)
  // for a short stream or an index outside the dictionary.
  HRESULT ReadStream(QORTrdByteReader& reader, QORTrdDic* dictionary, unsigned char version);

  // Writes one record into the caller's buffer (sized with GetStreamSize) at
  // position and advances it. A vertex type outside 0..255 raises the
  // null-pointer error before anything is written; in the indexed form a
  // zero index raises it when reached.
  void Stream(unsigned char*& buffer, int& position, unsigned char version) const;
  // 97 below version 4, else 17.
  static int GetStreamSize(int version);

  const QORMathPoint& GetOrigin() const { return _Origin; }
  // 1, 2, 3: I, J, K (not checked).
  QORMathVector& GetVector(int i) { return i == 1 ? _I : i == 2 ? _J : _K; }
  const QORMathVector& GetVector(int i) const { return i == 1 ? _I : i == 2 ? _J : _K; }
  double GetAngle() const { return _Angle; }
  VertexType GetVertexType() const { return _Type; }
  // 0: the origin's point index; 1..3: the signed vector indexes (not checked).
  int GetDicIndex(int i) const { return _DicIndex[i]; }
  void SetDicIndex(int i, int value) { _DicIndex[i] = value; }

  // Hooks for derived trihedra of other libraries; matching asks the first
  // through the table.
  virtual unsigned char IsSameSurfaceType(const QORTrd& other);  // TRUE
  virtual unsigned char IsFromSameVertex(const QORTrd& other);   // FALSE
  virtual QORPrTrd* GetAsQORPrTrd() const;                        // null

  // Mean of the origins of the non-null entries; FALSE (centre untouched)
  // when there is none.
  static unsigned char GetCenter(QORListPtrQORTrd& list, QORMathPoint& centre);
  // target emptied, then a new copy of every non-null entry of source.
  static void Copy(QORListPtrQORTrd& source, QORListPtrQORTrd& target);
  // Every non-null entry gets the list's centre as origin, registered in the
  // dictionary when one is given (point index 0 otherwise).
  static void Rectify(QORListPtrQORTrd& list, QORTrdDic* dictionary);
  // Picks one of v and -v so that a direction known up to sign always comes
  // out the same.
  static void StabilizeOrientation(QORMathVector& v);

  // One line: origin, axes, angle, indexes.
  void Dump(std::ostream& os) const;
  void Dump() const;

  // Byte primitives: little-endian, unaligned, at a running position; the
  // caller sizes the buffer (readers trust it). n <= 0 moves nothing.
  static void WriteDoubles(unsigned char* buffer, int& position, const double* values, int n);
  static void ReadDoubles(const unsigned char* buffer, int& position, double* values, int n);
  static void WriteInt(unsigned char* buffer, int& position, int value);
  static int ReadInt(const unsigned char* buffer, int& position);
  static void WriteShort(unsigned char* buffer, int& position, short value);
  static short ReadShort(const unsigned char* buffer, int& position);
  static void WriteUChar(unsigned char* buffer, int& position, unsigned char value);
  static unsigned char ReadUChar(const unsigned char* buffer, int& position);

  QORZUL_DECLARE_POOLED_NEW()

 protected:
  // origin = point, point index = index.
  void Rectify(const QORMathPoint& point, int index);
  // Axis 1 (I) or 2 (J) becomes v oriented like the old axis, its index
  // signed likewise; other axes: nothing.
  void Rectify(int axis, const QORMathVector& v, int index);

  QORMathPoint _Origin;
  QORMathVector _I, _J, _K;
  double _Angle;
  int32_t _DicIndex[4];
  VertexType _Type;
};

#endif
