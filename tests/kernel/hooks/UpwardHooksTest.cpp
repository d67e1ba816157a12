/*
 * Checks the table of function pointers through which the kernel calls the layers above it, both
 * with its defaults and once filled. Two tests walk the table as raw memory, so a new entry is
 * covered without being named, while the calls made by name pin down what a default answers. The
 * last test puts the defaults into the global table for a while and runs the kernel on them. As
 * that table is shared, no other thread should be using the kernel meanwhile.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>

#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULDynamic.h"
#include "kernel/hooks/QORKernelHooks.h"

namespace {

using qor::kernel::UpwardHooks;

// With 8-byte pointers a table of 320 bytes gives 40 entries. The assertion below catches only a
// size that is not a whole number of pointers.
constexpr std::size_t kEntries = sizeof(UpwardHooks) / sizeof(void (*)());
static_assert(sizeof(UpwardHooks) % sizeof(void (*)()) == 0, "the table holds function pointers only");

const void* Entry(const UpwardHooks& h, std::size_t i) {
  const void* p;
  // Copying the bytes reads a function pointer of any signature without calling it or casting its
  // type. The index must stay below kEntries: entry 3 lies in bytes 24 to 31 when pointers take 8.
  std::memcpy(&p, reinterpret_cast<const unsigned char*>(&h) + i * sizeof p, sizeof p);
  return p;
}

TEST(UpwardHooks, DefaultsDoNothingAndAnswerOff) {
  const UpwardHooks& d = qor::kernel::kDefaultUpwardHooks;
  for (std::size_t i = 0; i < kEntries; ++i) EXPECT_NE(Entry(d, i), nullptr) << "entry " << i;
  EXPECT_EQ(d.thrown(), 0);
  EXPECT_EQ(d.error(), 0);
  EXPECT_EQ(d.lateBound(), 0);
  EXPECT_EQ(d.currentTag(), 0u);
  EXPECT_EQ(d.harnessStream(), nullptr);
  EXPECT_EQ(d.scenarioName(), nullptr);
  EXPECT_FALSE(d.historyJournals());
  EXPECT_EQ(d.developerGate(), 0);
  // The number switches hand back the fallback they are given, here 7, so a setting keeps its
  // caller's default.
  EXPECT_EQ(d.integerSwitch("QORZULDisableMultithread", 7), 7);
  EXPECT_EQ(d.doubleSwitch("QORZULDisableMultithread", 0.5), 0.5);
  EXPECT_EQ(d.stringSwitch("PATH"), nullptr);
  EXPECT_FALSE(d.findReference(nullptr, nullptr));
  EXPECT_EQ(d.level1Operator(), nullptr);
  EXPECT_EQ(d.keepWritingRecord(), 0);
  QORUnicodeString name;
  EXPECT_FALSE(d.historyFileName(name));
  // The ones that only act must be callable and leave nothing behind.
  d.harnessExit(100);
  d.creationStack(4);
  d.logError(nullptr);
  d.makeMeasurement();
  d.installStreamHook();
  d.cellNew(nullptr);
  std::ostringstream dump;
  EXPECT_EQ(&d.dumpMemory(dump, 3), &dump);
  EXPECT_TRUE(dump.str().empty());
  d.poolCellNew(nullptr, nullptr, nullptr);
  d.poolCellDel(nullptr, nullptr, nullptr);
  EXPECT_FALSE(d.underHarness());
  // This default really allocates, and its block goes back through std::free.
  void* p = d.countedMalloc(24, 5);
  EXPECT_NE(p, nullptr);
  std::free(p);
  EXPECT_EQ(d.safeProbe(nullptr, 1), 0);
  unsigned int count = 7;
  // Never dereferenced: it only has to start non-null so that the null written by poolStats shows.
  // The other arguments start non-zero for the same reason.
  QORPEVMEMStats* stats = reinterpret_cast<QORPEVMEMStats*>(&count);
  size_t a = 1, b = 2;
  double ratio = 3;
  d.poolStats(count, stats, a, b, ratio);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(stats, nullptr);
  EXPECT_EQ(a + b, 0u);
  EXPECT_EQ(ratio, 0);
  d.statusMode(3);
  d.measureRestart();
  EXPECT_FALSE(d.measureActive());
  d.measureEvent("new QORZULPageAllocator");
  EXPECT_FALSE(d.overWorkingSetCap());
  EXPECT_FALSE(d.measureOn());
  d.harnessInit();
  EXPECT_EQ(d.harnessOutput(), nullptr);
  EXPECT_FALSE(d.harnessPerfOnly());
}

// An entry added to the table but not filled would keep its default after
// load, silently turning its feature off.
TEST(UpwardHooks, EveryEntryIsFilledOnceLoaded) {
  for (std::size_t i = 0; i < kEntries; ++i) {
    EXPECT_NE(Entry(qor::kernel::Upward(), i), nullptr) << "entry " << i;
    // An entry needs a function of its own even if it does nothing, since sharing the default's
    // address counts as not filled.
    EXPECT_NE(Entry(qor::kernel::Upward(), i), Entry(qor::kernel::kDefaultUpwardHooks, i)) << "entry " << i;
  }
}

// What the kernel does when it is called before the table is filled (a
// static initialiser of the library, a host calling early): it works, and
// fires none of the layers above.
TEST(UpwardHooks, TheKernelRunsOnTheDefaults) {
  // The member initialiser saves the filled table before the constructor body overwrites it, and
  // the destructor restores it however the scope is left.
  struct Swap {
    UpwardHooks filled = qor::kernel::g_upward;
    Swap() { qor::kernel::g_upward = qor::kernel::kDefaultUpwardHooks; }
    ~Swap() { qor::kernel::g_upward = filled; }
  };
  const int32_t hooksBefore = qorzulthrow_number();
  const int thrownBefore = QORZULThrowCount(QORZULThrowCount_Thrown);
  {
    // Lives in an inner block so that the filled table is back before the counts are compared.
    Swap defaults;
    try {
      QORZULnull(R"(Mathematics\YN000MAT.m\src\QORCaller)", 7);
      ADD_FAILURE() << "no throw";
    } catch (QORMathIntError::ThrowSmartPtr& e) {
      EXPECT_STREQ(e->GetMsgId(), "MathIntNullPointer_ERR_100");
    }
    EXPECT_EQ(QORZULDynamicFunction(nullptr, nullptr), nullptr);
  }
  // The kernel keeps its own thrown count whatever the table holds, while the hook's number stands
  // still because the default was called in its place.
  EXPECT_EQ(QORZULThrowCount(QORZULThrowCount_Thrown), thrownBefore + 1);
  EXPECT_EQ(qorzulthrow_number(), hooksBefore);
}

}  // namespace
