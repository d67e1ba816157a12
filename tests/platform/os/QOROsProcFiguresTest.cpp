#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/os/QOROsProcFigures.h"

namespace {

using qor::os::ProcFigureBytes;

TEST(ProcFigures, KilobyteLinesOfAProcText) {
  const std::string meminfo =
      "MemTotal:       16316412 kB\n"
      "Committed_AS:    9876543 kB\n"
      "Committed_ASX:         1 kB\n"
      "VmallocTotal:   34359738367 kB\n"
      "Last:7";
  struct Case {
    const char* key;
    int64_t bytes;
  } cases[] = {
      {"MemTotal", 16316412LL * 1024},
      {"Committed_AS", 9876543LL * 1024},
      {"Committed_ASX", 1024},
      {"VmallocTotal", 34359738367LL * 1024},
      {"Last", 7 * 1024},  // no line end, no unit
      {"Committed", 0},    // a prefix of a key is not the key
      {"MemFree", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcFigureBytes(meminfo, c.key), c.bytes) << c.key;
}

TEST(ProcFigures, FiguresThatAreNotCountsGiveZero) {
  const char* texts[] = {
      "Key:\n",
      "Key:   kB\n",
      "Key: -5 kB\n",
      "Key: 9223372036854775807 kB\n",  // fits in 64 bits, its bytes do not
      "Key: 99999999999999999999999 kB\n",
      "Key",
      "",
  };
  for (const char* t : texts) EXPECT_EQ(ProcFigureBytes(t, "Key"), 0) << t;
  // The largest count of kB whose bytes fit, and the next one.
  EXPECT_EQ(ProcFigureBytes("Key: 9007199254740991 kB", "Key"), INT64_MAX / 1024 * 1024);
  EXPECT_EQ(ProcFigureBytes("Key: 9007199254740992 kB", "Key"), 0);
}

TEST(ProcFigures, TheSystemsOwnFiles) {
  EXPECT_GT(qor::os::CommittedBytes(), 0);
  EXPECT_GT(qor::os::ProcFileFigureBytes("/proc/self/status", "VmRSS"), 0);
  EXPECT_EQ(qor::os::ProcFileFigureBytes("/proc/no/such/file", "VmRSS"), 0);
}

}  // namespace
