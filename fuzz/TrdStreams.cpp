// Similarity streams: the first byte picks the record (plain trihedra,
// a dictionary followed by indexed trihedra, search options long and short,
// turned-shape options, trihedron sets plain or after a dictionary), the
// rest is the stream. Reading stays inside the
// bytes, and what reads cleanly writes back to the bytes it came from.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "QORMathematics/QORIsTurnedOptions.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdDic.h"
#include "QORMathematics/QORTrdOptions.h"
#include "QORMathematics/QORTrdSet.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Check(bool ok) {
  if (!ok) std::abort();
}

void SameAs(const unsigned char* data, int from, int to, const Bytes& written) {
  Check(static_cast<int>(written.size()) == to - from);
  Check(written.empty() || std::memcmp(data + from, written.data(), written.size()) == 0);
}

// Records one after another until the stream ends or breaks.
void ReadTrihedra(const unsigned char* data, QORTrdByteReader& r, QORTrdDic* dic, unsigned char version) {
  const unsigned char written = dic ? 4 : 3;
  while (r.Remaining() > 0) {
    const int start = r.Position();
    QORTrd t;
    if (t.ReadStream(r, dic, version) != S_OK) {
      Check(r.Failed());
      return;
    }
    Bytes w(QORTrd::GetStreamSize(written));
    unsigned char* p = w.data();
    int pos = 0;
    t.Stream(p, pos, written);
    SameAs(data, start, r.Position(), w);
  }
}

// Sets one after another; a set whose stored size is negative writes its
// computed size instead, so only the others must come back byte for byte.
void ReadSets(const unsigned char* data, QORTrdByteReader& r, QORTrdDic* dic, unsigned char version) {
  while (r.Remaining() > 0) {
    const int start = r.Position();
    QORTrdSet s(0);
    if (s.ReadStream(r, dic, version) != S_OK) {
      Check(r.Failed());
      return;
    }
    s.GetAnisotropy();
    // The stored size, before GetSize computes one in its place.
    double stored = 0.0;
    std::memcpy(&stored, data + start + 5, sizeof stored);
    if (stored < 0.0) continue;
    Bytes w(s.GetStreamSize(version));
    unsigned char* p = w.data();
    int pos = 0;
    s.Stream(p, pos, version);
    SameAs(data, start, r.Position(), w);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t n) {
  if (n == 0 || n > INT_MAX) return 0;
  const int kind = raw[0] % 8;
  // A copy of exactly the stream, so that a read past it is a read outside.
  const Bytes bytes(raw + 1, raw + n);
  const unsigned char* data = bytes.data();
  const int size = static_cast<int>(bytes.size());
  QORTrdByteReader r(data, 0, size);
  switch (kind) {
    case 0:
    case 1:  // without a dictionary every version reads the plain record
      ReadTrihedra(data, r, nullptr, kind == 0 ? 3 : 4);
      break;
    case 2: {
      QORTrdDic dic;
      if (dic.ReadStream(r) != S_OK) break;
      Bytes w(dic.GetStreamSize());
      unsigned char* p = w.data();
      int pos = 0;
      dic.Stream(p, pos);
      // Negative counts read as empty lists and write back as zeros.
      int head = 0;
      const int points = QORTrd::ReadInt(data, head), vectors = QORTrd::ReadInt(data, head);
      if (points >= 0 && vectors >= 0) SameAs(data, 0, r.Position(), w);
      ReadTrihedra(data, r, &dic, 4);
      break;
    }
    case 3:
    case 4: {
      QORTrdOptions o;
      const unsigned char shortForm = kind == 4;
      if (o.ReadStream(r, shortForm) != S_OK) break;
      unsigned char* buffer = nullptr;
      int length = 0;
      o.Stream(buffer, length, shortForm);
      Bytes w(buffer, buffer + length);
      ::operator delete(buffer);
      if (shortForm) {
        SameAs(data, 0, r.Position(), w);
      } else {
        Check(r.Position() >= 9 && r.Position() <= 11);
        SameAs(data, 2, 9, Bytes(w.begin() + 2, w.begin() + 9));
      }
      break;
    }
    case 6:
      ReadSets(data, r, nullptr, 3);
      break;
    case 7: {
      QORTrdDic dic;
      if (dic.ReadStream(r) == S_OK) ReadSets(data, r, &dic, 4);
      break;
    }
    case 5: {
      QORIsTurnedOptions o;
      if (o.ReadStream(r) != S_OK) break;
      unsigned char* buffer = nullptr;
      int length = 0;
      o.Stream(buffer, length);
      Bytes w(buffer + 2, buffer + 4);  // the version is not kept
      std::free(buffer);
      SameAs(data, 2, r.Position(), w);
      break;
    }
  }
  return 0;
}
