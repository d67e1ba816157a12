// Non-scaled tolerance functions and their use counts.
#include "QORMathematics/QORNonScaledTolerance.h"

#include <atomic>
#include <cstring>
#include <iostream>

#include "QORMathematics/QORMathConstants.h"
#include "QORMathematics/QORStaticZUL.h"
#include "primitives/QORPrimitivesDeps.h"

namespace {

// Counts the uses of non-scaled tolerances and, when an environment switch asks for it, raises an
// error on such a use. The named functions and QORHardTol bump their own counter and then go
// through QORFunctionNSTOL, which adds to the total and decides whether to raise. A switch is on
// when its variable exists and is neither FALSE nor 0.
bool EnvOn(const char* name) {
  const char* v = qor::prim::GetEnv(name);
  return v && std::strcmp(v, "FALSE") != 0 && std::strcmp(v, "0") != 0;
}

// One of the library's counted static objects.
struct NonScaledState : QORStaticZUL {
  // Both switches are read once, when State() is first called; later changes to the environment
  // have no effect.
  int errorSwitch = EnvOn("ZULNSTOLErrorThrow") ? 1 : 0;
  int hardTolErrorSwitch = EnvOn("ZULNSTOLHardTolErrorThrow") ? 1 : 0;
  std::atomic<int> total{0};
};

NonScaledState& State() {
  static NonScaledState state;
  return state;
}

// The suppression belongs to the thread running QORHardTol.
thread_local int t_suppression = 0;

// The order must match kLabels, which the summary indexes by these values.
enum Counter { kEpsilon, kSqrtEpsilon, kSquareEpsilon, kEpsg, kSqrtEpsg, kSquareEpsg, kHardTol, kCounters };
std::atomic<int> g_counts[kCounters];

double Counted(Counter c, double v) {
  // Counted before the check, so a use that raises still shows in the summary.
  g_counts[c].fetch_add(1, std::memory_order_relaxed);
  QORFunctionNSTOL(v);
  return v;
}

}  // namespace

double QORFunctionEpsg(void) { return Counted(kEpsg, QOREpsg); }
double QORFunctionEpsilon(void) { return Counted(kEpsilon, QOREpsilon); }
double QORFunctionSqrtEpsg(void) { return Counted(kSqrtEpsg, QORSqrtEpsg); }
double QORFunctionSqrtEpsilon(void) { return Counted(kSqrtEpsilon, QORSqrtEpsilon); }
double QORFunctionSquareEpsg(void) { return Counted(kSquareEpsg, QORSquareEpsg); }
double QORFunctionSquareEpsilon(void) { return Counted(kSquareEpsilon, QORSquareEpsilon); }

void QORFunctionNSTOL(double v) {
  NonScaledState& s = State();
  s.total.fetch_add(1, std::memory_order_relaxed);
  if (s.errorSwitch == 1 && t_suppression == 0) {
    std::cout << " *** (XScaleCertification) QORFunctionNSTOL(" << v
              << ") Throw for invalid access to tolerance, not XScale compliant ***" << std::endl;
    qor::prim::RaiseNull(nullptr, 0);
  }
}

double QORHardTol(double v) {
  g_counts[kHardTol].fetch_add(1, std::memory_order_relaxed);
  NonScaledState& s = State();
  const int saved = t_suppression;
  // With errorSwitch alone a hard tolerance is counted silently; it takes both switches to make it
  // raise.
  if (s.errorSwitch == 1 && s.hardTolErrorSwitch == 0) t_suppression = 1;
  // The destructor puts the old value back even when QORFunctionNSTOL leaves by an exception.
  struct Restore {
    int saved;
    ~Restore() { t_suppression = saved; }
  } restore{saved};
  QORFunctionNSTOL(v);
  return v;
}

int QORTrackNSTOLSummary(int print) {
  // A direct call of QORFunctionNSTOL raises the total but no single count, so the total can
  // exceed their sum.
  const int total = State().total.load(std::memory_order_relaxed);
  if (print) {
    static const char* const kLabels[] = {
        " Total use for QOREpsilon      :", " Total use for QORSqrtEpsilon  :", " Total use for QORSquareEpsilon:",
        " Total use for QOREpsg         :", " Total use for QORSqrtEpsg     :", " Total use for QORSquareEpsg   :",
        " Total use for HardTol         :"};
    for (int c = 0; c < kCounters; ++c) std::cout << kLabels[c] << g_counts[c].load() << std::endl;
    std::cout << " Total use for all             :" << total << std::endl;
  }
  return total;
}
