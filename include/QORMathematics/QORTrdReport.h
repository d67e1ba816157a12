// The result of an isometry search: the transformation carrying side 0 (the
// first rep list) onto side 1, the share of mass it matches, the pairing of
// the reps of both sides with their tags, and the further solutions as
// alternative reports. Callers derive from it to receive progress and to
// post-process the result through the virtual hooks. A report is used by
// one thread at a time; distinct reports may be used from any threads.
#ifndef QORMathematics_QORTrdReport_h
#define QORMathematics_QORTrdReport_h

#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathTransformation.h"
#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORRawCollQORULONGPTR.h"
#include "QORMathematics/QORZULPointerPList.h"
#include "QORMathematics/QORZULVirtual.h"

class QORGeoFactory;
class QORSoftwareConfiguration;
class QORTrdByteReader;
class QORZULProgressBar;

class QOR_API QORTrdReport : public QORZULVirtual {
 public:
  // Empty: no reps, identity, similarity 0.
  QORTrdReport();
  // Alternatives deep-copied; reps borrowed like the source's.
  QORTrdReport(const QORTrdReport& other);
  // Reads a report stream at position and advances it; the buffer is
  // trusted as far as the stream describes itself. A stream that cannot be
  // read leaves an empty report.
  QORTrdReport(const unsigned char* buffer, int& position);
  // Deletes the alternatives.
  ~QORTrdReport() override;
  // Own alternatives deleted, the source's non-null ones deep-copied.
  QORTrdReport& operator=(const QORTrdReport& other);

  // A new report equal to this one but without alternatives.
  virtual QORTrdReport* Clone() const;
  // Called once by the search on its final report; S_OK and nothing here.
  virtual HRESULT MatchAdjacentReps(QORSoftwareConfiguration& configuration, double angleTol, double squareLengthTol);
  virtual void CreateSimilarBodies(QORSoftwareConfiguration* configuration, QORGeoFactory* factory);
  // Called for each side-0 position the search visits; nothing here.
  virtual void SetProgress(double done, double total);

  // Takes ownership and nulls the caller's pointer; null is ignored.
  void Append(QORTrdReport*& alternative);
  // out receives the alternatives (the caller then owns them); none remain.
  void GetAlternatives(QORListPtrQORTrdReport& out);

  // Copies of the lists, T and the similarity; the tags are not touched.
  void Set(const QORMathTransformation& T, double similarity, QORListPtrQORTrdRep& reps0, QORListPtrQORTrdRep& reps1,
           QORRawCollint& map0, QORRawCollint& map1);
  // Fills each empty tag list from its reps (0 for a null one); a filled
  // list stays as it is. The alternatives too.
  void SetRepTag();
  void SetProgressBar(QORZULProgressBar* bar) { _ProgressBar = bar; }
  QORZULProgressBar* GetProgressBar() const { return _ProgressBar; }

  void GetTransformation(QORMathTransformation& out) const { out = _Transformation; }
  double GetSimilarity() const { return _Similarity; }
  // Both sides have entries and every one is fully mapped.
  unsigned char IsFullyIsometric() const;
  // count: the side's reps; matched: its fully mapped entries.
  void GetMatchedFacesCount(int& matched0, int& count0, int& matched1, int& count1) const;
  void GetMatchedFacesCount(int& fully0, int& fully1, int& partially0, int& partially1, int& not0, int& not1) const;
  // Parallel lists of pairs (entry n of out0 with entry n of out1), or the
  // reps of no pair; appended to; S_OK.
  HRESULT GetFullyMappedRep(QORListPtrQORTrdRep& out0, QORListPtrQORTrdRep& out1);
  HRESULT GetPartiallyMappedRep(QORListPtrQORTrdRep& out0, QORListPtrQORTrdRep& out1);
  HRESULT GetNotMappedRep(QORListPtrQORTrdRep& out0, QORListPtrQORTrdRep& out1);
  // out[s]: the reps of side s no other rep is fully mapped to, nulls removed.
  void GetUnMatchedReps(QORListPtrQORTrdRep* const out);
  // Appends, for each report, the positive side-0 entry at position.
  static void GetMappedIndexes(QORListPtrQORTrdReport& reports, int position, QORRawCollint& out);

  // A new buffer (global operator new, the caller frees it) holding the
  // report; empty tag lists are filled first.
  void Stream(unsigned char*& buffer, int& length) const;
  // Writes at position (the caller sized the buffer) and advances it; each
  // side carries exactly one tag per map entry.
  void Write(unsigned char* buffer, int& position) const;
  // Replaces the report by the stream at the reader (rep lists empty). S_OK;
  // E_FAIL (the report unchanged, the reader failed) for a short stream or
  // alternatives nested deeper than kMaxStreamDepth.
  HRESULT ReadStream(QORTrdByteReader& reader);
  static constexpr int kMaxStreamDepth = 64;

  // Standard output when os is null.
  void Dump(std::ostream* os) const;

  // Solution order: by deviation, then identity, translation, rotation,
  // reflection, other, then by translation length; -1, 0 or 1. Null is 0.
  static int Compare2Values(QORTrdReport* a, QORTrdReport* b);
  // 0 when the reports agree, 1 otherwise; the findings go to os (standard
  // output when null). Fills empty tag lists of both.
  static int Compare(QORTrdReport& a, QORTrdReport& b, double lengthTol, double angleTol, std::ostream* os);

 protected:
  // Fully (fully != 0) or partially; E_FAIL for a position out of range.
  HRESULT SetMatching(int position0, int position1, unsigned char fully);
  const QORListPtrQORTrdRep& GetRep(int side) const { return _Rep[side]; }
  const QORRawCollint& GetRepMap(int side) const { return _RepMap[side]; }

 private:
  HRESULT GetMappedRep(QORListPtrQORTrdRep& fully0, QORListPtrQORTrdRep& fully1, QORListPtrQORTrdRep& partially0,
                       QORListPtrQORTrdRep& partially1, QORListPtrQORTrdRep& not0, QORListPtrQORTrdRep& not1);
  int GetStreamLength() const;
  HRESULT ReadStream(QORTrdByteReader& reader, int depth);
  void FillTags() const;
  // Tag k of the side, 0 beyond the list (tags kept from an earlier search
  // may be fewer than the entries).
  uint32_t TagAt(int side, int64_t k) const;
  int MapAt(int side, int k) const;
  void GetDeviation(double& deviation, double& size);
  void DeleteAlternatives();

  QORListPtrQORTrdRep _Rep[2];
  QORRawCollint _RepMap[2];
  mutable QORRawCollQORULONG32 _RepTag[2];
  QORMathTransformation _Transformation;
  double _Similarity;
  QORListPtrQORTrdReport _Alternatives;
  QORZULProgressBar* _ProgressBar;
};

#endif
