// Test images for the wavelet tests: 16-byte aligned buffers that can also
// hand out an address 4 bytes further, and reproducible sample generators.
#ifndef QORTest_WaveletTestImages_h
#define QORTest_WaveletTestImages_h

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace qortest {

template <class T>
class AlignedImage {
 public:
  explicit AlignedImage(size_t count)
      : count_(count),
        mem_(static_cast<T*>(std::aligned_alloc(16, ((count + 4) * sizeof(T) + 15) / 16 * 16)),
             &std::free) {}
  T* aligned() { return mem_.get(); }
  T* shifted() { return mem_.get() + 1; }  // 4 bytes further: never 16-byte aligned
  size_t size() const { return count_; }

 private:
  size_t count_;
  std::unique_ptr<T, decltype(&std::free)> mem_;
};

inline std::vector<float> RandomFloats(size_t n, uint32_t seed, float scale = 100.0f) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-scale, scale);
  std::vector<float> v(n);
  for (auto& x : v) x = d(rng);
  return v;
}

inline std::vector<int32_t> RandomInts(size_t n, uint32_t seed, int32_t lo, int32_t hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> d(lo, hi);
  std::vector<int32_t> v(n);
  for (auto& x : v) x = d(rng);
  return v;
}

template <class T>
bool SameBits(const T* a, const T* b, size_t n) {
  return std::memcmp(a, b, n * sizeof(T)) == 0;
}

}  // namespace qortest

#endif
