#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddressLimit.h"
#include "HostRunner.h"

// Under an address-space limit, bookings of every provider and pooled cells
// fail with the out-of-memory error, round after round, and the process
// lives on. Sanitizers reserve address space of their own: release only.
TEST(OutOfMemory, EveryProviderRaisesTheOutOfMemoryError) {
#ifdef QOR_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not work under a sanitizer";
#endif
  const std::vector<std::vector<std::string>> cases = {{"m"}, {"a"}, {"h"}, {"n"}, {"s"}, {"x"},
                                                        {"c"}, {"c", "busy"}, {"a", "busy"}};
  for (const auto& args : cases) {
    const std::string provider = args[0] + (args.size() > 1 ? " busy" : "");
    const auto r = qortest::RunHost("memory_exhaustion", args);
    EXPECT_EQ(r.signal, 0) << provider << "\n" << r.err;
    EXPECT_EQ(r.exitCode, 0) << provider << "\n" << r.out << r.err;
    // The private heap notes each failure on standard output first.
    const std::string tail = "caught 3\n";
    EXPECT_TRUE(r.out.size() >= tail.size() && r.out.compare(r.out.size() - tail.size(), tail.size(), tail) == 0)
        << provider << "\n" << r.out;
  }
}
