// The dictionary of an indexed shape signature: every point and every
// direction stored once, directions up to sign (a trihedron keeps the sign
// in its index). Indexes run from 1.
#ifndef QORMathematics_QORTrdDic_h
#define QORMathematics_QORTrdDic_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORMathPoint.h"
#include "QORMathematics/QORZULPooledNew.h"
#include "QORMathematics/QORZULVirtual.h"

class QORTrdByteReader;

class QOR_API QORTrdDic : public QORZULVirtual {
 public:
  QORTrdDic();
  QORTrdDic(const QORTrdDic& other);
  QORTrdDic& operator=(const QORTrdDic& other);
  ~QORTrdDic() override;

  // Reads one record at position and advances it; the buffer is trusted. A
  // record that cannot be read leaves the dictionary empty.
  QORTrdDic(const unsigned char* buffer, int& position);
  // Replaces the entries by the record at the reader: int P, int V, then P
  // points and V vectors of three doubles (a count below 1 reads none).
  // S_OK; E_FAIL (entries unchanged, reader failed) when the entries the
  // counts announce are not all in the stream.
  HRESULT ReadStream(QORTrdByteReader& reader);

  // Appends p (points are never merged); its index.
  int Add(const QORMathPoint& p);
  // The signed index of a stored vector equal to v or to -v within the angle
  // epsilon (the last stored wins), v appended when none is.
  int Add(const QORMathVector& v);
  // Index 0 or one outside the list stops the process as the list does.
  void Read(int index, QORMathPoint& p) const;
  // Vector |index|, reversed for a negative index.
  void Read(int index, QORMathVector& v) const;
  int GetPointCount() const { return _Points.Size(); }
  int GetVectorCount() const { return _Vectors.Size(); }

  // 8 + 24 (P + V).
  int GetStreamSize() const;
  // Writes the record into the caller's buffer at position and advances it.
  void Stream(unsigned char*& buffer, int& position) const;
  // Each point, then each vector, one per line.
  void Dump(std::ostream& os) const;
  void Dump() const;

  QORZUL_DECLARE_POOLED_NEW()

 private:
  QORListValQORMathPoint _Points;
  QORListValQORMathVector _Vectors;
};

#endif
