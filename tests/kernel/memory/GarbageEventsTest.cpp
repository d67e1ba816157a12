// Memory-garbage events seen from a caller: the measurement's nodes, the
// test-support object's multi-run notice, the product's end callback, the
// history's end of life.
#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"

namespace {

// The lines between "== event N" (the k-th of them) and the next marker.
std::string Segment(const std::string& out, int k) {
  size_t a = 0;
  for (int i = 0; i <= k; ++i) {
    a = out.find("== ", a);
    if (a == std::string::npos) return "<missing>";
    a += 3;
  }
  a = out.find('\n', a) + 1;
  const size_t b = out.find("== ", a);
  return out.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

TEST(GarbageEvents, EachEventsVisibleEffect) {
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", "trace"}, {"QORDevelopmentStage", "1"}};
  const auto r = qortest::RunHost("wiring_garbage_events", {}, o);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  struct Row {
    int index;  // of the event in the run: 4, 0, 2, 3, 3, 1, 4
    const char* has;
    const char* lacks;
  } rows[] = {
      {0, ") Start_FirstFactoryG8 : Session\n", nullptr},
      {1, "Flush_qorzulmultirun\n", nullptr},
      {1, ") MoMore_FactoryG8 : Session\n", nullptr},
      {2, "ZULG8 callback 2\n", nullptr},
      {2, ") MoMore_Product : Session\n", nullptr},
      {3, ") Boot : GeoFactory\n", nullptr},
      {4, "history records 1\n", "Boot"},  // once per process
      {5, ") cleanBeforeExit : Session\n", nullptr},
      {5, "history records 0\n", nullptr},  // the history's end of life
      {6, nullptr, "Start_FirstFactoryG8"},  // nothing after the end of process
  };
  for (const Row& row : rows) {
    const std::string part = Segment(r.out, row.index);
    SCOPED_TRACE(std::to_string(row.index) + ": " + part);
    if (row.has) {
      EXPECT_TRUE(Has(part, row.has)) << row.has;
    }
    if (row.lacks) {
      EXPECT_FALSE(Has(part, row.lacks)) << row.lacks;
    }
  }
  // Without measurement the events report nothing, and the callbacks still run.
  const auto off = qortest::RunHost("wiring_garbage_events");
  EXPECT_FALSE(Has(off.out, "TraceStackLevel")) << off.out;
  EXPECT_TRUE(Has(off.out, "ZULG8 callback 2\n")) << off.out;
}
