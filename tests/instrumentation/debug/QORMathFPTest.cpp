/*
 * Covers the checks for bad floating point numbers, their reaction to the environment and the
 * decoder of the control text. Functions that can be called directly run in this process, and
 * their process-wide counters are compared as differences. Settings that are decided once per
 * process need the "fp_nan" host program, started anew for each environment, whose printed text
 * and exit code are then examined.
 */
#include "QORMathematics/QORMathFP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HostRunner.h"
#include "InternalMarkerRoot.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathDebug.h"

namespace {

TEST(FloatingPointChecks, NaNOnlyCountsUnlessARaiseIsAsked) {
  const int64_t checks = QORMathIsAGoodNumberOfCheck(), bad = QORMathNumberOfBadCheck();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(QORMathIsAGoodNumber(nan, 0), 0);
  EXPECT_EQ(QORMathIsAGoodNumber(1.5f, 0), 1);
  // Infinity passes this check even when a raise is asked; QORMathIsAGoodFP is the stricter one
  // and refuses it.
  EXPECT_EQ(QORMathIsAGoodNumber(std::numeric_limits<double>::infinity(), 1), 1);
  EXPECT_EQ(QORMathIsAGoodNumberOfCheck() - checks, 3);
  EXPECT_EQ(QORMathNumberOfBadCheck() - bad, 1);
  try {
    QORMathIsAGoodNumber(std::numeric_limits<float>::quiet_NaN(), 1);
    ADD_FAILURE() << "no raise";
  } catch (QORError::ThrowSmartPtr& e) {
    EXPECT_STREQ(e->GetMsgId(), "MathInvalidFloatingPoint_ERR_111");
  }
  // With this flag set a NaN still gives 0, but the raise asked for by the second argument does
  // not happen. It must return to 0, or later checks in this process would not raise either.
  _QORMathDedicatedForNaNObjects = 1;
  EXPECT_EQ(QORMathIsAGoodNumber(nan, 1), 0);
  _QORMathDedicatedForNaNObjects = 0;
}

TEST(FloatingPointChecks, FiniteTest) {
  EXPECT_EQ(QORMathIsAGoodFP(0.0), 1);
  EXPECT_EQ(QORMathIsAGoodFP(std::numeric_limits<double>::denorm_min()), 1);
  EXPECT_EQ(QORMathIsAGoodFP(-std::numeric_limits<double>::max()), 1);
  EXPECT_EQ(QORMathIsAGoodFP(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(QORMathIsAGoodFP(std::numeric_limits<double>::quiet_NaN()), 0);
}

qortest::HostResult Nan(std::map<std::string, std::string> env, const char* throwIt = "0") {
  qortest::HostOptions o;
  o.env = std::move(env);
  return qortest::RunHost("fp_nan", {throwIt}, o);
}

TEST(FloatingPointChecks, EnvironmentDecidesOncePerProcess) {
  EXPECT_NE(Nan({}).out.find("result=0 checks=1 bad=1"), std::string::npos);
  // An empty value counts as set: the presence of the variable is enough for the raise.
  EXPECT_NE(Nan({{"QORMathErrorOnNaN", ""}}).out.find("raised MathInvalidFloatingPoint_ERR_111"), std::string::npos);
  // Outside the driver the harness exit returns and the null-pointer error is raised.
  for (const char* v : {"TRUE", "True", "TRUE1"}) {
    // The value must equal TRUE in full and in capitals; True and TRUE1 do not switch the
    // exceptions on.
    auto r = Nan({{"QORFPExceptions", v}});
    const bool exact = std::string(v) == "TRUE";
    EXPECT_EQ(r.out.find("raised MathIntNullPointer_ERR_100") != std::string::npos, exact) << v << r.out;
  }
  // Tolerated behind the developer gate.
  auto tolerated = Nan({{"ZULNaN", "1"}, {"QORDevelopmentStage", "1"}, {"QORRuntimeView", qortest::InternalMarkerRoot()}},
                       "1");
  EXPECT_NE(tolerated.out.find("result=0"), std::string::npos) << tolerated.out;
  // Without the development stage and the marker, ZULNaN is ignored and the NaN raises.
  EXPECT_NE(Nan({{"ZULNaN", "1"}}, "1").out.find("raised"), std::string::npos);
}

TEST(FloatingPointChecks, ExceptionsRequestedEndTheTestWith136) {
  const std::string out = qortest::MakeTempDir("fpout"), in = qortest::MakeTempDir("fpin");
  auto r = Nan({{"QORFPExceptions", "TRUE"}, {"JQT_LOG_NAME", "T"}, {"BWZ_JQT_OUT", out}, {"BWZ_JQT_IN", in},
                {"QORRuntimeView", qortest::InternalMarkerRoot()}});
  EXPECT_EQ(r.exitCode, 136) << r.out;
  EXPECT_NE(r.out.find("<** QORZULExitForJQT ( 136 )"), std::string::npos) << r.out;
}

// The protected decoder of "QORZULFPControl".
struct FPDecoder : QORMathDebug {
  using QORMathDebug::_DecodeFloatingPointControlEnv;
};

TEST(FloatingPointControl, DecodesPrecisionAndRounding) {
  // The mask holds the bits of the fields found in the text, and value the setting within them.
  // Precision 53 with Chop gives the mask 0x30000 | 0x300 and the value 0x10000 | 0x300; an
  // unknown word such as X leaves its field out of both.
  struct Case {
    const char* text;
    unsigned mask, value;
  } cases[] = {
      {"Precision= 53;Rounding=Chop", 0x30300, 0x10300},
      {"Rounding=Up", 0x300, 0x200},
      {"Rounding=X", 0, 0},
      {"Precision=24", 0x30000, 0x20000},
      {"Precision=+-64 Rounding=Down", 0x30300, 0x100},
      {"Rounding=Near", 0x300, 0},
      {"Precision=5", 0, 0},  // fewer than 2 characters left
      {"Precision", 0, 0},
      {"", 0, 0},
      {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    // Both start at 7, so a decoder that left them untouched for null or empty text would fail the
    // comparison with 0.
    unsigned value = 7, mask = 7;
    FPDecoder::_DecodeFloatingPointControlEnv(c.text, value, mask);
    EXPECT_EQ(mask, c.mask) << (c.text ? c.text : "null");
    EXPECT_EQ(value, c.value) << (c.text ? c.text : "null");
  }
}

}  // namespace
