// Run-length coders over a coded region, in words for int images and in
// bytes for byte images and byte streams. Both directions index the values by
// their place in the region walk, so streams of every outer level read back.
#include <algorithm>
#include <cstdint>

#include "wavelet/coders/QORCoderCommon.h"
#include "wavelet/coders/QORCoderStreams.h"
#include "wavelet/coders/QORWaveletCoders.h"

namespace qor::wavelet {
namespace {

template <class Token>
class TokenWriter {
 public:
  TokenWriter(Token* out, int64_t capacity) : out_(out), cap_(out ? capacity : 0) {}
  void Put(int32_t t) {
    if (cap_ >= 0 && size_ >= cap_) {
      ok_ = false;
      return;
    }
    out_[size_++] = static_cast<Token>(t);
  }
  void Restart() { size_ = 0; }
  int64_t Size() const { return size_; }
  bool Ok() const { return ok_; }

 private:
  Token* out_;
  int64_t cap_;  // negative: not given
  int64_t size_ = 0;
  bool ok_ = true;
};

// Token alphabets: words hold any count, bytes cut literals at 127 values
// and runs at 128 copies (token 0x80).
struct WordForm {
  using Token = int;
  static constexpr int64_t kMaxLiteral = INT32_MAX;
  static constexpr int64_t kMaxRun = INT32_MAX;
  static int32_t Read(const Token* in, int64_t i) { return in[i]; }
};
struct ByteForm {
  using Token = unsigned char;
  static constexpr int64_t kMaxLiteral = 127;
  static constexpr int64_t kMaxRun = 128;
  static int32_t Read(const Token* in, int64_t i) { return static_cast<signed char>(in[i]); }
};

template <class Form, class Elem>
class Encoder {
 public:
  Encoder(const Elem* image, const CodedRegion& region, typename Form::Token* out, int64_t capacity)
      : image_(image), region_(region), out_(out, capacity) {}

  int Run() {
    const int64_t n = region_.Size();
    if (!EncodableSize(n)) return -1;
    if (n == 0) {
      out_.Put(0);  // an empty raw form
      return Result();
    }
    const int64_t budgetBase = region_.OuterSize();
    int64_t s = 0;
    // The head of a stream without an inner block needs three equal values
    // to start a run; everywhere else two do.
    int64_t scan = region_.HasInner() ? 0 : 1;
    enum { kProbe, kRun, kLiteral } state = kProbe;
    for (;;) {
      if (state == kProbe) {
        int eq = 1;
        const int32_t head = V(s);
        for (;;) {
          if (scan == n) {
            WriteLiteral(s, n - s);
            return End();
          }
          if (V(scan) != head) {
            state = kLiteral;
            break;
          }
          if (++eq == 3) {
            state = kRun;
            break;
          }
          ++scan;
        }
      } else if (state == kRun) {
        const int32_t v = V(s);
        for (;;) {
          if (scan == n) {
            WriteRun(scan - s, v);
            return End();
          }
          if (V(scan) != v) {
            WriteRun(scan - s, v);
            s = scan;
            state = kProbe;
            break;
          }
          if (scan - s == Form::kMaxRun) {
            WriteRun(Form::kMaxRun, v);
            s = scan;
          }
          ++scan;
        }
      } else {
        int32_t prev = V(s);
        int eq = 1;
        for (;;) {
          if (scan == n) {
            if (n > s) WriteLiteral(s, n - s);
            return End();
          }
          const int32_t x = V(scan);
          if (x == prev) {
            if (++eq == 3) {
              if (scan - 2 > s) WriteLiteral(s, scan - 2 - s);
              s = scan - 2;
              state = kRun;
              break;
            }
          } else {
            eq = 1;
          }
          if (scan - s == Form::kMaxLiteral) {
            WriteLiteral(s, Form::kMaxLiteral);
            s = scan;
            eq = 1;
          }
          // Give up on tokens as soon as the pending literal could no longer
          // beat the raw form.
          const int64_t room = budgetBase - out_.Size() - 2;
          if (room >= 0 && scan - s > room) return Raw();
          prev = x;
          ++scan;
        }
      }
    }
  }

 private:
  int32_t V(int64_t i) const { return ReadValue(image_, region_.Position(i)); }

  // One literal token: the count, then that many values along the walk.
  void WriteLiteral(int64_t from, int64_t count) {
    out_.Put(static_cast<int32_t>(count));
    for (int64_t i = 0; i < count; ++i) out_.Put(V(from + i));
  }
  void WriteRun(int64_t count, int32_t v) {
    out_.Put(static_cast<int32_t>(-count));
    out_.Put(v);
  }
  int End() {
    out_.Put(0);
    return Result();
  }
  // 0, then the region's values in walk order.
  int Raw() {
    out_.Restart();
    out_.Put(0);
    const int64_t n = region_.Size();
    for (int64_t i = 0; i < n; ++i) out_.Put(V(i));
    return Result();
  }
  int Result() const {
    if (!out_.Ok() || out_.Size() > INT32_MAX) return -1;
    return static_cast<int>(out_.Size());
  }

