// Cycle-counter stopwatches. A slot outside 0..15 is ignored (reads give 0)
// rather than written past the tables.
#include "QORMathematics/QORMathTimers.h"

#include "linalg/cpu/QORCycleTimers.h"
#include "linalg/cpu/QORTimeStamp.h"

namespace qor::linalg {

uint64_t CyclesToMilliseconds(int64_t cycles) {
  // The cast below drops the fraction: 3,999,999 cycles make 1.9999995 ms and read as 1.
  const double ms = double(cycles) * 5e-7;  // a fixed 2 GHz: the rate is not measured
  return uint64_t(int64_t(ms));
}

}  // namespace qor::linalg

namespace {

constexpr int64_t kSlots = 16;
int64_t g_cycles[kSlots];
uint64_t g_count[kSlots];
uint64_t g_weight[kSlots];

// One comparison covers both ends: a negative slot becomes a huge unsigned value and fails, just
// as 16 does.
inline bool Valid(int64_t slot) { return uint64_t(slot) < uint64_t(kSlots); }

uint64_t Milliseconds(int64_t slot) { return qor::linalg::CyclesToMilliseconds(g_cycles[slot]); }

}  // namespace

QOR_EXTERN_C void TimeStart(int64_t slot, uint64_t weight) {
  if (!Valid(slot)) return;
  const uint64_t now = qor::linalg::TimeStamp();
  g_count[slot] += 1;
  g_weight[slot] += weight;
  // Subtracting the start stamp here and adding the stop stamp in TimeStop leaves the elapsed
  // cycles: a start at 1000 and a stop at 1500 add 500. Further pairs accumulate until TimeReset.
  // Between the two calls the slot holds only a partial sum, so read it after the stop.
  g_cycles[slot] -= int64_t(now);
}

QOR_EXTERN_C void TimeStop(int64_t slot) {
  if (!Valid(slot)) return;
  g_cycles[slot] += int64_t(qor::linalg::TimeStamp());
}

QOR_EXTERN_C uint64_t TimeGet(int64_t slot) { return Valid(slot) ? Milliseconds(slot) : 0; }

QOR_EXTERN_C uint64_t TimeGetCorr(int64_t slot) { return TimeGet(slot); }

QOR_EXTERN_C int64_t CycleGet(int64_t slot) { return Valid(slot) ? g_cycles[slot] : 0; }

QOR_EXTERN_C void TimeReset(void) {
  for (int64_t i = 0; i < kSlots; ++i) g_cycles[i] = 0, g_count[i] = 0, g_weight[i] = 0;
}

QOR_EXTERN_C void TimeDisplay(int64_t slot) {
  if (!Valid(slot)) return;
  const uint64_t count = g_count[slot];
  // Mean weight per start: weights 10 and 30 over two starts give 20. A slot that was never
  // started gives 1, which avoids dividing zero by zero.
  const double mean = count == 0 ? 1.0 : double(g_weight[slot]) / double(count);
  std::printf("temps (%u) = %u ms en %u appels de poids %f\n", unsigned(slot),
              unsigned(Milliseconds(slot)), unsigned(count), mean);
}

QOR_EXTERN_C void TimeInfoDisplay(int64_t slot, const char* text, FILE* stream) {
  if (!Valid(slot) || stream == nullptr) return;
  std::fprintf(stream, "// temps (%2u) = %5u ms %s\n", unsigned(slot), unsigned(Milliseconds(slot)),
               text != nullptr ? text : "(null)");
  std::fflush(stream);
}

QOR_EXTERN_C uint64_t QORGetDate(void) { return qor::linalg::TimeStamp(); }
