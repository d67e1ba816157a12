/*
 * Captures real call stacks and checks the text of their frames, then gives a small ELF image,
 * whole and damaged, to the symbol parser. The stack checks rest on exact nesting: GetTrace is
 * frame 0, its caller Capture frame 1 and Outer frame 2. GetTrace has to run before Read, which
 * has no frame to give until then.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QORMathematics/QORStackTrace.h"

namespace qortest_trace {

// Hidden, internal functions: named only through the symbol table.
struct Walker {
  __attribute__((noinline)) static std::vector<std::string> Capture(int depthHint) {
    QORStackTrace trace;
    int depth = trace.GetTrace();
    std::vector<std::string> frames;
    char buf[1024];
    for (int i = 0; i < depth; ++i) {
      EXPECT_GE(trace.Read(i, buf, sizeof buf), 0);
      frames.push_back(buf);
    }
    asm volatile("" ::"r"(depthHint) : "memory");  // keeps the frame
    return frames;
  }
};

// Holding the result in a local, with a barrier before the return, keeps the call to Capture from
// becoming a tail call, which would take Outer off the stack and shift frame 2.
__attribute__((noinline)) std::vector<std::string> Outer() {
  auto f = Walker::Capture(1);
  asm volatile("" ::: "memory");
  return f;
}

}  // namespace qortest_trace

TEST(QORStackTrace, FramesReadAsClassAndMethodWithTheirParameters) {
  std::vector<std::string> frames = qortest_trace::Outer();
  ASSERT_GE(frames.size(), 4u);
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the frame's text open.
  EXPECT_EQ(frames[0].rfind("QORStackTrace::GetTrace(", 0), 0u) << frames[0];
  EXPECT_EQ(frames[1].rfind("qortest_trace::Walker::Capture(int)", 0), 0u) << frames[1];
  EXPECT_EQ(frames[2].rfind("qortest_trace::Outer()", 0), 0u) << frames[2];
  EXPECT_NE(frames[1].find(" + 0x"), std::string::npos);
  EXPECT_NE(frames[1].find("[qor_test_platform]"), std::string::npos) << frames[1];
  bool sawMain = false;
  for (const std::string& f : frames) sawMain |= f.rfind("main(", 0) == 0;
  EXPECT_TRUE(sawMain);  // a C name gets its parameter list too
}

TEST(QORStackTrace, ReadIsBoundedAndPrintWritesEveryFrame) {
  QORStackTrace t;
  EXPECT_EQ(t.GetDepth(), 0);
  char buf[8] = "xxxxxxx";
  // The depth is still 0, so even index 0 is out of range; the buffer is emptied all the same.
  EXPECT_EQ(t.Read(0, buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "");
  int depth = t.GetTrace();
  ASSERT_GT(depth, 2);
  EXPECT_EQ(t.GetDepth(), depth);
  // Eight bytes hold seven characters and the terminator, and the result is the length written.
  // With a size of 1, further down, only the terminator fits and the result is 0.
  EXPECT_EQ(t.Read(0, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "QORStac");
  EXPECT_EQ(t.Read(depth, buf, sizeof buf), -1);
  EXPECT_EQ(t.Read(-1, buf, sizeof buf), -1);
  EXPECT_EQ(t.Read(0, nullptr, 10), -1);
  EXPECT_EQ(t.Read(0, buf, 1), 0);

  char* text = nullptr;
  std::size_t len = 0;
  FILE* mem = ::open_memstream(&text, &len);
  t.Print(mem, 0, 0);
  // The stream's text and length are settled by the close, so the string is built after it; the
  // buffer is then the caller's to free.
  std::fclose(mem);
  std::string printed(text, len);
  std::free(text);
  EXPECT_EQ(printed.rfind("  #0 QORStackTrace::GetTrace(", 0), 0u) << printed;
  EXPECT_NE(printed.find("  #" + std::to_string(depth - 1) + " "), std::string::npos);
}

#include <fstream>
#include <iterator>

#include "platform/os/QORElfSymbols.h"

TEST(QORElfSymbols, ReadsFunctionsAndRefusesBrokenImages) {
  std::ifstream in(std::string(QOR_SOURCE_DIR) + "/fuzz/corpus/QORElfSymbols/minimal.elf",
                   std::ios::binary);
  std::vector<unsigned char> img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(img.empty());
  std::vector<qor::os::ElfSymbol> s;
  ASSERT_TRUE(qor::os::ParseElfFunctionSymbols(img.data(), img.size(), s));
  ASSERT_EQ(s.size(), 2u);  // the object symbol is not a function
  EXPECT_EQ(s[0].name, "alpha");
  EXPECT_EQ(s[1].name, "_ZN3QOR1fEi");
  EXPECT_EQ(s[1].value, 0x1040u);

  // 0 and 10 end before the 64-byte header is complete, 64 leaves the header alone, and size - 1
  // drops the last byte. Each part gets its own allocation, so a memory checker can notice a read
  // past it.
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{64}, img.size() - 1}) {
    std::vector<unsigned char> part(img.begin(), img.begin() + static_cast<long>(cut));
    qor::os::ParseElfFunctionSymbols(part.data(), part.size(), s);  // must not read past part
  }
  img[4] = 1;  // 32-bit class
  EXPECT_FALSE(qor::os::ParseElfFunctionSymbols(img.data(), img.size(), s));
  EXPECT_FALSE(qor::os::ParseElfFunctionSymbols(nullptr, 0, s));
}
