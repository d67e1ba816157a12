/*
 * Feeds real machine stacks to the compact call stack manager and checks how it folds them,
 * through its counters and the text it dumps. Small helpers that stay out of line put known frames
 * on the stack and call the manager from the innermost one; another captures standard output
 * around a dump. The first test works one level lower, on the method records that the stacks are
 * built from. The last one follows copies of a manager beyond the life of their source.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QORMathematics/QORStackTrace.h"
#include "instrumentation/debug/QORCompactCallStackManager.h"

namespace {

// Leaves n + 1 frames of itself on the stack, the innermost being the manager's direct caller.
// Using r after the empty asm statement keeps the call from becoming a tail jump, which would drop
// the frame.
__attribute__((noinline)) int Deep(int n, QORCompactCallStackManager& m) {
  int r = n ? Deep(n - 1, m) : m.StackChangeConditionalBreakPoint(1.0);
  asm volatile("" ::: "memory");
  return r;
}

__attribute__((noinline)) int SiteA(QORCompactCallStackManager& m) {
  int r = m.StackChangeConditionalBreakPoint(1.0);
  asm volatile("" ::: "memory");
  return r;
}

__attribute__((noinline)) int SiteB(QORCompactCallStackManager& m) {
  int r = m.StackChangeConditionalBreakPoint(1.0);
  asm volatile("" ::: "memory");
  return r;
}

// With n at 0 the dump covers all stacks and a summary; another n selects the stack of that
// number, and a number without a stack prints nothing.
std::string Dumped(QORCompactCallStackManager& m, int n) {
  testing::internal::CaptureStdout();
  m.Dump(1, n);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(CompactCallStack, MethodNamesCutAtTemplateOrParameters) {
  QORCompactCallStackData d;
  int created = 0;
  QORCompactCallStackMethodRecord* r = nullptr;
  // Both a and b reduce to QORA::f, so b must find record 1 again; c has no bracket and is kept
  // whole.
  char a[] = "QORA::f(int) + 0x10 [lib.so]", b[] = "QORA::f<int>(int) + 0x4 [lib.so]", c[] = "plain";
  // The parenthesis that opens the name belongs to it; the cut comes at the one before the
  // parameters.
  char anon[] = "(anonymous namespace)::g(int) + 0x1 [t]";
  EXPECT_EQ(d.FindMethodRecordNum(a, static_cast<int>(std::strlen(a)), created, r), 1);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(std::string(r->_Name, r->_Length), "QORA::f");
  // Cleared because the first lookup left 1 here, which would hide whether the second one created
  // a record.
  created = 0;
  EXPECT_EQ(d.FindMethodRecordNum(b, static_cast<int>(std::strlen(b)), created, r), 1);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(d.FindMethodRecordNum(c, 5, created, r), 2);
  EXPECT_EQ(std::string(r->_Name, r->_Length), "plain");
  // Records are chained in order of creation, so record 2 follows the head.
  EXPECT_EQ(d._Head->_Next, r);
  EXPECT_EQ(d.FindMethodRecordNum(anon, static_cast<int>(std::strlen(anon)), created, r), 3);
  EXPECT_EQ(std::string(r->_Name, r->_Length), "(anonymous namespace)::g");
}

TEST(CompactCallStack, FoldsRepeatsAndCountsWeights) {
  QORCompactCallStackManager m;
  EXPECT_EQ(m.GetCurrentStackCount(), 0);
  EXPECT_EQ(m.GetCurrentStackNumber(), 0);
  int news = 0;
  // The manager returns 1 for a new stack and 0 for a known one, so three passes add up to 1.
  for (int i = 0; i < 3; ++i) news += SiteA(m);
  EXPECT_EQ(news, 1);
  EXPECT_EQ(m.GetNumberOfStacks(), 1);
  EXPECT_EQ(m.GetCurrentStackCount(), 3);
  std::string out = Dumped(m, 0);
  EXPECT_NE(out.find("\nStack number 1 Count=3\n"), std::string::npos) << out;
  // While each weight is 1.0 the total equals the count, and the dump leaves it out.
  EXPECT_EQ(out.find("TotalWeight"), std::string::npos) << out;
  // the caller of the manager is not part of its stack; its caller is
  EXPECT_EQ(out.find("SiteA"), std::string::npos) << out;
  EXPECT_NE(out.find("CompactCallStack_FoldsRepeatsAndCountsWeights_Test::TestBody\n"), std::string::npos) << out;

  // the caller of the manager is skipped: another site in the same caller
  // is the same stack, a deeper chain is a new one
  EXPECT_EQ(SiteB(m), 0);
  EXPECT_EQ(m.GetCurrentStackCount(), 4);
  // Deep(1) has two frames; one is skipped and the other remains above TestBody, which makes this
  // stack number 2.
  EXPECT_EQ(Deep(1, m), 1);
  EXPECT_EQ(m.GetCurrentStackNumber(), 2);
  EXPECT_EQ(m.GetCurrentStackCount(), 1);

  QORStackTrace t;
  t.GetTrace();
  m.StackChangeConditionalBreakPoint(t, 2.5);
  m.StackChangeConditionalBreakPoint(t, 1.0);
  out = Dumped(m, 0);
  EXPECT_NE(out.find("On all stacks: Count="), std::string::npos) << out;
  EXPECT_NE(out.find("TotalWeight="), std::string::npos) << out;
}

TEST(CompactCallStack, WeightsOnceNotOne) {
  QORCompactCallStackManager m;
  for (int i = 0; i < 4; ++i) {
    QORStackTrace t;
    t.GetTrace();
    // Three passes weigh 1.0 and the last 2.5: 5.5 in total, and 5.5 / 4 = 1.375 as the medium
    // weight.
    m.StackChangeConditionalBreakPoint(t, i == 3 ? 2.5 : 1.0);
  }
  std::string one = Dumped(m, 1);
  EXPECT_NE(one.find("Stack number 1 Count=4 TotalWeight=5.5 MediumWeight=1.375\n"), std::string::npos) << one;
  EXPECT_EQ(one.find("On all stacks"), std::string::npos);
  std::string all = Dumped(m, 0);
  EXPECT_NE(all.find(" On all stacks: Count=4 TotalWeight=5.5 MediumWeight=1.375\n"), std::string::npos) << all;
  EXPECT_EQ(Dumped(m, 2), "");
}

TEST(CompactCallStack, DepthLimitAndFilter) {
  QORCompactCallStackManager m;
  // The limit counts recorded frames, after the skipped caller: Deep(30) offers 30 more and the
  // first 10 are kept.
  m.SetStackDepth(10);
  Deep(30, m);
  Deep(30, m);  // the second pass reads its frames from the addresses already known
  EXPECT_EQ(m.GetCurrentStackCount(), 2);
  std::string out = Dumped(m, 1);
  size_t deepLines = 0;
  for (size_t p = out.find("Deep\n"); p != std::string::npos; p = out.find("Deep\n", p + 1)) ++deepLines;
  EXPECT_EQ(deepLines, 10u) << out;  // the innermost Deep is the skipped caller

  QORCompactCallStackManager f;
  f.SetFilter(
      [](void*, const char* frame) {
        // 27 is the length of the prefix, so the parameters and offset behind it do not affect the
        // match.
        if (std::strncmp(frame, "(anonymous namespace)::Deep", 27) != 0) return QORCompactCallStack_Skip;
        return QORCompactCallStack_Record;
      },
      nullptr);
  Deep(3, f);
  out = Dumped(f, 1);
  EXPECT_EQ(out, "\nStack number 1 Count=1\n(anonymous namespace)::Deep\n(anonymous namespace)::Deep\n"
                 "(anonymous namespace)::Deep\n\n")
      << out;
  EXPECT_EQ(f.GetMethods().Count(), 1);  // frames the filter skipped get no record

  int calls = 0;
  QORCompactCallStackManager stop;
  stop.SetFilter(
      [](void* user, const char*) {
        ++*static_cast<int*>(user);
        // The frame is recorded and the walk ends, so the filter runs once although more frames
        // follow.
        return QORCompactCallStack_RecordAndStop;
      },
      &calls);
  Deep(3, stop);
  EXPECT_EQ(calls, 1);
}

// A copy owns its records and stacks; the dump armed by Dump(0, 0) runs at
// destruction.
TEST(CompactCallStack, CopiesAndDumpAtDestruction) {
  auto* m = new QORCompactCallStackManager;
  SiteA(*m);
  QORCompactCallStackManager copy(*m);
  QORCompactCallStackManager assigned;
  assigned = *m;
  m->Dump(0, 0);
  // Capture starts after the dump was armed, so the text found below can only come from the
  // destructor.
  testing::internal::CaptureStdout();
  delete m;
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Stack number 1 Count=1"), std::string::npos) << out;
  EXPECT_EQ(copy.GetNumberOfStacks(), 1);
  EXPECT_EQ(SiteA(copy), 0);
  EXPECT_EQ(copy.GetCurrentStackCount(), 2);
  EXPECT_EQ(assigned.GetMethods().Count(), copy.GetMethods().Count());
}
