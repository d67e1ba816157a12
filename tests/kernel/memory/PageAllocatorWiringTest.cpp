// The page allocator's calls into the measurement: its one-shot events and
// the working-set cap.
#include <gtest/gtest.h>

#include <string>

#include "HostRunner.h"

TEST(PageAllocatorWiring, ChunksTakenAndGivenBackAreOneShotEvents) {
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", "trace"}};
  const auto r = qortest::RunHost("wiring_page_events", {}, o);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Between two markers, the event each step reports, and nothing else of
  // the page allocator.
  struct Step {
    const char* from;
    const char* to;
    const char* event;
  } steps[] = {{"-- first cell\n", "-- its release\n", ") new QORZULPageAllocator : Session\n"},
               {"-- its release\n", "-- bulk release\n", ") del QORZULPageAllocator : Session\n"},
               {"-- bulk release\n", "-- done\n", ") Delete QORZULPageAllocator : Session\n"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.event);
    const size_t a = r.out.find(s.from), b = r.out.find(s.to);
    ASSERT_NE(a, std::string::npos) << r.out;
    ASSERT_NE(b, std::string::npos) << r.out;
    const std::string part = r.out.substr(a, b - a);
    EXPECT_NE(part.find(s.event), std::string::npos) << part;
  }
  // Without measurement there is no event and no trace.
  const auto off = qortest::RunHost("wiring_page_events");
  EXPECT_EQ(off.out, "-- first cell\n-- its release\n-- bulk release\n-- done\n");
}

TEST(PageAllocatorWiring, NoChunkBeyondTheMeasurementsWorkingSetCap) {
  qortest::HostOptions o;
  o.env = {{"QORPEVMeasure", "criteria=MEM,NoMoreMemory=1000000000000"}};
  const auto r = qortest::RunHost("wiring_working_set_cap", {}, o);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "raised 1, beyond the cap 1, within 10 chunks 1\n");
}
