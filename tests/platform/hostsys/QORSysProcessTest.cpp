/*
 * Exercises the process-level services from outside: how exit unwinds, what the system reports,
 * start and stop points, random identifiers, time formatting and the block pool. The exit cases
 * run in a separate host program through qortest::RunHost, because ending a process inside the
 * test would end the test run too, and they judge it by its exit code and captured output. The
 * other cases call the functions directly in this process. The pool case is one long sequence in
 * which each expected count depends on the allocations and releases before it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "HostRunner.h"
#include "QORMathematics/QORTime.h"
#include "QORMathematics/QORUuid.h"
#include "platform/hostsys/QORSysPool.h"
#include "platform/hostsys/QORSysProcess.h"
#include "platform/hostsys/QORSysUuid.h"

TEST(QORExit, ExitInsideExitEndsWithTheInnerCodeAndLosesNoOutput) {
  auto r = qortest::RunHost("exit_inside_exit");
  EXPECT_EQ(r.signal, 0);
  // The handler calls exit again while the first exit is under way, so 7 must be the inner code. A
  // zero signal shows that the nesting ended in a normal exit and not in an abort.
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(r.out, "before, pending 1\nhandler, pending 0 3\n");
}

TEST(QORExit, PlainExitRunsTheHandlersAndMarkedExitSkipsThem) {
  auto r = qortest::RunHost("exit_plain");
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.out, "handler ran\n");

  r = qortest::RunHost("exit_when_exiting");
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "before\n");
}

TEST(QORSysProcess, LevelAndSystemInfo) {
  // All start at -1, a value no check expects, so a zero found later must have been written by the
  // call.
  int32_t v = -1, rel = -1, sp = -1, hf = -1;
  EXPECT_EQ(QORGetMURVOLevelInfo(&v, &rel, &sp, &hf), S_OK);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(rel, 1);
  EXPECT_EQ(hf, 0);

  QORSystemInfo info;
  ASSERT_EQ(QORGetSystemInfo(&info), S_OK);
  // The zeroed buffer and the length less one keep a terminator in place even when gethostname
  // cuts a long name short.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_STREQ(info.hostName, host);
  EXPECT_STREQ(info.systemName, "Linux");
  EXPECT_GE(info.processors, 1);
  EXPECT_EQ(QORGetSystemInfo(nullptr), E_INVALIDARG);
}

TEST(QORSysProcess, StartAndStopPointsNestByName) {
  // Stopping a name with no open point gives S_FALSE and leaves the count alone. Two starts then
  // bring the count to 2, two stops bring it back to 0, and the third stop gives S_FALSE again.
  EXPECT_EQ(QORMakeStopPoint(nullptr, "QORPEVMeasure", 0), S_FALSE);
  EXPECT_EQ(QORMakeStartPoint(nullptr, "QORPEVMeasure", 0), S_OK);
  EXPECT_EQ(QORMakeStartPoint(nullptr, "QORPEVMeasure", 0), S_OK);
  EXPECT_EQ(qor::hostsys::OpenPoints("QORPEVMeasure"), 2);
  EXPECT_EQ(QORMakeStopPoint(nullptr, "QORPEVMeasure", 0), S_OK);
  EXPECT_EQ(QORMakeStopPoint(nullptr, "QORPEVMeasure", 0), S_OK);
  EXPECT_EQ(QORMakeStopPoint(nullptr, "QORPEVMeasure", 0), S_FALSE);
  EXPECT_EQ(QORMakeStartPoint(nullptr, nullptr, 0), E_INVALIDARG);
}

TEST(getuuid, RandomVersion4) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    unsigned char u[16];
    ASSERT_EQ(getuuid(u), 0);
    // The high half of byte 6 holds the version, 4, and the top two bits of byte 8 hold the
    // variant, binary 10, which reads as 2 after the shift.
    EXPECT_EQ(u[6] >> 4, 4);
    EXPECT_EQ(u[8] >> 6, 2);
    // The length is given because a random identifier may contain zero bytes, at which a plain C
    // string would end.
    seen.insert(std::string(reinterpret_cast<char*>(u), 16));
  }
  EXPECT_EQ(seen.size(), 8u);

  QORUuid a, b;
  QORUuid copy(a);
  EXPECT_EQ(copy, a);
  EXPECT_NE(a, b);  // each default construction is a new identifier
  EXPECT_EQ(a.GetBytes()[6] >> 4, 4);
}

TEST(QORTime, FieldsAndFormats) {
  // 365 days reach exactly one year past 1970, which was not a leap year. Weeks of %W begin on
  // Monday, so the days before the first Monday of 1971 fall in week 00.
  QORTime t(365 * 86400 + 3 * 3600 + 4 * 60 + 5, false);  // 1971-01-01 03:04:05 UTC, a Friday
  EXPECT_EQ(t.GetYear(), 1971);
  EXPECT_EQ(t.GetMonth(), 1);
  EXPECT_EQ(t.GetDay(), 1);
  EXPECT_EQ(t.GetHour(), 3);
  EXPECT_EQ(t.GetSecond(), 5);
  EXPECT_EQ(t.GetDayOfWeek(), 5);
  EXPECT_EQ(t.ConvertToString("%Y W%W D%d %A %d %B."), QORUnicodeString("1971 W00 D01 Friday 01 January."));
  EXPECT_EQ(t.ConvertToString("%Hh %Mmn %Ss."), QORUnicodeString("03h 04mn 05s."));
  EXPECT_TRUE(t.ConvertToString(nullptr).IsEmpty());
  std::string tooLong(3000, 'x');
  // The format itself has only 3000 + 400 = 3400 bytes. Each %A becomes "Friday", so the result
  // would need 3000 + 200 * 6 = 4200, which shows that the limit applies to the expanded text.
  for (int i = 0; i < 200; ++i) tooLong += "%A";  // beyond 4095 bytes once written
  EXPECT_TRUE(t.ConvertToString(tooLong.c_str()).IsEmpty());
  QORTime now = QORTime::GetCurrentLocalTime();
  EXPECT_TRUE(now.IsLocal());
  EXPECT_GT(now.GetYear(), 2000);
}

TEST(QORSysPool, BlocksAreReusedAndFlushReleasesAll) {
  QORSysPool* p = QORSysCreatePool(0, 32768, nullptr);
  ASSERT_NE(p, nullptr);
  std::vector<void*> blocks;
  // The sizes sit on both sides of the limits at 16 and 1024 bytes. A request for zero bytes still
  // yields a distinct, aligned block that counts as outstanding.
  for (std::size_t size : {0, 1, 16, 17, 500, 1024, 1025, 100000}) {
    void* b = QORSpecializedNew(size, p, nullptr, 0, 0);
    ASSERT_NE(b, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    std::memset(b, 0xAB, size);
    blocks.push_back(b);
  }
  EXPECT_EQ(qor::hostsys::PoolOutstanding(p), 8u);
  void* small = blocks[3];  // 17 bytes: the 32-byte class
  QORSpecializedDelete(small, p, 0);
  // 20 bytes round up to the same 32-byte class as 17, so the block just released comes back and
  // the count returns to 8. Releasing the large block next leaves 7.
  EXPECT_EQ(QORSpecializedNew(20, p, nullptr, 0, 0), small);  // same class, reused
  QORSpecializedDelete(blocks.back(), p, 0);                  // a large block goes back to the heap
  EXPECT_EQ(qor::hostsys::PoolOutstanding(p), 7u);

  // A block of another pool is reported and left alone.
  QORSysPool* other = QORSysCreatePool(0, 4096, nullptr);
  void* foreign = QORSpecializedNew(8, other, nullptr, 0, 0);
  testing::internal::CaptureStdout();
  QORSpecializedDelete(foreign, p, 0);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("block of this pool"), std::string::npos);
  EXPECT_EQ(qor::hostsys::PoolOutstanding(other), 1u);
  testing::internal::CaptureStdout();
  QORSpecializedDelete(small, p, 0);
  QORSpecializedDelete(small, p, 0);  // a second release is caught
  EXPECT_NE(testing::internal::GetCapturedStdout().find("block of this pool"), std::string::npos);
  // The foreign block is still outstanding here, and so are several blocks of p, so the flush has
  // to free blocks that were never released one by one. None of those pointers may be used
  // afterwards.
  QORSysFlushPool(other, 0);
  QORSysFlushPool(p, 0);  // the sanitizer build checks nothing leaks
  EXPECT_EQ(QORSpecializedNew(8, nullptr, nullptr, 0, 0), nullptr);
}
