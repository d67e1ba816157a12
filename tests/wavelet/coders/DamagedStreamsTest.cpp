// Range-coded streams cut short, streams read without a length, and raw
// run-length stages: what the coding interface promises for each form.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

#include "QORMathematics/QORWaveletCompression.h"
#include "../WaveletTestImages.h"

using W = QORWaveletCompression;

namespace {

std::vector<int> Image(int kind, int w, int h) {
  std::vector<int> v(size_t(w) * h);
  auto noise = qortest::RandomInts(v.size(), 17 + kind, -3000, 3000);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      // Kind 0 is a pattern of values from 0 to 49, kind 1 is noise, and any other kind is zero
      // except for 5 on the diagonal.
      v[i] = kind == 0 ? (x * 7 + y * 3) % 50 : kind == 1 ? noise[i] : (x == y ? 5 : 0);
    }
  return v;
}

std::vector<unsigned char> Encode32(const std::vector<int>& img, int w, int h, int method) {
  // Encode_32 is given no capacity, so the buffer must be large enough beforehand: 12 bytes a
  // value plus 1024, or 1036 bytes for a 1 x 1 image.
  std::vector<unsigned char> out(size_t(12) * w * h + 1024);
  const int n = W::Encode_32(img.data(), w, h, out.data(), method, 0, -1);
  // A refusal becomes an empty vector, which callers must test for before decoding.
  if (n < 0) return {};
  out.resize(size_t(n));
  return out;
}

std::vector<unsigned char> Encode8(const std::vector<char>& img, int w, int h, int method) {
  std::vector<unsigned char> out(size_t(3) * w * h + 1024);
  const int n = W::Encode_8(img.data(), w, h, out.data(), method, 0, -1);
  if (n < 0) return {};
  out.resize(size_t(n));
  return out;
}

// A copy of the stream that ends exactly at a page end, the next page
// inaccessible: any read past the stream faults.
class PageEndCopy {
 public:
  explicit PageEndCopy(const std::vector<unsigned char>& s) {
    page_ = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds the stream up to whole pages and adds one guard page. With 4096-byte pages, 100 bytes
    // give a span of 8192, and the data starts at offset 8192 - 4096 - 100 = 3996.
    span_ = (s.size() + page_ - 1) / page_ * page_ + page_;
    base_ = static_cast<unsigned char*>(::mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ::mprotect(base_ + span_ - page_, page_, PROT_NONE);
    data_ = base_ + span_ - page_ - s.size();
    // Only the guard page is protected, so this write still succeeds although protection is
    // already set.
    std::memcpy(data_, s.data(), s.size());
  }
  // Releases the data pages and the guard page together. The object owns the mapping, so pointers
  // from data() end with it.
  ~PageEndCopy() { ::munmap(base_, span_); }
  const unsigned char* data() const { return data_; }

 private:
  size_t page_, span_;
  unsigned char* base_;
  unsigned char* data_;
};

const std::pair<int, int> kSizes[] = {{64, 48}, {37, 21}, {3, 7}, {2, 2}, {1, 1}};

}  // namespace

TEST(DamagedStreams, CutRangeStreamsAreRefused) {
  // Counts streams really tested, because refused encodings are skipped. At most 3 kinds x 5 sizes
  // x 6 method runs = 90 are possible, and the final check demands more than 60.
  int coded = 0;
  for (int kind = 0; kind < 3; ++kind)
    for (auto [w, h] : kSizes) {
      auto img = Image(kind, w, h);
      for (int method : {8, 9, 12, 13}) {
        auto s = Encode32(img, w, h, method);
        if (s.empty()) continue;  // a table the range coder cannot represent
        ++coded;
        std::vector<int> back(img.size());
        // The complete stream must decode first, so that a later -1 can be put down to the cut.
        ASSERT_EQ(W::Decode_32(s.data(), int(s.size()), w, h, back.data(), method, 0, -1), w * h) << method;
        EXPECT_EQ(back, img);
        // Stops at the stream size, so the length passed can reach 0 but never go negative, which
        // would select the form without a length.
        for (int cut = 1; cut <= 5 && cut <= int(s.size()); ++cut)
          EXPECT_EQ(W::Decode_32(s.data(), int(s.size()) - cut, w, h, back.data(), method, 0, -1), -1)
              << "method " << method << " " << w << "x" << h << " kind " << kind << " cut " << cut;
      }
      std::vector<char> bytes(img.size());
      for (size_t i = 0; i < img.size(); ++i) bytes[i] = static_cast<char>(img[i]);
      for (int method : {8, 12}) {
        auto s = Encode8(bytes, w, h, method);
        if (s.empty()) continue;
        ++coded;
        std::vector<char> back(bytes.size());
        ASSERT_EQ(W::Decode_8(s.data(), int(s.size()), w, h, back.data(), method, 0, -1), w * h);
        EXPECT_EQ(back, bytes);
        for (int cut = 1; cut <= 5 && cut <= int(s.size()); ++cut)
          EXPECT_EQ(W::Decode_8(s.data(), int(s.size()) - cut, w, h, back.data(), method, 0, -1), -1)
              << "method " << method << " " << w << "x" << h << " kind " << kind << " cut " << cut;
      }
    }
  EXPECT_GT(coded, 60);
}

