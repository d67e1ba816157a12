#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QORMathematics/QORCallCount.h"
#include "QORMathematics/QORStackTrace.h"

namespace {

std::vector<int> Digits(int n) {
  QORRawCollint d;
  QORCallCount::ComputeDigits(n, d);
  return std::vector<int>(d.GetArray(), d.GetArray() + d.Size());
}

// The relays between the operation and Main, outermost first.
std::vector<std::string> g_relays;

void RecordRelays(void*) {
  g_relays.clear();
  QORStackTrace t;
  t.GetTrace();
  char buf[1024];
  for (int i = t.GetDepth() - 1; i >= 0; --i) {
    t.Read(i, buf, sizeof buf);
    if (const char* at = std::strstr(buf, "QORCallCount::Scan_")) g_relays.emplace_back(at + 14, 6);
  }
}

}  // namespace

TEST(CallCount, Digits) {
  EXPECT_EQ(Digits(0), std::vector<int>({0}));
  EXPECT_EQ(Digits(120), std::vector<int>({0, 2, 1}));
  EXPECT_EQ(Digits(7), std::vector<int>({7}));
  EXPECT_EQ(Digits(-45), std::vector<int>({5, 4}));
  EXPECT_EQ(Digits(INT32_MIN).size(), 10u);
}

// One relay per digit, in reading order, stands between Main and the operation.
TEST(CallCount, RelaysFollowTheDigits) {
  QORCallCount c;
  int counter = 306;
  c.Main(&RecordRelays, nullptr, &counter);
  EXPECT_EQ(counter, 307);
  EXPECT_EQ(c.GetCount(), 307);
  EXPECT_EQ(g_relays, std::vector<std::string>({"Scan_3", "Scan_0", "Scan_7"}));
  counter = -1;
  c.Main(&RecordRelays, nullptr, &counter);
  EXPECT_EQ(g_relays, std::vector<std::string>({"Scan_0"}));
}

TEST(CallCount, CallNumberSources) {
  QORCallCount c;
  int before = QORCallCount::__QORCallCount_Count.load();
  c.SetForcedTag(42);
  for (int i = 0; i < 3; ++i) c.Main(&RecordRelays, nullptr);
  EXPECT_EQ(c.GetCount(), 42);
  EXPECT_EQ(g_relays, std::vector<std::string>({"Scan_4", "Scan_2"}));
  EXPECT_EQ(QORCallCount::__QORCallCount_Count.load(), before);
  c.SetForcedTag(0);
  c.Main(&RecordRelays, nullptr);
  EXPECT_EQ(QORCallCount::__QORCallCount_Count.load(), before + 1);
  EXPECT_EQ(c.GetCount(), before + 1);
  QORCallCount fresh;
  EXPECT_EQ(fresh.GetCount(), before + 1);
}

TEST(CallCount, RelayedOperations) {
  QORCallCount c;
  EXPECT_EQ(c.Malloc(-1), nullptr);
  EXPECT_EQ(c.NewArrayOfPointer(-3), nullptr);
  void* m = c.Malloc(24);
  ASSERT_NE(m, nullptr);
  std::free(m);

  char src[21] = "abcdefghijklmnopqrst", dst[21] = {};
  c.Memcpy(dst, src, 21);  // two words and five bytes
  EXPECT_STREQ(dst, src);
  c.Memcpy(dst, src, -5);
  std::vector<unsigned char> big(100, 7);
  c.Memcheck(big.data(), 100);
  c.Memcheck(src, 21);

  void** ptrs = c.NewArrayOfPointer(4);
  ASSERT_NE(ptrs, nullptr);
  EXPECT_EQ(ptrs[3], nullptr);
  delete[] ptrs;

  int* out = reinterpret_cast<int*>(&c);
  c.AllocInt(-1, &out);
  EXPECT_EQ(out, nullptr);
  c.AllocInt(5, &out);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[4], 0);
  delete[] out;
  EXPECT_EQ(c.GetData(), nullptr);
  // outside a memory checker the guarded read of the null address does nothing
  int before = c.GetCount();
  c.SafeIPR();
  EXPECT_NE(c.GetCount(), before);
}

// The counter's data is its own: a second array replaces the first, and a
// copy neither shares nor frees it (asan sees any double free or leak).
TEST(CallCount, DataStaysWithItsOwner) {
  QORCallCount a;
  a.AllocInt(3, nullptr);
  void* first = a.GetData();
  ASSERT_NE(first, nullptr);
  a.AllocInt(8, nullptr);
  EXPECT_NE(a.GetData(), nullptr);
  {
    QORCallCount b(a);
    QORCallCount c;
    c = a;
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(c.GetData(), nullptr);
    EXPECT_EQ(c.GetCount(), a.GetCount());
  }
  EXPECT_NE(a.GetData(), nullptr);
}
