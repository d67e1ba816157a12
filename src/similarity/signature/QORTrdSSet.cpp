/*
 * Owns a list of sets with their scale and an optional dictionary, converts them to and from one
 * byte stream, and compares two such signatures. A stream is a 21-byte header followed by a
 * payload that may be compressed. Stream fills the payload first and writes the header last,
 * because the header carries the payload's lengths. ReadStream checks the header, restores the
 * payload, then reads the dictionary before the sets, which are given it to read with. Sets and
 * dictionary belong to the object, and DeleteContents frees them on destruction and before a new
 * read.
 */
#include "QORMathematics/QORTrdSSet.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdDic.h"
#include "QORMathematics/QORTrdOptions.h"
#include "QORMathematics/QORTrdRep.h"
#include "QORMathematics/QORTrdReport.h"
#include "QORMathematics/QORTrdSet.h"
#include "QORMathematics/QORWeekVersioning.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "platform/compress/QORSysCompress.h"
#include "similarity/search/QORTrdOutOfMemory.h"

QORZUL_DEFINE_POOLED_NEW_N(QORTrdSSet, "TEMP", 3)

namespace {

// Bytes before the payload: version 1, set count 4, scale 8, raw length 4 and stored length 4,
// which makes 21. Both ReadStream and Stream depend on this sum.
constexpr int kHeader = 21;
// Deflate restores at most about 1032 bytes per stored byte: a larger
// stored raw length is damage, and must not size an allocation.
constexpr int64_t kMaxExpansion = 1032;
constexpr int64_t kExpansionSlack = 64;

}  // namespace

// Takes over the sets and the dictionary, which the destructor deletes. Clearing the caller's
// dictionary pointer leaves one owner; the caller's list still holds the set pointers and must not
// delete them.
QORTrdSSet::QORTrdSSet(double scale, const QORListPtrQORTrdSet& sets, QORTrdDic*& dictionary)
    : _Sets(sets), _Scale(scale), _Dictionary(dictionary) {
  dictionary = nullptr;
}

// No length is known here, so -1 lets the header be read without a real end, and its stored length
// then bounds the payload. A failed read leaves an object without sets or dictionary.
QORTrdSSet::QORTrdSSet(unsigned char*& buffer, unsigned char freeBuffer) : _Scale(0.0), _Dictionary(nullptr) {
  ReadStream(buffer, -1);
  if (freeBuffer && buffer) {
    delete[] buffer;
    buffer = nullptr;
  }
}

QORTrdSSet::QORTrdSSet(char*) : _Scale(0.0), _Dictionary(nullptr) {
  std::cout << "Error: QORTrdSSet(char* ioStream) is deprecated." << std::endl;
  QORZULnull();
}

QORTrdSSet::~QORTrdSSet() { DeleteContents(); }

void QORTrdSSet::DeleteContents() {
  for (int i = _Sets.Size(); i >= 1; --i) delete _Sets[i];
  _Sets.RemoveAll();
  delete _Dictionary;
  _Dictionary = nullptr;
}

// New sets and dictionary stay in locals until everything has been read, so a failure leaves the
// object with neither. _Scale may already hold the new value by then.
HRESULT QORTrdSSet::ReadStream(const unsigned char* buffer, int length) {
  DeleteContents();
  QORTrdByteReader header(buffer, 0, length);
  const unsigned char version = header.ReadUChar();
  const int count = header.ReadInt();
  double scale = 0.0;
  header.ReadDoubles(&scale, 1);
  const int raw = header.ReadInt();
  const int stored = header.ReadInt();
  if (header.Failed()) return E_FAIL;
  _Scale = scale;
  if (count < 0 || stored < 0 || raw < 0 || header.Remaining() < stored) return E_FAIL;
  // The product is computed in 64 bits. With 10 stored bytes, raw may be at most 1032 * 10 + 64 =
  // 10384.
  if (raw > kMaxExpansion * stored + kExpansionSlack) return E_FAIL;

  const unsigned char* payload = buffer + kHeader;
  int payloadLength = stored;
  std::unique_ptr<unsigned char[]> restored;
  // A raw length of 0 marks an uncompressed payload, which is read in place from the caller's
  // buffer.
  if (raw != 0) {
    restored.reset(new (std::nothrow) unsigned char[raw]);
    if (!restored) return E_FAIL;
    uint64_t n = static_cast<uint64_t>(raw);
    // A payload that restores to fewer bytes than stored is damaged too:
    // the sets would be read from bytes nobody wrote.
    if (QORSysUncompress(payload, static_cast<uint64_t>(stored), restored.get(), &n) != 0 ||
        n != static_cast<uint64_t>(raw))
      return E_FAIL;
    payload = restored.get();
    payloadLength = raw;
  }

  QORTrdByteReader reader(payload, 0, payloadLength);
  std::unique_ptr<QORTrdDic> dictionary;
  if (version >= 4) {
    dictionary = std::make_unique<QORTrdDic>();
    if (dictionary->ReadStream(reader) != S_OK) return E_FAIL;
  }
  // Refuses a set count the payload cannot hold before any set is allocated: 100 sets in version 3
  // need at least 1300 bytes.
  if (!reader.HasRecords(count, version < 3 ? 5 : 13)) return E_FAIL;
  QORListPtrQORTrdSet sets;
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    QORTrdSet* s = new QORTrdSet(static_cast<unsigned char>(0));
    ok = s->ReadStream(reader, dictionary.get(), version) == S_OK;
    if (ok)
      sets.Append(s);
    else
      delete s;
  }
  // Leftover payload bytes fail the read just as a bad set does. The sets read so far are plain
  // pointers in a local list, so they are deleted by hand; the dictionary is freed by its
  // unique_ptr.
  if (!ok || reader.Remaining() != 0) {
    for (int i = sets.Size(); i >= 1; --i) delete sets[i];
    return E_FAIL;
  }
  _Sets = sets;
  _Dictionary = dictionary.release();
  return S_OK;
}

