// The switches of the similarity search between two shape signatures: which
// transformations are sought, how solutions are kept, whether a partial
// match is allowed. Nine ready-made values are exported.
#ifndef QORMathematics_QORTrdOptions_h
#define QORMathematics_QORTrdOptions_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULVirtual.h"

class QORTrdByteReader;

class QOR_API QORTrdOptions : public QORZULVirtual {
 public:
  // BestSimilarity and FullGeometryCheck on, everything else off.
  constexpr QORTrdOptions()
      : _OnlyIsometry(0),
        _OnlyTranslation(0),
        _OnlyPositiveSimilarity(0),
        _OnlyNegativeSimilarity(0),
        _OnlyWithInvariant(0),
        _BestSimilarity(1),
        _FullGeometryCheck(1),
        _PartialSearch(0),
        _TolerantMode(0) {}
  // Mind the order: neither the field order nor the stream order.
  constexpr QORTrdOptions(unsigned char onlyIsometry, unsigned char onlyPositiveSimilarity,
                          unsigned char onlyNegativeSimilarity, unsigned char bestSimilarity,
                          unsigned char fullGeometryCheck, unsigned char partialSearch,
                          unsigned char onlyWithInvariant, unsigned char onlyTranslation,
                          unsigned char tolerantMode)
      : _OnlyIsometry(onlyIsometry),
        _OnlyTranslation(onlyTranslation),
        _OnlyPositiveSimilarity(onlyPositiveSimilarity),
        _OnlyNegativeSimilarity(onlyNegativeSimilarity),
        _OnlyWithInvariant(onlyWithInvariant),
        _BestSimilarity(bestSimilarity),
        _FullGeometryCheck(fullGeometryCheck),
        _PartialSearch(partialSearch),
        _TolerantMode(tolerantMode) {}
  QORTrdOptions(const QORTrdOptions& o) = default;
  QORTrdOptions& operator=(const QORTrdOptions& o) = default;
  ~QORTrdOptions() override;

  // Reads a record at position and advances it; the buffer is trusted. A
  // record that cannot be read leaves the defaults.
  QORTrdOptions(const unsigned char* buffer, int& position, unsigned char shortForm);
  // Replaces the switches by the record at the reader. Short form: seven
  // bytes. Long form: a short version, the same seven bytes, then
  // OnlyTranslation from version 1 and TolerantMode from version 2 (9, 10 or
  // 11 bytes; later versions read as 2). Switches the record lacks are 0.
  // S_OK; E_FAIL (options unchanged, reader failed) for a short stream.
  HRESULT ReadStream(QORTrdByteReader& reader, unsigned char shortForm);
  // A new buffer (global operator new; the caller releases it with the
  // global operator delete) holding the long form of version 2 (11 bytes)
  // or the short form (7 bytes, without OnlyTranslation and TolerantMode).
  void Stream(unsigned char*& buffer, int& length, unsigned char shortForm) const;

  unsigned char GetOnlyIsometry() const { return _OnlyIsometry; }
  unsigned char GetOnlyTranslation() const { return _OnlyTranslation; }
  unsigned char GetOnlyPositiveSimilarity() const { return _OnlyPositiveSimilarity; }
  unsigned char GetOnlyNegativeSimilarity() const { return _OnlyNegativeSimilarity; }
  unsigned char GetOnlyWithInvariant() const { return _OnlyWithInvariant; }
  unsigned char GetBestSimilarity() const { return _BestSimilarity; }
  unsigned char GetFullGeometryCheck() const { return _FullGeometryCheck; }
  unsigned char GetPartialSearch() const { return _PartialSearch; }
  unsigned char GetTolerantMode() const { return _TolerantMode; }

  // OnlyWithInvariant has no setter: the constructor or a stream sets it.
  void SetOnlyIsometry(unsigned char v) { _OnlyIsometry = v; }
  void SetOnlyTranslation(unsigned char v) { _OnlyTranslation = v; }
  void SetOnlyPositiveSimilarity(unsigned char v) { _OnlyPositiveSimilarity = v; }
  void SetOnlyNegativeSimilarity(unsigned char v) { _OnlyNegativeSimilarity = v; }
  void SetBestSimilarity(unsigned char v) { _BestSimilarity = v; }
  void SetFullGeometryCheck(unsigned char v) { _FullGeometryCheck = v; }
  void SetPartialSearch(unsigned char v) { _PartialSearch = v; }
  void SetTolerantMode(unsigned char v) { _TolerantMode = v; }

  // One line without its end, each switch as T or F; null: standard output.
  void Dump(std::ostream* os) const;

 private:
  unsigned char _OnlyIsometry;
  unsigned char _OnlyTranslation;
  unsigned char _OnlyPositiveSimilarity;
  unsigned char _OnlyNegativeSimilarity;
  unsigned char _OnlyWithInvariant;
  unsigned char _BestSimilarity;
  unsigned char _FullGeometryCheck;
  unsigned char _PartialSearch;
  unsigned char _TolerantMode;
};

// Built at compile time: ready before any load-time code runs.
extern QOR_API const QORTrdOptions QORTrdOptionsDefault;
extern QOR_API const QORTrdOptions QORTrdOptionsOnlyIdentity;
extern QOR_API const QORTrdOptions QORTrdOptionsOnlyTranslation;
extern QOR_API const QORTrdOptions QORTrdOptionsOnlyIsometry;
extern QOR_API const QORTrdOptions QORTrdOptionsOnlyPositiveSimilarity;
extern QOR_API const QORTrdOptions QORTrdOptionsOnlyNegativeSimilarity;
extern QOR_API const QORTrdOptions QORTrdOptionsOnlyPositiveIsometry;
extern QOR_API const QORTrdOptions QORTrdOptionsOnlyNegativeIsometry;
extern QOR_API const QORTrdOptions QORTrdOptionsOnlyMirror;

#endif
