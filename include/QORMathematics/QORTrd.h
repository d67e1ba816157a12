// A trihedron: the elementary local signature of a body. An origin, three
// directions I, J, K (kept as given, not normalised), the angle between I and
// J, a vertex type and four optional dictionary indexes. This header also
// holds the little-endian byte primitives every similarity stream is made of.
#ifndef QORMathematics_QORTrd_h
#define QORMathematics_QORTrd_h

#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORListValMath.h"
#include "QORMathematics/QORMathPoint.h"
#include "QORMathematics/QORMathTransformation.h"
#include "QORMathematics/QORZULPointerPList.h"
#include "QORMathematics/QORZULPooledNew.h"
#include "QORMathematics/QORZULVirtual.h"

class QORPrTrd;
class QORTrdByteReader;
class QORTrdChk;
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
  // The kinds of transformation a search looks for; 1, 3 and 6 are direct.
  enum SimilarityType : int32_t {
    DirectSimilarity = 1,
    IndirectSimilarity = 2,
    DirectIsometry = 3,
    IndirectIsometry = 4,
    MirrorSymmetry = 5,
    TranslationOnly = 6,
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

  // Matching. T carries the other trihedron onto this one: same vertex type
  // and surface, origins within the length tolerance, K then I (or the axis
  // the vertex type names under an indirect T) within the angle tolerance,
  // whatever T's scale. verbose: the verdict on standard output.
  unsigned char IsEqual(const QORMathTransformation& T, QORTrd& other, double angleTol, double squareLengthTol,
                        int verbose);
  // Translations within lengthTol, linear coefficients within angleTol.
  static unsigned char AreEqual(const QORMathTransformation& T1, const QORMathTransformation& T2, double lengthTol,
                                double angleTol);
  // A plane mirror: determinant -1, a reflection, translation along the
  // normal (not a glide).
  static unsigned char IsAMirror(const QORMathTransformation& T, double squareLengthTol);
  // The transformations of the kind that carry list1 onto T0-images of list2
  // (pairs ranked by score, seeded by the two anisotropy trihedra when both
  // are given); accepted by the checker, or without one when enough
  // trihedra correspond. TRUE when result is not empty.
  static unsigned char AreSimilar(QORListPtrQORTrd& list1, QORTrd* seed1, double size1, const QORMathTransformation& T0,
                                  QORListPtrQORTrd& list2, QORTrd* seed2, double size2, double angleTol,
                                  double squareLengthTol, QORTrdChk* checker, SimilarityType kind,
                                  QORListValQORMathTransformation& result);
  // FALSE when at least `needed` one-to-one pairs (a of listA, b of listB,
  // greedy in list order) satisfy a.IsEqual(T, b); TRUE when the lists are
  // found different. The sizes are not used.
  static unsigned char CompareTrds(QORListPtrQORTrd& listA, double sizeA, const QORMathTransformation& T,
                                   QORListPtrQORTrd& listB, double sizeB, double angleTol, double squareLengthTol,
                                   int needed, int verbose);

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

  // Scores of b mapped by T against a, 0 for a perfect fit: both axes,
  // I and J exchanged, mirror images across the bisecting plane; XProduct
  // picks the kind's score.
  static double Product(const QORTrd& a, const QORMathTransformation& T, const QORTrd& b);
  static double Symmetry(const QORTrd& a, const QORMathTransformation& T, const QORTrd& b);
  static double PMirror(const QORTrd& a, const QORMathTransformation& T, const QORTrd& b, double unused);
  static double XProduct(const QORTrd& a, const QORMathTransformation& T, const QORTrd& b, SimilarityType kind,
                         double unused);

  QORMathPoint _Origin;
  QORMathVector _I, _J, _K;
  double _Angle;
  int32_t _DicIndex[4];
  VertexType _Type;

 private:
  // The two trihedra can correspond.
  unsigned char IsIsometric(QORTrd& other, double angleTol);
  // Empties result, then fills it with the transformations that carry this
  // trihedron onto T0(other); sign +1 direct, -1 indirect.
  unsigned char IsIsometric(double size1, const QORMathTransformation& T0, QORTrd& other, double size2, int sign,
                            double angleTol, double squareLengthTol, QORListValQORMathTransformation& result);
  // Frame form (three axes each).
  unsigned char IsIsometric(QORMathPoint& P1, QORMathVector* const axes1, double size1, const QORMathTransformation& T0,
                            QORMathPoint& P2, QORMathVector* const axes2, double size2, int sign, double angleTol,
                            double squareLengthTol, QORListValQORMathTransformation& result);
  // Axis form (the ends of cylindrical holes: origin and K only).
  unsigned char IsIsometric(QORMathPoint& P1, QORMathVector& K1, double size1, const QORMathTransformation& T0,
                            QORMathPoint& P2, QORMathVector& K2, double size2, int sign, double angleTol,
                            double squareLengthTol, QORListValQORMathTransformation& result);
  friend class QORTrdMatchingAccess;  // tests of the private forms
};

#endif
