/*
 * Holds the nine flags that direct a similarity search, with ready-made sets for common requests.
 * They are streamed in a long form, with a version and all nine, or a short form of seven bare
 * flags. Nothing in the bytes tells the forms apart, so reader and writer must agree on shortForm.
 */
#include "QORMathematics/QORTrdOptions.h"

#include <iostream>
#include <new>

#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"

// Arguments: isometry, positive, negative, best, full check, partial,
// with invariant, translation, tolerant.
constinit const QORTrdOptions QORTrdOptionsDefault(0, 0, 0, 1, 1, 0, 0, 0, 0);
// Positive and negative are never both set in these constants: the search skips its first pass for
// negative and its second for positive, so both together would leave it no pass.
constinit const QORTrdOptions QORTrdOptionsOnlyIdentity(1, 1, 0, 0, 1, 0, 1, 1, 0);
// Positive is set because the translation type is the same in both passes; without it a failed
// search would run twice. Best is 0, so the first solution ends the search.
constinit const QORTrdOptions QORTrdOptionsOnlyTranslation(1, 1, 0, 0, 1, 0, 0, 1, 0);
constinit const QORTrdOptions QORTrdOptionsOnlyIsometry(1, 0, 0, 1, 1, 0, 0, 0, 0);
constinit const QORTrdOptions QORTrdOptionsOnlyPositiveSimilarity(0, 1, 0, 1, 1, 0, 0, 0, 0);
constinit const QORTrdOptions QORTrdOptionsOnlyNegativeSimilarity(0, 0, 1, 1, 1, 0, 0, 0, 0);
constinit const QORTrdOptions QORTrdOptionsOnlyPositiveIsometry(1, 1, 0, 1, 1, 0, 0, 0, 0);
constinit const QORTrdOptions QORTrdOptionsOnlyNegativeIsometry(1, 0, 1, 1, 1, 0, 0, 0, 0);
constinit const QORTrdOptions QORTrdOptionsOnlyMirror(1, 0, 1, 1, 1, 0, 1, 0, 0);

namespace {
constexpr short kLongVersion = 2;
constexpr int kShortBytes = 7;
// Two bytes of version and nine flags.
constexpr int kLongBytes = 11;
}  // namespace

QORTrdOptions::~QORTrdOptions() = default;

QORTrdOptions::QORTrdOptions(const unsigned char* buffer, int& position, unsigned char shortForm) : QORTrdOptions() {
  QORTrdByteReader reader(buffer, position, -1);
  ReadStream(reader, shortForm);
  position = reader.Position();
}

HRESULT QORTrdOptions::ReadStream(QORTrdByteReader& reader, unsigned char shortForm) {
  // The short form counts as version 0, which ends after seven flags. Version 1 adds translation,
  // and 2 or higher adds tolerant mode as well.
  const short version = shortForm ? 0 : reader.ReadShort();
  unsigned char b[9] = {};
  for (int i = 0; i < 7; ++i) b[i] = reader.ReadUChar();
  if (version >= 1) b[7] = reader.ReadUChar();
  if (version >= 2) b[8] = reader.ReadUChar();
  if (reader.Failed()) return E_FAIL;
  // The stream puts the invariant flag fourth, ahead of best, full check and partial, whereas the
  // constructor takes it seventh.
  _OnlyIsometry = b[0];
  _OnlyPositiveSimilarity = b[1];
  _OnlyNegativeSimilarity = b[2];
  _OnlyWithInvariant = b[3];
  _BestSimilarity = b[4];
  _FullGeometryCheck = b[5];
  _PartialSearch = b[6];
  _OnlyTranslation = b[7];
  _TolerantMode = b[8];
  return S_OK;
}

void QORTrdOptions::Stream(unsigned char*& buffer, int& length, unsigned char shortForm) const {
  // Comes from operator new, so the caller must release it with operator delete, not free. Running
  // out of memory throws and never gives a null buffer.
  buffer = static_cast<unsigned char*>(::operator new(shortForm ? kShortBytes : kLongBytes));
  length = 0;
  if (!shortForm) QORTrd::WriteShort(buffer, length, kLongVersion);
  const unsigned char common[7] = {_OnlyIsometry,    _OnlyPositiveSimilarity, _OnlyNegativeSimilarity,
                                   _OnlyWithInvariant, _BestSimilarity,       _FullGeometryCheck,
                                   _PartialSearch};
  for (unsigned char c : common) QORTrd::WriteUChar(buffer, length, c);
  // The short form loses these two: the translation-only constant comes back from it with
  // OnlyTranslation at 0, as a plain positive isometry request.
  if (!shortForm) {
    QORTrd::WriteUChar(buffer, length, _OnlyTranslation);
    QORTrd::WriteUChar(buffer, length, _TolerantMode);
  }
}

void QORTrdOptions::Dump(std::ostream* os) const {
  std::ostream& out = os ? *os : std::cout;
  auto tf = [](unsigned char v) { return v ? "T" : "F"; };
  out << "OnlyIsometry=" << tf(_OnlyIsometry) << ", OnlyTranslation=" << tf(_OnlyTranslation)
      << ", OnlyPositiveSimilarity=" << tf(_OnlyPositiveSimilarity)
      << ", OnlyNegativeSimilarity=" << tf(_OnlyNegativeSimilarity)
      << ", OnlyWithInvariant=" << tf(_OnlyWithInvariant) << ", BestSimilarity=" << tf(_BestSimilarity)
      << ", FullGeometryCheck=" << tf(_FullGeometryCheck) << ", PartialSearch=" << tf(_PartialSearch)
      << ", TolerantMode=" << tf(_TolerantMode);
}