// On success the caller receives a new[] buffer and must delete[] it. On failure buffer is null
// and length is 0.
HRESULT QORTrdSSet::Stream(unsigned char*& buffer, int& length, int level) {
  buffer = nullptr;
  length = 0;
  const int version = _Dictionary ? 4 : 3;
  // Null entries go first, because the loops below dereference each set and the count in the
  // header must equal the number of sets written.
  _Sets.RemoveNulls();
  int64_t total = _Dictionary ? _Dictionary->GetStreamSize() : 0;
  for (int i = 1; i <= _Sets.Size(); ++i) total += _Sets[i]->GetStreamSize(version);
  // The sum is kept in 64 bits so that it can be tested before it is narrowed to int. The limit
  // leaves room for the header and one extra byte.
  if (total > INT_MAX - kHeader - 1) return E_FAIL;
  const int R = static_cast<int>(total);

  std::unique_ptr<unsigned char[]> payload(new (std::nothrow) unsigned char[R > 0 ? R : 1]);
  if (!payload) return E_FAIL;
  unsigned char* p = payload.get();
  int position = 0;
  if (_Dictionary) _Dictionary->Stream(p, position);
  for (int i = 1; i <= _Sets.Size(); ++i) _Sets[i]->Stream(p, position, version);
  if (position != R) return E_FAIL;

  int raw = 0, L = R;
  // An empty payload stays as it is: a stored raw length of 0 already means
  // "not compressed".
  if (level != 0 && R > 0) {
    // n goes in as the capacity of the output and comes back as the compressed size. If memory or
    // compression fails, raw stays 0 and the payload goes out uncompressed.
    uint64_t n = QORSysCompressBound(static_cast<uint64_t>(R));
    std::unique_ptr<unsigned char[]> compressed(
        n <= static_cast<uint64_t>(INT_MAX) ? new (std::nothrow) unsigned char[n] : nullptr);
    if (compressed && QORSysCompress2(payload.get(), static_cast<uint64_t>(R), level, compressed.get(), &n) == 0 &&
        n <= static_cast<uint64_t>(INT_MAX - kHeader - 1)) {
      payload = std::move(compressed);
      raw = R;
      L = static_cast<int>(n);
    }
  }

  unsigned char* out = new (std::nothrow) unsigned char[kHeader + 1 + L];
  if (!out) return E_FAIL;
  int at = 0;
  QORTrd::WriteUChar(out, at, static_cast<unsigned char>(version));
  QORTrd::WriteInt(out, at, _Sets.Size());
  QORTrd::WriteDoubles(out, at, &_Scale, 1);
  QORTrd::WriteInt(out, at, raw);
  QORTrd::WriteInt(out, at, L);
  if (L > 0) std::memcpy(out + at, payload.get(), static_cast<size_t>(L));
  buffer = out;
  length = kHeader + L;
  return S_OK;
}

HRESULT QORTrdSSet::Stream(char*& buffer, int& length, int level) {
  std::cout << "Error: QORTrdSSet::Stream(char*& oStream, ... is deprecated." << std::endl;
  if (GetWeekVersioning("SS", 8, "QORTrdSSet_Stream_Deprecated", 1)) QORZULnull();
  unsigned char* out = nullptr;
  const HRESULT rc = Stream(out, length, level);
  buffer = reinterpret_cast<char*>(out);
  return rc;
}

HRESULT QORTrdSSet::IsSimilar(QORSoftwareConfiguration& configuration, QORTrdSSet& other, double ratio,
                              const QORTrdOptions& options, QORTrdReport& report) try {
  if (&other == this) return S_OK;
  const double s1 = _Scale, s2 = other._Scale;
  const double eps = QORGetDefaultTolerance().EpsgForRelativeTest();
  // The tolerance grows with the scales, and the added 1 keeps it from vanishing near zero. Scales
  // further apart than this settle the answer without comparing any set.
  if (std::fabs(s1 - s2) > (std::fmax(std::fabs(s1), std::fabs(s2)) + 1.0) * eps) return S_FALSE;
  // This is the square of a thousandth of the scale. A scale of 1000 gives 1000 * 1e-6 * 1000 = 1,
  // so a length tolerance of 1.
  const double squareLengthTol = s1 * 1e-6 * s1;
  QORListPtrQORTrdRep reps1, reps2;
  for (int i = 1; i <= _Sets.Size(); ++i) reps1.Append(_Sets[i]);
  for (int i = 1; i <= other._Sets.Size(); ++i) reps2.Append(other._Sets[i]);
  return QORTrdRep::AreIsometric(configuration, reps1, reps2, 0.04, squareLengthTol, ratio, options, report);
} catch (const std::bad_alloc&) {
  qor::similarity::RaiseNoMoreMemory("QORTrdSSet", __LINE__);
}

HRESULT QORTrdSSet::IsSimilar(QORTrdSSet&, double, QORTrdReport&) { return E_FAIL; }
HRESULT QORTrdSSet::IsSimilar(QORTrdSSet&, double, const QORTrdOptions&, QORTrdReport&) { return E_FAIL; }

void QORTrdSSet::Dump(std::ostream* os) const {
  if (!os) return;
  *os << "Scale=" << _Scale << std::endl;
  for (int i = 1; i <= _Sets.Size(); ++i)
    if (_Sets[i]) _Sets[i]->Dump(*os);
  if (_Dictionary) _Dictionary->Dump(*os);
}
