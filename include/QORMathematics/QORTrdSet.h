// The trihedra of one face: the face's surface type, its size (the largest
// distance between two trihedron origins) and, when the origins spread
// differently in three directions, an anisotropy trihedron giving the set a
// frame of its own. The library's own representative.
#ifndef QORMathematics_QORTrdSet_h
#define QORMathematics_QORTrdSet_h

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdRep.h"
#include "QORMathematics/QORZULPooledNew.h"

class QORTrdByteReader;
class QORTrdDic;

// The anisotropy trihedron of a set (vertex type 5) with the ratios of the
// origins' scatter: smallest and middle extent over the largest. From the
// general heap.
class QOR_API QORTrdAnisotropy : public QORTrd {
 public:
  QORTrdAnisotropy(const QORMathPoint& origin, const QORMathVector& I, const QORMathVector& J,
                   const QORMathVector& K, double smallRatio, double middleRatio);
  QORTrdAnisotropy(const QORTrdAnisotropy& other) = default;
  ~QORTrdAnisotropy() override;
  double GetSmallRatio() const { return _SmallRatio; }
  double GetMiddleRatio() const { return _MiddleRatio; }

  static void* operator new(std::size_t bytes);
  static void operator delete(void* p) noexcept;

 private:
  double _SmallRatio;
  double _MiddleRatio;
};

class QOR_API QORTrdSet : public QORTrdRep {
 public:
  // Surface type 0 is unspecified and matches every type; 3 and 255 are the
  // types a cylindrical hole may carry.
  explicit QORTrdSet(unsigned char surfaceType);
  // The trihedra copied (null entries dropped), the anisotropy too.
  QORTrdSet(const QORTrdSet& other);
  QORTrdSet& operator=(const QORTrdSet&) = delete;
  // Deletes its trihedra and its anisotropy trihedron.
  ~QORTrdSet() override;

  // Reads one set record at position and advances it; the buffer is trusted
  // as far as the record describes itself. A record that cannot be read
  // leaves an empty set.
  QORTrdSet(const unsigned char* buffer, int& position, QORTrdDic* dictionary, unsigned char version);
  // Replaces the set by the record at the reader: surface type, count, the
  // size from version 3, the trihedron records; tag 0, anisotropy computed
  // at once. S_OK; E_FAIL (the set unchanged, reader failed) for a short
  // stream, a negative count, a count the stream cannot hold or a trihedron
  // that cannot be read.
  HRESULT ReadStream(QORTrdByteReader& reader, QORTrdDic* dictionary, unsigned char version);
  // Removes the null entries (the list changes), then 5 (version < 3) or 13
  // plus the trihedron records.
  int GetStreamSize(int version);
  // Writes the record into the caller's buffer; removes the null entries.
  void Stream(unsigned char*& buffer, int& position, int version);

  QORTrdSet* GetAsTrdSet() override { return this; }
  unsigned char IsIsometric(const QORMathTransformation& T0, QORTrdRep& other, const double& angleTol,
                            const double& squareLengthTol, QORTrdChk* checker, QORTrd::SimilarityType kind,
                            unsigned char withInvariant, QORListValQORMathTransformation& result) override;
  unsigned char IsEqual(const QORMathTransformation& T, QORTrdRep& other, const double& angleTol,
                        const double& squareLengthTol, QORTrdRep* rep1, QORTrdRep* rep2) override;
  // -1 until two non-null trihedra give a largest distance.
  double GetSize() override;
  void SetSize(double size) { _Size = size; }
  QORListPtrQORTrd& Trd() override { return _Trd; }
  unsigned int GetTag() override { return _Tag; }
  void SetTag(unsigned int tag) { _Tag = tag; }
  unsigned char GetSurfaceType() const { return _SurfaceType; }

  // Computed on first need (at most once); null when the origins give no frame.
  QORTrd* GetAnisotropy();
  // No later computation; a trihedron already computed stays.
  void InactivateAnisotropy() { _AnisotropyState = 0xFF; }

  void Dump(std::ostream& os) const;

  QORZUL_DECLARE_POOLED_NEW()

 private:
  void ComputeAnisotropy();
  unsigned char IsACylindricalHole() const;
  // The two hole axes lie on one line and their segments overlap.
  static unsigned char AreCylindricalHoleSimilar(QORListPtrQORTrd& list1, const QORMathTransformation& T,
                                                 QORListPtrQORTrd& list2, const double& lengthTol);
  void DeleteContents();
  friend class QORTrdSetAccess;  // tests of the private rules

  uint32_t _Tag;
  double _Size;
  unsigned char _SurfaceType;
  QORTrdAnisotropy* _Anisotropy;
  unsigned char _AnisotropyState;  // 0 not computed, 1 computed, 0xFF off
  QORListPtrQORTrd _Trd;
};

#endif
