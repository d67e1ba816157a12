/*
 * Checks the memory services at their edges: out-of-memory errors drawn from twelve slots, the
 * heap check, garbage events, the block-counting memory manager, the debug output switch and the
 * special-handler spy. Much of the state is process-wide, such as slot counters, abend counts, the
 * check level and the debug stream, so tests compare with values read beforehand or put the state
 * back before they end. The slot tests also need earlier errors to have been released, since the
 * counters return to zero only then. Behaviour tied to the environment or to the end of the
 * process is run in a child program, whose printed output is compared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HostRunner.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORGeoAbendInfo.h"
#include "QORMathematics/QORMathInNoMoreMemory.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULMemoryManager.h"
#include "QORMathematics/QORZULManageMemory.h"
#include "QORMathematics/QORZULemCheck.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace {

// --- out-of-memory error ---------------------------------------------------

TEST(NoMoreMemoryError, TwelveLiveAtOnceThenNull) {
  std::vector<QORError*> live;
  for (int i = 0; i < 12; ++i) {
    QORError* e = QORZULNoMoreMemoryError(1000 + i);
    ASSERT_NE(e, nullptr) << i;
    live.push_back(e);
  }
  EXPECT_EQ(QORZULNoMoreMemoryError(5), nullptr);
  // The throw path turns that null into the null-pointer error.
  EXPECT_EQ(QORMathInNoMoreMemory::CarvedSlots(), 12);
  // Kept for its address only: the object is released in the loop below, and the pointer is then
  // compared but not followed.
  QORError* first = live[0];
  live[3]->Release();
  // A returned slot is reused before the area starts over.
  QORError* again = QORZULNoMoreMemoryError(7);
  EXPECT_EQ(again, live[3]);
  live[3] = again;
  for (QORError* e : live) e->Release();
  // All free: the next error takes the first slot again.
  EXPECT_EQ(QORMathInNoMoreMemory::CarvedSlots(), 0);
  // Returned slots do not stay listed as free once the last error is gone. Both counters fall to 0
  // and carving starts over, which is why the next error lands on the address of the first.
  EXPECT_EQ(QORMathInNoMoreMemory::FreeSlots(), 0);
  QORError* e = QORZULNoMoreMemoryError(9);
  EXPECT_EQ(e, first);
  e->Release();
}

TEST(NoMoreMemoryError, KindMessageAndAbendCounts) {
  // A copy of the counts, since other tests in the same process raise them too; only the step of
  // one is checked.
  const auto before = QORGeoAbendInfo::_NoMoreMemory;
  QORError* e = QORZULNoMoreMemoryError(123456);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(QORZULIsANoMoreMemoryError(e));
  EXPECT_STREQ(e->IsA(), "QORMathInNoMoreMemory");
  EXPECT_TRUE(e->IsAKindOf("QORMathInError"));
  EXPECT_STREQ(e->GetMsgId(), "MathInNoMoreMemory_ERR_106");
  EXPECT_STREQ(e->GetMsgCatalog(), "QORMathematics");
  ASSERT_EQ(e->GetNLSRequestParams().size(), 1u);
  EXPECT_EQ(e->GetNLSRequestParams()[0], "123456");
  EXPECT_EQ(e->GetNLSDiagnosticParams(), e->GetNLSRequestParams());
  EXPECT_EQ(QORGeoAbendInfo::_NoMoreMemory.detected, before.detected + 1);
  EXPECT_NE(QORGeoAbendInfo::_NoMoreMemory.smallest, 0u);
  // An upper bound and not an equality: the smallest size is kept over the whole process, so an
  // earlier request of 1000 bytes, for example, may already have lowered it.
  EXPECT_LE(QORGeoAbendInfo::_NoMoreMemory.smallest, 123456u);
  e->Release();
  EXPECT_EQ(QORGeoAbendInfo::_NoMoreMemory.released, before.released + 1);

  EXPECT_FALSE(QORZULIsANoMoreMemoryError(nullptr));
  QORError* other = new QORMathInError("MathInNoMoreMemory_ERR_106", "QORMathematics");
  EXPECT_FALSE(QORZULIsANoMoreMemoryError(other));  // the kind decides, not the message
  other->Release();
}

TEST(NoMoreMemoryError, RaisedThroughTheThrowPath) {
  try {
    QORZULThrowFunction(QORZULNoMoreMemoryError(64), nullptr, 0)->Throw("here", 1);
    FAIL();
  } catch (QORError::ThrowSmartPtr& caught) {
    EXPECT_TRUE(QORZULIsANoMoreMemoryError(caught.Get()));
  }
  // The caught smart pointer owned the error, so leaving the handler released it and its slot is
  // back.
  EXPECT_EQ(QORMathInNoMoreMemory::CarvedSlots(), 0);
}

// --- memory check ------------------------------------------------------------

TEST(MemoryCheck, NullAllocatorEntryIsReportedAndCheckGoesOn) {
  // The cell makes sure that the pool has at least one page allocator, so that entry 0 exists to
  // be knocked out below.
  double* cell = QORZULTemporaryArrayDoubleNew(3, qorzulPoolTEMP);
  ASSERT_NE(cell, nullptr);
  qorzulemSetheapcheck(1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  qorzulemcheck("clean");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  qorzulemSetheapcheck(0);

  QORZULemoryPOOL::AllocatorArray& a = qorzulPoolTEMP->_Allocators[0];
  ASSERT_GT(a._Count, 0u);
  QORZULPageAllocator* kept = a._Items[0];
  a._Items[0] = nullptr;
  testing::internal::CaptureStderr();
  // The check level is back at 0 here, yet a direct call still walks the allocators and reports
  // the null entry.
  qorzulemcheck(nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  // The entry goes back before the cell is released and before anything else uses this shared
  // pool.
  a._Items[0] = kept;
  EXPECT_NE(err.find("Corrupted Memory detected when running some commun algorithms."), std::string::npos);
  QORZULTemporaryArrayDoubleDel(cell, 3, qorzulPoolTEMP);
}

// --- memory-garbage declarations (events in a child process: the end of
// process latches for good) -------------------------------------------------

TEST(MemoryGarbage, EventsReachTheDeclaredFrameworks) {
  auto r = qortest::RunHost("memory_garbage", {});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // GeoZUL answers events 0 and 7 but is absent from the "emptied" line and from event 1 after it.
  // After the end no framework is named.
  EXPECT_EQ(r.out,
            "declared\n"
            "event 0: AdvMath GeoZUL TessDisc TopoZUL TechTools\n"
            "event 2: ZULG8\n"
            "event 3:\n"
            "event 4:\n"
            "event 7: AdvMath GeoZUL TessDisc TopoZUL TechTools\n"
            "event -1:\n"
            "emptied: AdvMath TessDisc TopoZUL TechTools\n"
            "event 1: AdvMath TessDisc TopoZUL TechTools\n"
            "after end: \n");
}

// --- memory manager ------------------------------------------------------------

TEST(MemoryManager, BlocksAreCountedAndGivenBackAtOnce) {
  QORZULMemoryManager m;
  EXPECT_STREQ(m.GiveName(), "Unknown");
  // The count of bytes held includes the manager object itself, so an empty manager does not
  // report 0.
  const uint64_t own = sizeof(QORZULMemoryManager);
  EXPECT_EQ(m.GetBytesHeld(), own);
  // A request for 0 bytes still gets a block of its own, which costs 16 bytes.
  void* z = m.AllocateWithSizeInBytes(0);
  EXPECT_NE(z, nullptr);
  EXPECT_EQ(m.GetBytesHeld(), own + 16);
  m.Reset();
  EXPECT_EQ(m.GetBytesHeld(), own);
  // Each block costs its size rounded up to a multiple of 8, plus 16: 10 becomes 16 + 16 = 32, 100
  // becomes 104 + 16 = 120, and 8 stays 8 + 16 = 24.
  const struct {
    size_t bytes;
    uint64_t added;
  } cases[] = {{10, 32}, {100, 120}, {1000, 1016}, {8, 24}};
  uint64_t held = own;
  for (const auto& c : cases) {
    void* p = m.AllocateWithSizeInBytes(c.bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    std::memset(p, 0xAB, c.bytes);  // the whole area is the caller's
    held += c.added;
    EXPECT_EQ(m.GetBytesHeld(), held) << c.bytes;
  }
  m.Reset();
  EXPECT_EQ(m.GetBytesHeld(), own);
  EXPECT_NE(m.AllocateWithSizeInBytes(40), nullptr);  // still usable
}

TEST(MemoryManager, NamesAndCopies) {
  QORZULMemoryManager m("abcdefghijklmnopqrstuvwxyz0123");
  // The 30 characters given are cut to the first 23. A null name reads back as an empty string,
  // unlike the "Unknown" of a manager built without one.
  EXPECT_STREQ(m.GiveName(), "abcdefghijklmnopqrstuvw");
  m.SetName(nullptr);
  EXPECT_STREQ(m.GiveName(), "");
  m.SetName("Temp");
  EXPECT_STREQ(m.GiveName(), "Temp");
  QORZULMemoryManager empty(nullptr);
  EXPECT_STREQ(empty.GiveName(), "");
  m.AllocateWithSizeInBytes(100);
  // A copy owns no block of the original (no double release).
  QORZULMemoryManager copy(m);
  EXPECT_STREQ(copy.GiveName(), "Temp");
  EXPECT_EQ(copy.GetBytesHeld(), sizeof(QORZULMemoryManager));
  EXPECT_EQ(copy.GetRefCount(), 1u);
}

TEST(MemoryManager, PlacementNewGoesThroughTheVirtualAllocation) {
  struct Counting : QORZULMemoryManager {
    int calls = 0;
    void* AllocateWithSizeInBytes(size_t size) override {
      ++calls;
      return QORZULMemoryManager::AllocateWithSizeInBytes(size);
    }
  };
  Counting c;
  // The cast to the base picks the placement form that takes a manager, and the call must still
  // reach the override in Counting. No delete follows: the storage belongs to c, and a double
  // needs no destructor.
  double* d = new (static_cast<QORZULMemoryManager&>(c)) double(2.5);
  EXPECT_EQ(*d, 2.5);
  EXPECT_EQ(c.calls, 1);
  // Pooled managers are reference counted.
  QORZULMemoryManager* heap = new QORZULMemoryManager("pooled");
  heap->AllocateWithSizeInBytes(64);
  heap->Release();
}

TEST(MemoryManager, ImpossibleSizeRaisesOutOfMemory) {
  QORZULMemoryManager m;
  try {
    // With 64-bit sizes, rounding this up to a multiple of 8 wraps to 0, and adding 16 would give
    // the cost of an empty block. The size has to be refused instead, and the count of bytes held
    // must not move.
    m.AllocateWithSizeInBytes(SIZE_MAX - 3);
    FAIL();
  } catch (QORError::ThrowSmartPtr& caught) {
    EXPECT_TRUE(QORZULIsANoMoreMemoryError(caught.Get()));
  }
  EXPECT_EQ(m.GetBytesHeld(), sizeof(QORZULMemoryManager));
}

}  // namespace

#include <sstream>

#include "QORMathematics/QORZULDebugMemory.h"

namespace {

TEST(DebugMemoryOutput, SwitchFollowsTheCallbackAndTheStream) {
  auto cb = [](int16_t, size_t, const char*) {};
  QORZULDebugMemoryUI(cb);
  EXPECT_EQ(QORZULIsDebuggingMemory, 1);
  std::ostringstream out;
  QORZULDebugMemoryOutput = &out;
  // Called again after the stream is set, because this call works out the switch from both the
  // callback and the stream.
  QORZULDebugMemoryUI(nullptr);
  EXPECT_EQ(QORZULIsDebuggingMemory, 1);  // the stream keeps it on
  QORZULDebugMemoryGlobalDump("phase 1");
  EXPECT_NE(out.str().find("phase 1\n"), std::string::npos);
  // The global must let go of the stream before the test ends, since out is a local object.
  QORZULDebugMemoryOutput = nullptr;
  QORZULDebugMemoryUI(nullptr);
  EXPECT_EQ(QORZULIsDebuggingMemory, 0);
  QORZULDebugMemoryGlobalDump("nowhere");  // no stream: nothing
  std::ostringstream log;
  EXPECT_EQ(&QORZULDebugMemoryLOG(log), &log);
}

}  // namespace

#include "InternalMarkerRoot.h"

namespace {

// Handlers never withdrawn are named at unload; traces show each declaration.
TEST(SpecialHandlerSpy, TracesAndNamesTheHandlersLeft) {
  qortest::HostOptions o;
  o.env = {{"QORDevelopmentStage", "1"},
           {"QORRuntimeView", qortest::InternalMarkerRoot()},
           {"QORZULSpecialHandler", "2"}};
  auto r = qortest::RunHost("special_handlers", {}, o);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The child prints the addresses of its three handlers after this word. They are not known
  // beforehand, so the expected lines are built from them; 9 is the length of "handlers " with its
  // space.
  std::istringstream in(r.out.substr(r.out.find("handlers ") + 9));
  std::string h1, h2, h3;
  in >> h1 >> h2 >> h3;
  // Stops at "0x": the allocation address that follows is left unchecked.
  auto declare = [](const char* what, int n, const std::string& h) {
    return std::string(" QORZULSpecialHandlerSpyer ") + what + " Number = " + std::to_string(n) + " Var = " + h +
           " Allocation = 0x";
  };
  EXPECT_NE(r.out.find(declare("Declare", 1, h1)), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(declare("Declare", 2, h2)), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(declare("Declare", 3, h3)), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(declare("Free  ", 2, h2)), std::string::npos) << r.out;
  // Three handlers declared less the second one freed leaves 2, the numbers 1 and 3 that the
  // closing list must name.
  EXPECT_NE(r.out.find(" NbAlive = 2\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Number = 4"), std::string::npos);  // a second declaration is no new one
  EXPECT_NE(r.out.find("remaining handler number 1 at address " + h1 + "\nremaining handler number 3 at address " + h3 +
                       "\nto debug with export QORZULSpecialHandler=1 (or 2 for traces)\n"),
            std::string::npos)
      << r.out;

  // Switch off (and no memory checker): the spy does nothing.
  o.env.erase("QORZULSpecialHandler");
  r = qortest::RunHost("special_handlers", {}, o);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("QORZULSpecialHandler"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("remaining handler"), std::string::npos) << r.out;
}

}  // namespace
