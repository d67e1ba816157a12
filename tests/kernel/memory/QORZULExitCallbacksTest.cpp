#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "kernel/memory/QORZULExitCallbacks.h"

namespace {

// The light session is process-wide: each test works on it and puts back
// what the test program had.
class LightSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = QORZUL_LightSession::Get();
    QORZUL_LightSession::Get() = QORZUL_LightSession();
  }
  void TearDown() override { QORZUL_LightSession::Get() = saved_; }
  QORZUL_LightSession saved_;
};

int Zero() { return 0; }
int Other() { return 0; }

int g_calls = 0;
int Counted() { return ++g_calls, 0; }
int RegistersCounted() {
  QORPEVMEM_BeforeExit(&Counted);
  return 0;
}
int Returns7() { return 7; }

std::string Register(void (*reg)(QORPEVMEM_ExitFunction), int times) {
  testing::internal::CaptureStdout();
  for (int i = 0; i < times; ++i) reg(&Zero);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(ExitCodeChoice, FollowsThePrecedenceOfHarnessCodes) {
  struct Case {
    std::vector<int> results;
    int code;
  } cases[] = {
      {{}, 0},          {{84, 5}, 84},     {{5, 84}, 84},     {{5, 6}, 6},  {{88, 87}, 88},
      {{87, 88}, 88},   {{89, 87}, 87},    {{87, 89}, 87},    {{89}, 89},   {{87, 5}, 5},
      {{88, 5, 89}, 5}, {{84, 88, 6}, 84}, {{0, 0}, 0},
  };
  for (const Case& c : cases) {
    qor::kernel::ExitCodeChoice choice;
    for (int r : c.results) choice.Add(r);
    EXPECT_EQ(choice.Final(), c.code) << ::testing::PrintToString(c.results);
  }
}

TEST_F(LightSessionTest, ListsWarnFromThe44thAndIgnoreBeyond48) {
  EXPECT_EQ(Register(&QORPEVMEM_AtExit, 43), "");
  EXPECT_EQ(Register(&QORPEVMEM_AtExit, 1), "MAX_Exit_Array approach; nb functions = 44 Max = 48 QORPEVMEM_AtExit\n");
  std::string warnings = Register(&QORPEVMEM_AtExit, 4);
  EXPECT_NE(warnings.find("nb functions = 45 "), std::string::npos);
  EXPECT_NE(warnings.find("nb functions = 48 "), std::string::npos);
  EXPECT_EQ(Register(&QORPEVMEM_AtExit, 1), "MAX_Exit_Array exceeded; function will be ignored; QORPEVMEM_AtExit\n");
  EXPECT_EQ(QORZUL_LightSession::Get()._NbAtExit, 48);

  // Each list counts on its own.
  EXPECT_EQ(Register(&QORPEVMEM_BeforeExit, 43), "");
  EXPECT_EQ(Register(&QORPEVMEM_BeforeExit, 1),
            "MAX_Exit_Array approach; nb functions = 44 Max = 48 QORPEVMEM_BeforeExit\n");
}

TEST_F(LightSessionTest, RemovalEmptiesEverySlotAndSlotsAreNotReused) {
  QORPEVMEM_AtExit(&Zero);
  QORPEVMEM_AtExit(&Other);
  QORPEVMEM_AtExit(&Zero);
  QORPEVMEM_AtExit_Remove(&Zero);
  auto& s = QORZUL_LightSession::Get();
  EXPECT_EQ(s._NbAtExit, 3);
  EXPECT_EQ(s._AtExit[0], nullptr);
  EXPECT_EQ(s._AtExit[1], &Other);
  EXPECT_EQ(s._AtExit[2], nullptr);
  QORPEVMEM_AtExit(&Zero);
  EXPECT_EQ(s._NbAtExit, 4);
  EXPECT_EQ(s._AtExit[3], &Zero);
  EXPECT_EQ(s._AtExit[0], nullptr);
}

TEST_F(LightSessionTest, BeforeExitRunSeesCallbacksRegisteredDuringIt) {
  g_calls = 0;
  QORPEVMEM_BeforeExit(&RegistersCounted);
  QORPEVMEM_BeforeExit(&Counted);
  QORPEVMEM_BeforeExit_Remove(&Counted);  // removed slot is skipped
  qor::kernel::RunBeforeExitCallbacks();
  EXPECT_EQ(g_calls, 1);
}

TEST_F(LightSessionTest, TestProgramExitCodeKeepsAtExitResultsOut) {
  QORPEVMEM_AtExit(&Returns7);
  EXPECT_EQ(QORPEVMEM_END(0), 0);
  EXPECT_EQ(QORPEVMEM_END(256), 256);
  EXPECT_EQ(QORZUL_LightSession::Get()._ExitCode, 0);
  qor::kernel::ExitCodeChoice open;
  qor::kernel::RunAtExitCallbacks(open);
  EXPECT_EQ(open.Final(), 7);

  EXPECT_EQ(QORPEVMEM_END(3), 3);
  EXPECT_EQ(QORZUL_LightSession::Get()._ExitCode, 3);
  qor::kernel::ExitCodeChoice closed;
  qor::kernel::RunAtExitCallbacks(closed);
  EXPECT_EQ(closed.Final(), 0);
}

// The callbacks run when the library unloads, after main has returned and
// after the statics made since load are gone: before-exit first (including one registered meanwhile), then at-exit in
// slot order, removed slots skipped. Outside the test driver the process keeps
// its own exit status.
TEST(ExitCallbacks, RunAtUnloadInOrder) {
  auto r = qortest::RunHost("exit_callbacks", {"begin", "static"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "main done\nlate static destroyed\nbefore1\nbefore-registering\nbefore2\nat 88\nat 5\nat 84\n");
}

// A test program under the driver in the internal environment ends with the
// chosen code (84 beats 88 and 5); without its main-function marker, or with
// its own exit code given, nothing ends the process early.
TEST(ExitCallbacks, ChosenCodeEndsATestProgramUnderTheDriver) {
  qortest::HostOptions o;
  o.env = {{"JQT_LOG_NAME", "JQT_case"}, {"QORRuntimeView", qortest::InternalMarkerRoot()}};
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    bool notice;
  } cases[] = {{{"begin"}, 84, true}, {{}, 0, false}, {{"begin", "end=3"}, 0, false}};
  for (const Case& c : cases) {
    auto r = qortest::RunHost("exit_callbacks", c.args, o);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    EXPECT_EQ(r.out.find("<* QORMathJQTZUL::_FinalExit 84\n") != std::string::npos, c.notice) << r.out;
  }
  // Outside the driver the same callbacks leave the status alone.
  o.env.erase("JQT_LOG_NAME");
  EXPECT_EQ(qortest::RunHost("exit_callbacks", {"begin"}, o).exitCode, 0);
}
