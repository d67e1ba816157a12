// The shape signature of a body: its model scale and one trihedron set per
// face, optionally with a dictionary holding shared points and directions
// once. Stored by callers as a byte stream (its payload optionally
// compressed) and compared with another signature by the isometry search.
// A signature is used by one thread at a time (a search reads both); distinct
// signatures may be used from any threads.
#ifndef QORMathematics_QORTrdSSet_h
#define QORMathematics_QORTrdSSet_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULPointerPList.h"
#include "QORMathematics/QORZULPooledNew.h"
#include "QORMathematics/QORZULVirtual.h"

class QORSoftwareConfiguration;
class QORTrdDic;
class QORTrdOptions;
class QORTrdReport;

class QOR_API QORTrdSSet : public QORZULVirtual {
 public:
  // Takes the sets (the signature owns them from now on) and the
  // dictionary, nulling the caller's pointer.
  QORTrdSSet(double scale, const QORListPtrQORTrdSet& sets, QORTrdDic*& dictionary);
  // Reads a signature stream; its header is trusted, the payload is read
  // within the length the header gives. A stream that cannot be read or
  // restored gives an empty signature. freeBuffer != 0: the caller's buffer
  // is then released (delete[]) and nulled.
  QORTrdSSet(unsigned char*& buffer, unsigned char freeBuffer);
  // Obsolete: prints its deprecation and raises the null-pointer error.
  explicit QORTrdSSet(char* stream);
  QORTrdSSet(const QORTrdSSet&) = delete;
  QORTrdSSet& operator=(const QORTrdSSet&) = delete;
  // Deletes the sets and the dictionary.
  ~QORTrdSSet() override;

  // Replaces the signature by the stream of length bytes (a negative
  // length trusts the header as the constructor does). S_OK; E_FAIL with an
  // empty signature (the scale as read) for a short or damaged stream, a
  // payload that does not restore to its stored length, or bytes left over.
  HRESULT ReadStream(const unsigned char* buffer, int length);

  // A new buffer (new[], the caller releases it with delete[]) holding the
  // stream: version 4 with a dictionary, else 3. Level 0 stores the payload
  // as it is, another level compresses it (a failed compression stores it
  // as it is). Null sets are removed first. S_OK; E_FAIL with buffer null and
  // length 0 when a buffer cannot be had or the records do not fit.
  HRESULT Stream(unsigned char*& buffer, int& length, int level);
  // Obsolete: prints its deprecation, then raises the null-pointer error
  // unless the code-evolution flag "QORTrdSSet_Stream_Deprecated" is off.
  HRESULT Stream(char*& buffer, int& length, int level);

  // The isometry search on the two signatures' sets: S_OK with the report
  // filled, S_FALSE when not similar (different scales included), E_FAIL
  // for a bad ratio. A signature is similar to itself (report untouched).
  HRESULT IsSimilar(QORSoftwareConfiguration& configuration, QORTrdSSet& other, double ratio,
                    const QORTrdOptions& options, QORTrdReport& report);
  // Obsolete forms: E_FAIL.
  HRESULT IsSimilar(QORTrdSSet& other, double ratio, QORTrdReport& report);
  HRESULT IsSimilar(QORTrdSSet& other, double ratio, const QORTrdOptions& options, QORTrdReport& report);

  double GetScale() const { return _Scale; }
  const QORListPtrQORTrdSet& GetSets() const { return _Sets; }
  QORTrdDic* GetDictionary() const { return _Dictionary; }

  // Nothing when os is null.
  void Dump(std::ostream* os) const;

  QORZUL_DECLARE_POOLED_NEW()

 private:
  void DeleteContents();

  QORListPtrQORTrdSet _Sets;
  double _Scale;
  QORTrdDic* _Dictionary;
};

#endif
