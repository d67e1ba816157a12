// The memory-limit sweep: one operation, the first of its kind in a fresh
// process, run again and again under address-space limits that grow in
// steps. At every step the process must end normally and print what the
// unlimited run printed, or one of the operation's documented failures.
//
// A row names a host scenario (tests/support/host/MemorySweepScenarios.cpp)
// that takes the limit as its first argument ("none", or the bytes allowed
// beyond what the process already holds) and prints its outcome as the last
// line of its output (what comes before, such as the processor query's notes
// of a failed probe, is not compared).
#ifndef QOR_tests_support_MemorySweep_h
#define QOR_tests_support_MemorySweep_h

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "AddressLimit.h"
#include "HostRunner.h"

namespace qortest {

struct SweepRow {
  std::string name;                   // the row's name in the test's output
  std::string scenario;               // host scenario
  std::vector<std::string> args;      // its arguments after the limit
  std::string threads;                // OMP_NUM_THREADS of the child, empty for unset
  std::vector<std::string> failures;  // documented failure outcomes, besides the result itself
};

inline void PrintTo(const SweepRow& row, std::ostream* os) { *os << row.name; }

// No room at all, then from 16 KiB to 128 MiB, four steps per doubling.
inline std::vector<size_t> SweepLimits() {
  std::vector<size_t> limits = {0};
  for (size_t base = size_t(16) << 10; base <= (size_t(128) << 20); base *= 2)
    for (size_t quarter = 4; quarter < 8; ++quarter) limits.push_back(base / 4 * quarter);
  return limits;
}

// The last line of an output, without its newline.
inline std::string LastLine(const std::string& out) {
  const std::string body = !out.empty() && out.back() == '\n' ? out.substr(0, out.size() - 1) : out;
  const size_t cut = body.rfind('\n');
  return cut == std::string::npos ? body : body.substr(cut + 1);
}

// Sanitizers reserve address space and answer a failed allocation their own
// way: the sweep runs in the plain builds only.
inline void RunSweep(const SweepRow& row) {
#ifdef QOR_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not work under a sanitizer";
#endif
  HostOptions options;
  if (!row.threads.empty()) options.env["OMP_NUM_THREADS"] = row.threads;
  auto run = [&](const std::string& limit) {
    std::vector<std::string> args = {limit};
    args.insert(args.end(), row.args.begin(), row.args.end());
    return RunHost(row.scenario, args, options);
  };
  const HostResult reference = run("none");
  ASSERT_EQ(reference.signal, 0) << reference.err;
  ASSERT_EQ(reference.exitCode, 0) << reference.out << reference.err;
  // Without a limit the operation succeeds: a failure line there would make
  // every step pass.
  const std::string expected = LastLine(reference.out);
  ASSERT_EQ(std::count(row.failures.begin(), row.failures.end(), expected), 0) << reference.out;
  for (size_t limit : SweepLimits()) {
    const HostResult r = run(std::to_string(limit));
    EXPECT_EQ(r.signal, 0) << "limit " << limit << "\n" << r.err;
    EXPECT_EQ(r.exitCode, 0) << "limit " << limit << "\n" << r.out << r.err;
    const std::string outcome = LastLine(r.out);
    const bool accepted =
        outcome == expected || std::count(row.failures.begin(), row.failures.end(), outcome) != 0;
    EXPECT_TRUE(accepted) << "limit " << limit << ": " << r.out << "instead of " << expected;
  }
}

}  // namespace qortest

#endif