  const Elem* image_;
  const CodedRegion& region_;
  TokenWriter<typename Form::Token> out_;
};

template <class Form, class Elem>
int Decode(const typename Form::Token* in, int64_t inLength, Elem* image, const DecodeTarget& target) {
  const bool lengthGiven = inLength >= 0;
  if (!in || inLength == 0) return -1;
  const int64_t cap = target.capacity;  // negative: not given
  auto room = [&](int64_t stored) { return cap < 0 ? INT64_MAX : cap - stored; };
  auto inputLeft = [&](int64_t at) { return lengthGiven ? inLength - at : INT64_MAX; };
  CodedRegion::Cursor out(target.region);

  if (Form::Read(in, 0) == 0) {
    // Raw form: the values follow the leading 0, as many as the length holds.
    int64_t count;
    if (lengthGiven)
      count = cap < 0 ? inLength - 1 : std::min(inLength - 1, cap);
    else
      // Without a length the raw form holds the whole region: a flat target
      // is as long as its capacity.
      count = target.region.IsFlat() ? std::max<int64_t>(cap, 0) : target.region.Size();
    for (int64_t i = 0; i < count; ++i) {
      StoreValue(image, out.Position(), Form::Read(in, 1 + i));
      out.Next();
    }
    return static_cast<int>(std::min<int64_t>(count, INT32_MAX));
  }

  int64_t at = 0, stored = 0;
  for (;;) {
    if (inputLeft(at) < 1) return -1;  // no end token
    const int32_t t = Form::Read(in, at++);
    if (t == 0) break;
    if (t > 0) {
      if (inputLeft(at) < t || room(stored) < t) return -1;
      for (int32_t k = 0; k < t; ++k) {
        StoreValue(image, out.Position(), Form::Read(in, at++));
        out.Next();
      }
      stored += t;
    } else {
      const int64_t count = -static_cast<int64_t>(t);
      if (inputLeft(at) < 1 || room(stored) < count) return -1;
      const int32_t v = Form::Read(in, at++);
      for (int64_t k = 0; k < count; ++k) {
        StoreValue(image, out.Position(), v);
        out.Next();
      }
      stored += count;
    }
    if (stored > INT32_MAX) return -1;
  }
  return static_cast<int>(stored);
}

}  // namespace

int RunLengthEncode_32(const int* image, int w, int h, int* out, int64_t outCapacityWords, int outer, int inner) {
  const CodedRegion region(w, h, outer, inner);
  return Encoder<WordForm, int>(image, region, out, outCapacityWords).Run();
}

int RunLengthEncode_32(const int* image, int w, int h, int* out, int outer, int inner) {
  return RunLengthEncode_32(image, w, h, out, -1, outer, inner);
}

int RunLengthEncode_8(const char* image, int w, int h, unsigned char* out, int64_t outCapacity, int outer,
                      int inner) {
  const CodedRegion region(w, h, outer, inner);
  return Encoder<ByteForm, char>(image, region, out, outCapacity).Run();
}

int RunLengthEncode_8(const char* image, int w, int h, unsigned char* out, int outer, int inner) {
  return RunLengthEncode_8(image, w, h, out, -1, outer, inner);
}

int RunLengthDecode_32(const int* in, int64_t inLengthWords, int* image, int w, int h, int outer, int inner,
                       int64_t flatCapacity) {
  return Decode<WordForm>(in, inLengthWords, image, MakeDecodeTarget(w, h, outer, inner, flatCapacity));
}

int RunLengthDecode_32(const int* in, int inLengthWords, int* image, int w, int h, int outer, int inner) {
  return RunLengthDecode_32(in, static_cast<int64_t>(inLengthWords), image, w, h, outer, inner, -1);
}

int RunLengthDecode_8(const unsigned char* in, int64_t inLength, char* image, int w, int h, int outer, int inner,
                      int64_t flatCapacity) {
  return Decode<ByteForm>(in, inLength, image, MakeDecodeTarget(w, h, outer, inner, flatCapacity));
}

int RunLengthDecode_8(const unsigned char* in, int inLength, char* image, int w, int h, int outer, int inner) {
  return RunLengthDecode_8(in, static_cast<int64_t>(inLength), image, w, h, outer, inner, -1);
}

// Every literal is followed by a run that saves at least its token, so the
// word form stays within n + 2; the byte form adds one token per 127 values.
int64_t RunLengthEncodeBound_32(int64_t n) { return std::max<int64_t>(n, 0) + 2; }
int64_t RunLengthEncodeBound_8(int64_t n) {
  n = std::max<int64_t>(n, 0);
  return n + 3 + n / 127;
}

}  // namespace qor::wavelet
