// Bounded byte reader and writer shared by the wavelet coders. Every coder
// reads outside bytes through one reader that knows how much is left, and
// writes through one writer that knows how much room is left; neither ever
// forms a pointer past its buffer.
#ifndef QOR_wavelet_coders_QORCoderStreams_h
#define QOR_wavelet_coders_QORCoderStreams_h

#include <cstddef>
#include <cstdint>

namespace qor::wavelet {

// Stands for "no length given": the caller vouches for the buffer.
inline constexpr size_t kUnboundedLength = SIZE_MAX;

// Converts a signed length (negative: not given) to a reader or writer limit.
inline size_t LimitFromLength(int64_t length) {
  return length < 0 ? kUnboundedLength : static_cast<size_t>(length);
}

class ByteReader {
 public:
  ByteReader(const unsigned char* data, size_t length) : p_(data), left_(data ? length : 0) {}

  size_t Remaining() const { return left_; }
  size_t Consumed() const { return used_; }
  const unsigned char* Cursor() const { return p_; }

  bool ReadByte(uint8_t& v) {
    if (left_ == 0) return false;
    v = *p_++;
    --left_;
    ++used_;
    return true;
  }

  // Little-endian unsigned field of 1 to 4 bytes.
  bool ReadLE(unsigned bytes, uint32_t& v) {
    if (left_ < bytes) return false;
    uint32_t r = 0;
    for (unsigned i = 0; i < bytes; ++i) r |= static_cast<uint32_t>(p_[i]) << (8 * i);
    p_ += bytes;
    left_ -= bytes;
    used_ += bytes;
    v = r;
    return true;
  }

  bool Skip(size_t bytes) {
    if (left_ < bytes) return false;
    p_ += bytes;
    left_ -= bytes;
    used_ += bytes;
    return true;
  }

 private:
  const unsigned char* p_;
  size_t left_;
  size_t used_ = 0;
};

class ByteWriter {
 public:
  ByteWriter(unsigned char* data, size_t capacity) : p_(data), cap_(data ? capacity : 0) {}

  size_t Size() const { return size_; }
  bool Ok() const { return ok_; }
  unsigned char* Data() const { return p_; }

  void PutByte(uint8_t v) {
    if (size_ >= cap_) {
      ok_ = false;
      return;
    }
    p_[size_++] = v;
  }

  void PutLE(unsigned bytes, uint32_t v) {
    for (unsigned i = 0; i < bytes; ++i) PutByte(static_cast<uint8_t>(v >> (8 * i)));
  }

 private:
  unsigned char* p_;
  size_t cap_;
  size_t size_ = 0;
  bool ok_ = true;
};

}  // namespace qor::wavelet

#endif