// Small images of few values: the streams whose cut tails the decoder used to
// read as zeros and still accept.
TEST(DamagedStreams, CutStreamsOfSmallImagesAreRefused) {
  int checked = 0;
  for (int seed = 0; seed < 1500; ++seed) {
    // Each seed gets its own generator, so a reported seed can be replayed alone.
    std::mt19937 rng(static_cast<uint32_t>(seed));
    const int w = 1 + int(rng() % 12), h = 1 + int(rng() % 12), span = 1 + int(rng() % 20);
    std::vector<int> img(size_t(w) * h);
    // Values stay between 0 and 19, so narrowing to char loses nothing and both streams code the
    // same numbers.
    for (auto& v : img) v = int(rng() % unsigned(span));
    std::vector<char> bytes(img.begin(), img.end());
    auto s32 = Encode32(img, w, h, 8);
    auto s8 = Encode8(bytes, w, h, 8);
    std::vector<int> back(img.size());
    std::vector<char> back8(img.size());
    for (int cut = 1; cut <= 5; ++cut) {
      // Strictly greater, so at least one byte remains after the cut.
      if (int(s32.size()) > cut) {
        ++checked;
        EXPECT_EQ(W::Decode_32(s32.data(), int(s32.size()) - cut, w, h, back.data(), 8, 0, -1), -1)
            << "seed " << seed << " cut " << cut;
      }
      if (int(s8.size()) > cut) {
        EXPECT_EQ(W::Decode_8(s8.data(), int(s8.size()) - cut, w, h, back8.data(), 8, 0, -1), -1)
            << "seed " << seed << " cut " << cut;
      }
    }
  }
  // Only the 32-bit cuts are counted, at most 1500 x 5 = 7500, so this fails if too many streams
  // are empty or too short to cut.
  EXPECT_GT(checked, 5000);
}

// Without a length (or with a negative one) every method decodes a valid
// stream that ends at a page end, reading nothing past it.
TEST(DamagedStreams, TrustingFormReadsOnlyTheStream) {
  for (int kind = 0; kind < 3; ++kind)
    for (auto [w, h] : kSizes) {
      auto img = Image(kind, w, h);
      for (int method : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13}) {
        auto s = Encode32(img, w, h, method);
        if (s.empty()) continue;
        PageEndCopy c(s);
        std::vector<int> back(img.size(), -7);
        EXPECT_EQ(W::Decode_32(c.data(), w, h, back.data(), method, 0, -1), w * h)
            << "method " << method << " " << w << "x" << h << " kind " << kind;
        EXPECT_EQ(back, img) << "method " << method << " " << w << "x" << h << " kind " << kind;
        // Refilled so that the second decode cannot pass on values left by the first.
        std::fill(back.begin(), back.end(), -7);
        EXPECT_EQ(W::Decode_32(c.data(), -1, w, h, back.data(), method, 0, -1), w * h) << method;
        EXPECT_EQ(back, img) << method;
      }
    }
}

// Damaged headers in the trusting form: a huge table or count gives -1, not
// an exception or a huge allocation.
TEST(DamagedStreams, TrustingFormRefusesHugeTables) {
  const int w = 8, h = 8;
  auto img = Image(0, w, h);
  for (int method : {2, 3, 6, 7, 8, 9, 12, 13}) {
    auto s = Encode32(img, w, h, method);
    ASSERT_FALSE(s.empty()) << method;
    // Without a length the decoder may read beyond the real end before it refuses; the zero
    // padding keeps such reads within the vector.
    s.resize(s.size() + 4096, 0);
    for (int field : {0, 4}) {
      auto d = s;
      for (int k = 0; k < 4; ++k) d[size_t(field + k)] = 0xFF;
      // The four bytes FF FF FF 7F read little-endian as 2147483647, the largest positive int, so
      // the field is huge without being negative.
      d[size_t(field + 3)] = 0x7F;
      std::vector<int> back(img.size());
      // Starts at 0 so that a throw, which leaves it unassigned, also fails the comparison with
      // -1.
      int r = 0;
      EXPECT_NO_THROW(r = W::Decode_32(d.data(), w, h, back.data(), method, 0, -1)) << method;
      EXPECT_EQ(r, -1) << method << " field " << field;
    }
  }
}
