/*
 * Exercises the debugging aids for references and object lifetimes: the couples of referenced and
 * referencing object, the static object counters, the registry of dummy objects and the trace
 * modes of reference counting. Tests that depend on environment variables or on the report at
 * process end run a host and search its output; the rest call the library in this process. Those
 * in-process tests share global state, so they measure from a starting count or empty the registry
 * and reset the callback when done.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"
#include "QORMathematics/QORStaticZUL.h"
#include "QORMathematics/QORZULDummyObject.h"
#include "instrumentation/debug/QORZULDebugReference.h"

namespace {

// The arguments are events played in order. c and d create and delete a couple given as
// referenced:referencing address, f looks one up, state prints the counters and final asks for the
// final report early.
qortest::HostResult RunRefs(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
  qortest::HostOptions o;
  o.env = std::move(env);
  auto r = qortest::RunHost("debug_references", args, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r;
}

// Tests that pass their map through here run with the gate open; those that pass it straight to
// RunRefs show what happens when it is closed.
std::map<std::string, std::string> Gate(std::map<std::string, std::string> env) {
  env.emplace("QORDevelopmentStage", "1");
  env.emplace("QORRuntimeView", qortest::InternalMarkerRoot());
  return env;
}

bool Has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }

}  // namespace

TEST(DebugReferences, MaintainabilityScore) {
  // The percentage is 100/peak, with a peak of 0 treated as 1. The scores fit 10 minus the natural
  // logarithm of the peak, rounded down: peak 10 gives 7.69, so 7, and peak 1000 gives 3.09, so 3.
  struct Case {
    int peak;
    double percentage;
    int score;
  } cases[] = {{0, 100, 10}, {1, 100, 10}, {2, 50, 9}, {4, 25, 8}, {10, 10, 7}, {1000, 0.1, 3}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(qor::debug::DebugReferencePercentage(c.peak), c.percentage) << c.peak;
    EXPECT_EQ(qor::debug::DebugReferenceScore(c.peak), c.score) << c.peak;
  }
}

TEST(DebugReferences, CountsPeakAndTotal) {
  // Two creations and one delete leave count 1, while peak and cumulated stay at 2. The lookup is
  // not counted as an event, hence events=3 at the first state.
  auto r = RunRefs({"c:0x10:0x20", "c:0x10:0x20", "d:0x10:0x20", "f:0x10:0x20", "state", "d:0x30:0x40", "state"});
  EXPECT_TRUE(Has(r.out, "found=1 count=1 cumulated=2\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "couples=1 events=3 peak=2 total=2 traces=0 finals=0"));
  // an unknown couple's delete changes the event count only
  EXPECT_TRUE(Has(r.out, "couples=1 events=4 peak=2 total=2 traces=0 finals=0"));
  // the banner once, on the first event
  EXPECT_TRUE(Has(r.out, "**** QORZULDebugReference traces  may be activated by export ZULDebugReferenceTraces****\n"));
  size_t banner = r.out.find("**** export ZULDebugReferenceObjectTarget=xxx");
  EXPECT_NE(banner, std::string::npos);
  EXPECT_EQ(r.out.find("**** export ZULDebugReferenceObjectTarget=xxx", banner + 1), std::string::npos);
  // the final report ran at the end of process with the remaining couple
  size_t begin = r.out.find("QORZULDebugReferenceTracesBeforeExit() --- QORZULDebugReference final state. begin ---\n");
  ASSERT_NE(begin, std::string::npos) << r.out;
  // Searching from begin keeps earlier output from satisfying these checks. The first number is
  // the remaining count, the second the creations so far.
  EXPECT_TRUE(Has(r.out.substr(begin), " Referenced: #0x10 by: #0x20 (Obj1, Event1) (1) (cumulated 2)\n"));
  EXPECT_TRUE(Has(r.out.substr(begin), " (QORZULDebugReference) MaintenabilityPercentage        (100/peak): 50 "
                                       "LogarithmicScore=9/10\n"));
  EXPECT_TRUE(Has(r.out.substr(begin), "Maintenability Score(=log(Percentage))=9/10 Percentage(=100/Peak)=50 Peak=2 "
                                       "Cumul=2\n"));
  EXPECT_TRUE(Has(r.out, "QORZULDebugReferenceTracesBeforeExit() --- QORZULDebugReference final state. end   ---\n"));
}

// The dump groups the couples by referenced object, newest first, and marks
// the later couples of a group with '!'.
TEST(DebugReferences, GroupedDumpAndTraces) {
  // The creations give a/1, c/2, a/3. Newest first and grouped, the dump after the third reads
  // a/3, a/1, c/2: a/1 moves ahead of the newer c/2 to join its group.
  auto r = RunRefs({"c:0xa:0x1", "c:0xc:0x2", "c:0xa:0x3", "d:0xc:0x2", "d:0xa:0x3", "d:0xa:0x1"},
               Gate({{"ZULDebugReferenceTraces", ""}}));
  EXPECT_TRUE(Has(r.out, "traces  activated by export ZULDebugReferenceTraces****\n")) << r.out;
  size_t third = r.out.find("after Create( Referenced: #0xa by: #0x3 (Obj3, Event3) (1) (cumulated 1))\n");
  ASSERT_NE(third, std::string::npos) << r.out;
  std::string dump = r.out.substr(third);
  // The dump text opens with the trace line, which names the same couple; starting at offset 80
  // skips that line and finds the entry in the list.
  size_t a3 = dump.find("Referenced: #0xa by: #0x3", 80), a1 = dump.find("Referenced: #0xa by: #0x1"),
         c2 = dump.find("Referenced: #0xc by: #0x2");
  ASSERT_TRUE(a3 != std::string::npos && a1 != std::string::npos && c2 != std::string::npos) << dump;
  EXPECT_LT(a3, a1);
  EXPECT_LT(a1, c2);
  // The three characters before an entry hold its mark: blank for the first couple of a group, '!'
  // for a later one.
  EXPECT_EQ(dump.substr(a3 - 3, 3), ")  ");
  EXPECT_EQ(dump.substr(a1 - 3, 3), ")! ");
  EXPECT_EQ(dump.substr(c2 - 3, 3), ")  ");
  EXPECT_TRUE(Has(r.out, "after Delete( Referenced: #0xc by: #0x2 (Obj2, Event2) (0) (cumulated 1))\n"));
  EXPECT_TRUE(Has(r.out, " OK: No more reference remaining ---\n"));
  // with traces on the unload report is not repeated; the before-exit one runs
  EXPECT_TRUE(Has(r.out, "final state. begin ---"));
}

TEST(DebugReferences, LateRemoveAfterTheFinalReport) {
  // The delete comes after the final report, so a second report is printed under the late heading,
  // now with no couple left. finals stays at 1, so the late report is not counted as a final one.
  auto r = RunRefs({"c:0x5:0x6", "final", "d:0x5:0x6", "state"});
  size_t late = r.out.find("QORZULDebugReference Late remove after Exit() --- QORZULDebugReference final state. begin ---");
  ASSERT_NE(late, std::string::npos) << r.out;
  EXPECT_TRUE(Has(r.out.substr(late), " OK: No more reference remaining ---\n"));
  EXPECT_TRUE(Has(r.out, "final state. end   ---\n"));
  EXPECT_TRUE(Has(r.out, "finals=1"));
}

// The object-number target (gate open) records the stack of the third
// couple's creation; the stacks are printed at unload.
TEST(DebugReferences, ObjectTargetRecordsTheStack) {
  // 0x5:0x6 is the third distinct couple, so it matches target 3. It is created twice from the
  // same place, which gives one stack with Count=2.
  auto r = RunRefs({"c:0x1:0x2", "c:0x3:0x4", "c:0x5:0x6", "c:0x5:0x6", "state"},
               Gate({{"ZULDebugReferenceObjectTarget", "3"}}));
  EXPECT_TRUE(Has(r.out, "target=3")) << r.out;
  EXPECT_TRUE(Has(r.out, "\nStack number 1 Count=2\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "qorhost_debug_references")) << r.out;
  // without the gate the target is not read
  auto closed = RunRefs({"c:0x1:0x2", "c:0x3:0x4", "c:0x5:0x6", "state"}, {{"ZULDebugReferenceObjectTarget", "3"}});
  EXPECT_TRUE(Has(closed.out, "target=0")) << closed.out;
  EXPECT_FALSE(Has(closed.out, "Stack number"));
}

TEST(StaticObjects, CountAndSerial) {
  // Measured from the current count because other static objects may already be alive in this
  // process.
  int before = QORStaticZUL::GetLiveCount();
  {
    QORStaticZUL a;
    EXPECT_EQ(a.GetSerial(), before + 1);
    QORStaticZUL b(a);
    // The copy takes no serial of its own but does raise the live count to before + 2, which is
    // why the next new object gets before + 3.
    EXPECT_EQ(b.GetSerial(), before + 1);  // the serial is copied
    EXPECT_EQ(QORStaticZUL::GetLiveCount(), before + 2);
    auto* c = new QORStaticZUL;
    EXPECT_EQ(c->GetSerial(), before + 3);
    delete c;
  }
  // a copy counts up as it counts down: the count is the live objects again
  EXPECT_EQ(QORStaticZUL::GetLiveCount(), before);
}

TEST(StaticObjects, CallStackOfEachConstruction) {
  qortest::HostOptions o;
  o.env = {{"QORStaticZULCallStack", ""}};
  auto r = qortest::RunHost("debug_references", {"statics:2"}, o);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Stack number 1 Count=1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("qorhost_debug_references"), std::string::npos) << r.out;
  // The same scenario without the variable must print no stack, which ties the output above to the
  // variable.
  auto quiet = qortest::RunHost("debug_references", {"statics:2"});
  EXPECT_EQ(quiet.out.find("Stack number"), std::string::npos);
}

TEST(StaticObjects, Counter) {
  QORStaticZULInt n;
  // Until Init is called the counter reads as a sentinel, not as 0.
  EXPECT_EQ(n.Get(), QORStaticZULInt::NotInitialised);
  EXPECT_EQ(n.Get(), -654321);
  n.Init(5);
  // A second Init replaces the value, it does not add: 7, then two up and one down, gives 8.
  n.Init(7);
  EXPECT_EQ(n.Get(), 7);
  n.Incr();
  n.Incr();
  n.Decr();
  EXPECT_EQ(n.Get(), 8);
  QORStaticZULInt m;
  m = n;
  // Assignment copies the value, so changing m leaves n at 8.
  m.Set(-2);
  EXPECT_EQ(m.Get(), -2);
  EXPECT_EQ(n.Get(), 8);
}

namespace {
struct Event {
  int event;
  void* key;
  int count;
};
std::vector<Event> g_events;
// user must point to an int that lives as long as the callback is registered. The calls are
// counted apart from the recorded events, so the total can still be checked at the end.
void Record(int32_t event, QORZULDummyObject*, void* key, int32_t count, void* user) {
  ++*static_cast<int*>(user);
  g_events.push_back({event, key, count});
}
// Keys are small integers turned into pointers; the test compares them and does not read through
// them.
void* K(uintptr_t k) { return reinterpret_cast<void*>(k); }
}  // namespace

TEST(DummyObjects, HolesAreFilledFirst) {
  int calls = 0;
  g_events.clear();
  SetZULDummyObjectCallBack(&Record, &calls);
  CreateZULDummyObject(K(1));
  CreateZULDummyObject(K(2));
  CreateZULDummyObject(K(3));
  DeleteZULDummyObject(K(2));
  auto v = qor::debug::DummyRegistry();
  // Size still includes the freed slot, which reads as a null key and is counted as a hole.
  EXPECT_EQ(v.size, 3);
  EXPECT_EQ(v.holes, 1);
  EXPECT_EQ(qor::debug::DummyKeyAt(1), nullptr);
  EXPECT_EQ(qor::debug::DummyKeyAt(2), K(1));
  EXPECT_EQ(qor::debug::DummyKeyAt(3), K(3));
  CreateZULDummyObject(K(4));
  EXPECT_EQ(qor::debug::DummyRegistry().holes, 0);
  // The new key goes into the hole at position 1 instead of extending the registry.
  EXPECT_EQ(qor::debug::DummyKeyAt(1), K(4));

  AddRefZULDummyObject(K(3));
  AddRefZULDummyObject(K(3));
  ReleaseZULDummyObject(K(3));
  AddRefZULDummyObject(K(99));  // unknown: nothing
  // Creation counts as 1; two additions give 3 and one release gives 2.
  EXPECT_EQ(qor::debug::DummyCountAt(3), 2);
  // Four creations, one delete, two additions and one release make 8 events; the unknown key adds
  // none. Index 3 is the delete, 6 the second addition and 7 the release.
  ASSERT_EQ(g_events.size(), 8u);
  EXPECT_EQ(g_events[3].event, 4);
  EXPECT_EQ(g_events[3].key, K(2));
  EXPECT_EQ(g_events[6].event, 2);
  EXPECT_EQ(g_events[6].count, 3);
  EXPECT_EQ(g_events[7].event, 3);
  EXPECT_EQ(g_events[7].count, 2);

  for (uintptr_t k : {1, 3, 4}) DeleteZULDummyObject(K(k));
  v = qor::debug::DummyRegistry();
  // Once the last key is gone the registry is empty again, with no holes left behind.
  EXPECT_EQ(v.size, 0);
  EXPECT_EQ(v.holes, 0);
  DeleteZULDummyObject(K(1));  // unknown: the error hook only
  // The 8 earlier calls plus 3 deletes; the delete of an unknown key does not reach the callback.
  EXPECT_EQ(calls, 11);
  // The callback holds the address of the local calls, so it must be removed before this function
  // returns.
  SetZULDummyObjectCallBack(nullptr, nullptr);
}

// Reference counting in its trace modes (gate open): mode 1 records every
// holder beside the real count; mode 2 lets only the first holder's
// reference reach the object and the last release leave it.
TEST(DebugReferences, ReferenceCountingTraceModes) {
  // Each line shows the real count, then what is recorded for holders a and b. The object starts
  // with one reference, so the first addition shows 2. In mode 2 adding b leaves it at 2,
  // releasing a also leaves 2 because b remains, and releasing b brings it to 1.
  struct Case {
    const char* mode;
    const char* expect;
  } cases[] = {
      {"0", "addA count=2 a=0 b=0\naddB count=3 a=0 b=0\nrelA count=2 a=0 b=0\nrelB count=1 a=0 b=0\n"},
      {"1", "addA count=2 a=1 b=0\naddB count=3 a=1 b=1\nrelA count=2 a=0 b=1\nrelB count=1 a=0 b=0\n"},
      {"2", "addA count=2 a=1 b=0\naddB count=2 a=1 b=1\nrelA count=2 a=0 b=1\nrelB count=1 a=0 b=0\n"},
  };
  for (const Case& c : cases) {
    qortest::HostOptions o;
    o.env = Gate({{"ZULDebugRefForQORAddRef", c.mode}});
    auto r = qortest::RunHost("traced_references", {}, o);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.mode << ": " << r.out;
  }
}
