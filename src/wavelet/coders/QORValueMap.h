// An open-addressing map from 32-bit values to a non-zero 32-bit word: the
// word counts a value while the statistics are gathered and holds its table
// index plus one while the encoder looks codes up. A word of 0 marks an
// empty slot, so no key is reserved.
#ifndef QOR_wavelet_coders_QORValueMap_h
#define QOR_wavelet_coders_QORValueMap_h

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor::wavelet {

class ValueMap {
 public:
  explicit ValueMap(size_t expected = 64) { Resize(expected); }

  // The word of v, made 0 (and the key stored) when v is new; valid until
  // the next call.
  uint32_t& Slot(int32_t v) {
    size_t i = Home(v);
    while (slots_[i].word != 0) {
      if (slots_[i].key == v) return slots_[i].word;
      i = (i + 1) & mask_;
    }
    if (2 * (size_ + 1) > slots_.size()) {
      Resize(2 * slots_.size());
      return Slot(v);
    }
    ++size_;
    slots_[i].key = v;
    return slots_[i].word;  // the caller makes it non-zero at once
  }

  // 0 when v is absent.
  uint32_t Find(int32_t v) const {
    for (size_t i = Home(v);; i = (i + 1) & mask_) {
      if (slots_[i].word == 0) return 0;
      if (slots_[i].key == v) return slots_[i].word;
    }
  }

  size_t Size() const { return size_; }

  template <class F>
  void ForEach(F&& f) const {
    for (const Entry& e : slots_)
      if (e.word != 0) f(e.key, e.word);
  }

 private:
  struct Entry {
    int32_t key;
    uint32_t word;
  };

  size_t Home(int32_t v) const {
    return static_cast<size_t>((static_cast<uint32_t>(v) * 0x9E3779B1u) >> shift_) & mask_;
  }

  void Resize(size_t want) {
    size_t cap = 16;
    unsigned bits = 4;
    while (cap < 2 * want) cap *= 2, ++bits;
    std::vector<Entry> old;
    old.swap(slots_);
    slots_.assign(cap, {0, 0});
    mask_ = cap - 1;
    shift_ = 32 - bits;
    size_ = 0;
    for (const Entry& e : old)
      if (e.word != 0) Slot(e.key) = e.word;
  }

  std::vector<Entry> slots_;
  size_t mask_ = 0;
  unsigned shift_ = 0;
  size_t size_ = 0;
};

}  // namespace qor::wavelet

#endif
