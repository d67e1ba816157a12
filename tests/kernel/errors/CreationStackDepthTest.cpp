/*
 * Checks that ParseCreationStackDepth turns text into a depth from 0 to 256: null, non-numeric and
 * negative input gives 0, and numbers too long for 64 bits give 256 instead of wrapping.
 */
#include <gtest/gtest.h>

#include "kernel/errors/QORZULErrorRecord.h"

TEST(CreationStackDepth, ValuesAreCutTo256) {
  const struct {
    const char* value;
    int depth;
  } cases[] = {{nullptr, 0},   {"", 0},    {"abc", 0},   {"0", 0},     {"-5", 0},
               {"1", 1},       {"256", 256}, {"257", 256}, {"9223372036854775807", 256},
               {"9223372036854775808", 256}, {"99999999999999999999999", 256},
               {"-99999999999999999999999", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(qor::errors::ParseCreationStackDepth(c.value), c.depth) << (c.value ? c.value : "(null)");
}
