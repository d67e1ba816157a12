// NaN and finiteness tests read the bit pattern: no floating-point
// instruction runs, so no trap can fire even with exceptions unmasked.
#include "QORMathematics/QORMathFP.h"

#include <atomic>
#include <cfenv>
#include <cstring>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORZULError.h"
#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "platform/hostsys/QORGetEnv.h"

// While nonzero, Handle answers 0 for a NaN without exiting or throwing; the check is still
// counted as bad.
unsigned char _QORMathDedicatedForNaNObjects = 0;

namespace {

std::atomic<int64_t> g_checks{0};
std::atomic<int64_t> g_bad{0};

bool IsNaNBits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  // An exponent of all ones with a nonzero fraction is a NaN: 0x7ff8000000000000 is one, while
  // infinity, 0x7ff0000000000000, is not.
  return (b & 0x7ff0000000000000ull) == 0x7ff0000000000000ull && (b & 0x000fffffffffffffull) != 0;
}

int Handle(bool good, unsigned char throwIt) {
  g_checks.fetch_add(1, std::memory_order_relaxed);
  if (good) return 1;
  g_bad.fetch_add(1, std::memory_order_relaxed);
  // Both settings are read at the first bad number and then fixed for the process.
  static const bool tolerated = qor::debug::IntegerSwitch("ZULNaN", 0) == 1;
  static const bool errorOnNaN = QORGetEnv("QORMathErrorOnNaN") != nullptr;
  // Tolerance is tested before anything else, so it overrides the exit and the throw alike.
  if (tolerated || _QORMathDedicatedForNaNObjects) return 0;
  // Comes before the test of throwIt, so a zero throwIt does not prevent this call.
  if (QORMathIsUnderFPExceptions()) QORZULExitForJQT(136, 1);
  if (throwIt == 0 && !errorOnNaN) return 0;
  QORError* e = new QORMathInError("MathInvalidFloatingPoint_ERR_111", "QORMathematics");
  QORZULThrowFunction(e, nullptr, 0)->Throw(R"(Mathematics\QORZULKernel.m\src\QORMathFP)", 192);
}

}  // namespace

int QORMathIsAGoodNumber(double x, unsigned char throwIt) {
  const bool good = !IsNaNBits(x);
  // A NaN that came from an invalid operation leaves its status flag set.
  if (!good) std::feclearexcept(FE_ALL_EXCEPT);
  return Handle(good, throwIt);
}

int QORMathIsAGoodNumber(float x, unsigned char throwIt) {
  return QORMathIsAGoodNumber(static_cast<double>(x), throwIt);
}

int QORMathIsAGoodFP(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  // Infinity and NaN share the all-ones exponent, so both answer 0 here, whereas
  // QORMathIsAGoodNumber accepts infinity. Nothing is counted or thrown.
  return (b & 0x7ff0000000000000ull) != 0x7ff0000000000000ull;
}

int64_t QORMathIsAGoodNumberOfCheck() { return g_checks.load(); }
int64_t QORMathNumberOfBadCheck() { return g_bad.load(); }

int QORMathIsUnderFPExceptions() {
  static const int on = [] {
    const char* v = QORGetEnv("QORFPExceptions");
    // Only the exact text "TRUE" turns this on; the answer is kept from the first call.
    return v && std::strcmp(v, "TRUE") == 0 ? 1 : 0;
  }();
  return on;
}
