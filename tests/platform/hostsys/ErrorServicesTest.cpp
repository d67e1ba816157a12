// Process-wide effects of the host error services, in child processes.
#include <gtest/gtest.h>

#include <csignal>

#include "HostRunner.h"

namespace {

// The scenario stops its whole process, so it runs in a child and the test looks at the signal
// that ended it. The message must reach both standard error and standard output.
TEST(FatalError, PrintsTheExpressionFileAndLineThenStops) {
  auto r = qortest::RunHost("fatal_error");
  EXPECT_EQ(r.signal, SIGABRT);
  const std::string line =
      R"(Fatal error: iPos > 0 && iPos <= _Size, file Mathematics\QORZULKernel.m\src\QORZULPointerPList, line 22)";
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
}

TEST(CheckFailure, ReportsAndGoesOn) {
  auto r = qortest::RunHost("check_failure");
  // A plain exit code, where the fatal error above ends in SIGABRT: the failed check did not stop
  // the process.
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("Check failure: pItf != NULL"), std::string::npos) << r.err;
}

// The same scenario runs twice, and only the qorzulthrow variable differs. Without it the dump
// carries no warning; with it the warning, the abend line and the stack appear, yet the child
// still exits with 0.
TEST(DumpThrow, AbendModeIsReadFromTheEnvironment) {
  auto plain = qortest::RunHost("dump_throw");
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_NE(plain.out.find(R"( Id=131075 "Colinear Directions")"), std::string::npos) << plain.out;
  EXPECT_EQ(plain.out.find("WARNING"), std::string::npos);

  qortest::HostOptions o;
  o.env["qorzulthrow"] = "QORSysLogAbend";
  auto abend = qortest::RunHost("dump_throw", {}, o);
  EXPECT_EQ(abend.exitCode, 0);
  EXPECT_NE(abend.out.find("<** WARNING qorzulthrow=QORSysLogAbend is active \n"), std::string::npos) << abend.out;
  EXPECT_NE(abend.err.find("QORSysLogAbend: qorzulthrow=QORSysLogAbend"), std::string::npos) << abend.err;
  // The stack of the dump is printed to standard output.
  EXPECT_NE(abend.out.find("QORZULDumpThrow("), std::string::npos) << abend.out;
}

// Exit code 0 and no signal show that the late release did not upset the shutdown.
TEST(ErrorLifetime, AnErrorKeptPastMainIsDumpedAndReleasedAtUnload) {
  auto r = qortest::RunHost("error_released_at_unload");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.signal, 0);
  EXPECT_NE(r.out.find("released at unload: dumped"), std::string::npos) << r.out << r.err;
}

}  // namespace
