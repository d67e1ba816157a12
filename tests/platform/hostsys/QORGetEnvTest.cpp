/*
 * Checks the environment readers against variables that the tests set and unset in their own
 * process. The plain and secure readers return a pointer, or null when nothing is found, while the
 * value reader returns a status and hands out a copy that the caller frees. Because the variables
 * belong to the whole process, each test unsets its own at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/hostsys/QORGetEnv.h"

TEST(QORGetEnv, MissingVariableGivesNullAndFailure) {
  ::unsetenv("QOR_TEST_UNSET_VARIABLE");
  EXPECT_EQ(QORGetEnv("QOR_TEST_UNSET_VARIABLE"), nullptr);
  EXPECT_EQ(QORGetEnv(nullptr), nullptr);
  EXPECT_EQ(QORGetEnv(""), nullptr);
  EXPECT_EQ(QORGetSecureEnv("QOR_TEST_UNSET_VARIABLE"), nullptr);
  EXPECT_EQ(QORGetSecureEnv(nullptr), nullptr);
  // Starts as a non-null marker, so the null seen afterwards proves that the failing call wrote
  // it.
  char* copy = reinterpret_cast<char*>(0x1);
  EXPECT_EQ(QORGetEnvValue("QOR_TEST_UNSET_VARIABLE", &copy), E_FAIL);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(QORGetEnvValue("PATH", nullptr), E_INVALIDARG);
}

TEST(QORGetEnv, DefinedVariableIsReturnedAndCopied) {
  ::setenv("QOR_TEST_VARIABLE", "", 1);
  ASSERT_NE(QORGetEnv("QOR_TEST_VARIABLE"), nullptr);  // defined but empty is still defined
  EXPECT_STREQ(QORGetEnv("QOR_TEST_VARIABLE"), "");

  ::setenv("QOR_TEST_VARIABLE", "12 abc", 1);
  // Not a secure-execution process: the same value.
  EXPECT_STREQ(QORGetSecureEnv("QOR_TEST_VARIABLE"), "12 abc");
  char* copy = nullptr;
  ASSERT_EQ(QORGetEnvValue("QOR_TEST_VARIABLE", &copy), S_OK);
  ::setenv("QOR_TEST_VARIABLE", "changed", 1);
  EXPECT_STREQ(copy, "12 abc");  // a copy, not a view of the environment
  std::free(copy);
  ::unsetenv("QOR_TEST_VARIABLE");
}

// Only a leading 1, t or T turns the stage on: "1x" counts, but " 1" does not because the space
// comes first. The variable changes between calls in one process, so an answer kept from the first
// call would fail here.
TEST(QORDevelopmentStage, FirstCharacterDecides) {
  struct Case {
    const char* value;
    int on;
  } cases[] = {{"TRUE", 1}, {"true", 1}, {"1x", 1}, {"t", 1},  {"yes", 0},
               {"0", 0},    {"2", 0},    {"", 0},   {" 1", 0}, {"FALSE", 0}};
  for (const Case& c : cases) {
    ::setenv("QORDevelopmentStage", c.value, 1);
    EXPECT_EQ(QORDevelopmentStage(0) != 0, c.on != 0) << '"' << c.value << '"';
  }
  ::unsetenv("QORDevelopmentStage");
  EXPECT_EQ(QORDevelopmentStage(0), 0);
}
