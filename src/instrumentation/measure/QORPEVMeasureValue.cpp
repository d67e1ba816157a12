// Measure values, the sampler, timers, series and the process probes.
#include "QORMathematics/QORPEVMeasureValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "QORMathematics/QORPEVMeasure.h"
#include "instrumentation/measure/QORPEVMeasureProbes.h"
#include "kernel/memory/QORZULPooledNew.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/os/QOROsProcFigures.h"
#include "platform/os/QOROsProcess.h"

// Reads the clocks, memory, heap and module figures of the process and turns them into measure
// values, timers and series of measures. GetMeasure takes the probes as distances from an origin
// fixed once per process. A running timer keeps such a value as its start, and Reading subtracts
// it from a fresh one. Timer readings go into measure records, which the series record adds up as
// sums, squares, minima and maxima for GetRSD to turn into means and relative deviations. The
// option word of the measure singleton decides which memory, heap and module probes run, and
// reading them also raises the shared static peaks.
QORZUL_DEFINE_POOLED_NEW_N(QORPEVreport_Measures, "G7XP", 10)
QORZUL_DEFINE_POOLED_NEW_N(QORPEVreport_PCS, "G7XP", 10)

namespace qor::measure {

uint64_t ProcessTime100ns() { return qor::os::ClockNs(qor::os::Clock::ProcessCpu) / 100; }
// Nanoseconds divided by 100 give the unit that kCounterFrequency promises; GetMeasure divides by
// that constant, so the two must change together.
uint64_t PerformanceCounter() { return qor::os::ClockNs(qor::os::Clock::Monotonic) / 100; }
uint64_t TickCountMs() { return qor::os::ClockNs(qor::os::Clock::MonotonicCoarse) / 1000000; }

// Example: a counter of 250.9 ms against a tick count of 150 differs by 250 - 150 = 100, which is
// still accepted, and gives 250.9; against 149 the difference is 101 and the result is 149.
double ChooseElapsed(double counterMs, uint64_t tickMs) {
  const int64_t c = static_cast<int64_t>(counterMs);
  const int64_t t = static_cast<int64_t>(tickMs);
  if (c - t > 100 || t - c > 100) return static_cast<double>(tickMs);
  return counterMs;
}

int64_t WorkingSetBytes() { return qor::os::ResidentBytes(); }

int64_t PeakWorkingSetBytes() { return qor::os::StatusBytes("VmHWM"); }

void HeapFigures(int64_t out[3]) {
  out[0] = 1;
  qor::os::HeapInUse(&out[1], &out[2]);
}

namespace {
// Running totals that ForEachImage hands back to EachModule through its untyped data pointer. With
// a null list the images are only counted and no records are made.
struct ModuleSums {
  uint64_t modules = 0;
  uint64_t bytes = 0;
  QORRawCollPV* list = nullptr;
};

bool EachModule(const std::string& path, uint64_t bytes, void* data) {
  auto* sums = static_cast<ModuleSums*>(data);
  // Counted before the path is split, so an image whose path cannot be split, or whose record
  // cannot be allocated, is still in the totals though missing from the list.
  ++sums->modules;
  sums->bytes += bytes;
  if (sums->list) {
    QORUnicodeString dir, file;
    if (QORSplitPath(QORUnicodeString(path), dir, file) == S_OK) {
      auto* r = new (std::nothrow) QORPEVModuleRecord;
      if (r) {
        r->_Directory = dir;
        r->_FileName = file;
        r->_ImageBytes = bytes;
        // The list takes the raw pointer; nothing in this file deletes the record.
        sums->list->Append(r);
      }
    }
  }
  return true;
}
}  // namespace

void ModuleFigures(uint64_t& modules, uint64_t& imageBytes) {
  ModuleSums sums;
  qor::os::ForEachImage(&EachModule, &sums);
  modules = sums.modules;
  imageBytes = sums.bytes;
}

}  // namespace qor::measure

using namespace qor::measure;

namespace {

// Gives 0 when there is no singleton, so the option tests of the probes then find no bit set.
uint32_t W0() {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  return m ? m->_W0 : 0;
}

// The readings that GetMeasure subtracts. They keep measure values small and let them start near
// zero instead of at the age of the machine or the process.
struct Origin {
  uint64_t process = 0, counter = 0, tick = 0;
  uint64_t peak = 0, modules = 0;
  int64_t heap[3] = {};
};

const Origin& TheOrigin() {
  static Origin origin;
  static std::once_flag once;
  // Threads that arrive during the first call wait until the whole origin is filled, so none of
  // them subtracts a half-written one.
  std::call_once(once, [] {
    origin.process = ProcessTime100ns();
    origin.counter = PerformanceCounter();
    origin.tick = TickCountMs();
    uint64_t image = 0;
    // Taken without force, so the origin goes through the same option tests as the later readings
    // it is compared with.
    QORPEVGetCodeDataPeaks(origin.peak, origin.modules, image, false);
    QORPEVGetCurrentHeapCriteria(origin.heap, false);
  });
  return origin;
}

// Stops at 0 instead of wrapping: 5 - 7 gives 0. Used for amounts that cannot sensibly be
// negative.
uint64_t SubU(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }
double SubD(double a, double b) { return a > b ? a - b : 0.0; }
// Subtracts in unsigned arithmetic, where overflow is defined, and keeps the sign: 5 - 7 gives -2.
// Memory may shrink between two readings, so these differences must be able to go below zero.
int64_t SubI(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
uint64_t Square(uint64_t v) { return v * v; }
// The unsigned product is right for negative values too: -3 gives 9 modulo 2^64.
uint64_t SquareI(int64_t v) { return static_cast<uint64_t>(v) * static_cast<uint64_t>(v); }

}  // namespace

// --- value ---

QORPEVMeasureValue::QORPEVMeasureValue(double cpu, double elapsed, uint64_t ticks, uint64_t disk,
                                       uint64_t errors, uint64_t modules)
    : _CPU(cpu), _Elapsed(elapsed), _Ticks(ticks), _Modules(modules), _Disk(disk), _Errors(errors) {}

// The parameter is ignored, so lazy and other timers get the same reading. Disk, errors, created
// and deleted are not probed and keep what the value held before.
void QORPEVMeasureValue::GetMeasure(bool) {
  // The result is not needed. The call makes GetSingleton run before the origin is taken, because
  // the origin's probes call it as well, from inside call_once.
  QORPEVMeasure::GetSingleton(false);
  const Origin& o = TheOrigin();
  // Units of 100 ns times 0.0001 give milliseconds: 25000 units are 2.5 ms.
  _CPU = static_cast<double>(SubU(ProcessTime100ns(), o.process)) * 0.0001;
  const uint64_t ticks = SubU(PerformanceCounter(), o.counter);
  const double counterMs = static_cast<double>(ticks) / static_cast<double>(kCounterFrequency) * 1000.0;
  _Elapsed = ChooseElapsed(counterMs, SubU(TickCountMs(), o.tick));
  _Ticks = ticks;
  int64_t heap[3];
  QORPEVGetCurrentHeapCriteria(heap, false);
  _Heaps = SubI(heap[0], o.heap[0]);
  _HeapBytes = SubI(heap[1], o.heap[1]);
  _HeapEntries = SubI(heap[2], o.heap[2]);
  uint64_t peak = 0, modules = 0, image = 0;
  QORPEVGetCodeDataPeaks(peak, modules, image, false);
  // This is the growth of the peak working set since the origin, not of the current size.
  _WorkingSet = SubI(static_cast<int64_t>(peak), static_cast<int64_t>(o.peak));
  _Modules = modules - o.modules;
}

void QORPEVMeasureValue::Accumulate(const QORPEVMeasureValue& o) {
  _CPU += o._CPU;
  _Elapsed += o._Elapsed;
  _Ticks += o._Ticks;
  // Signed fields are added as a subtraction of the negated operand, to go through SubI: 5 - (-3)
  // gives 8.
  _WorkingSet = SubI(_WorkingSet, -o._WorkingSet);
  _Heaps = SubI(_Heaps, -o._Heaps);
  _HeapBytes = SubI(_HeapBytes, -o._HeapBytes);
  _HeapEntries = SubI(_HeapEntries, -o._HeapEntries);
  _Modules += o._Modules;
  _Disk += o._Disk;
  _Errors += o._Errors;
  _Created += o._Created;
  _Deleted += o._Deleted;
}

// Clocks and counters stop at 0 while memory and heap differences may turn negative. Created and
// deleted are left as they are.
void QORPEVMeasureValue::Substract(const QORPEVMeasureValue& o) {
  _CPU = SubD(_CPU, o._CPU);
  _Elapsed = SubD(_Elapsed, o._Elapsed);
  _Ticks = SubU(_Ticks, o._Ticks);
  _WorkingSet = SubI(_WorkingSet, o._WorkingSet);
  _Heaps = SubI(_Heaps, o._Heaps);
  _HeapBytes = SubI(_HeapBytes, o._HeapBytes);
  _HeapEntries = SubI(_HeapEntries, o._HeapEntries);
  _Modules = SubU(_Modules, o._Modules);
  _Disk = SubU(_Disk, o._Disk);
  _Errors = SubU(_Errors, o._Errors);
}

void QORPEVMeasureValue::Reset() { *this = QORPEVMeasureValue(); }

// --- timers ---

QORPEVTimer::QORPEVTimer(bool lazy) : _Lazy(lazy) {
  // Takes a reading without setting _Running; _Start replaces it with a new one.
  if (!lazy) _Value.GetMeasure(false);
}

// The values of the two flags do not matter: this overload only selects a timer that is running
// from its construction.
QORPEVTimer::QORPEVTimer(bool, bool) : _Running(1) { _Value.GetMeasure(false); }

void QORPEVTimer::_Start() {
  // A second start is ignored, so the first starting point stands. Starting after a stop
  // overwrites the earlier result, and times do not add up over several runs.
  if (_Running) return;
  _Running = 1;
  _Value.GetMeasure(_Lazy);
}

// _Value has two meanings: the start reading while the timer runs, the finished difference once it
// is stopped. A start at 40 ms read at 65 ms gives 25 ms. The timer itself is not changed, so it
// can be read many times while running.
QORPEVMeasureValue QORPEVTimer::Reading() const {
  if (!_Running) return _Value;
  QORPEVMeasureValue s = _Value;
  s.GetMeasure(_Lazy);
  s.Substract(_Value);
  return s;
}

void QORPEVTimer::_Stop() {
  if (!_Running) return;
  // Must come before _Running is cleared; otherwise Reading would hand back the start reading
  // instead of the difference.
  _Value = Reading();
  _Running = 0;
}

void QORPEVTimer::_Reset() {
  // Clears the fields that GetMeasure does not write, such as disk and errors, before the new
  // reading is taken.
  _Value.Reset();
  _Running = 0;
  _Value.GetMeasure(_Lazy);
}

double QORPEVTimer::_GetCPU() const { return Reading()._CPU; }
double QORPEVTimer::_GetElapsed() const { return Reading()._Elapsed; }

void QORPEVTimer::_GetStopped(double& cpu, double& elapsed, double& growth) const {
  // One reading serves all the outputs, so they belong to the same instant even if the timer is
  // running.
  const QORPEVMeasureValue r = Reading();
  cpu = r._CPU;
  elapsed = r._Elapsed;
  growth = static_cast<double>(r._WorkingSet);
}

void QORPEVTimer::_GetStopped(double& cpu, double& elapsed, double& growth, uint64_t& ticks) const {
  const QORPEVMeasureValue r = Reading();
  cpu = r._CPU;
  elapsed = r._Elapsed;
  growth = static_cast<double>(r._WorkingSet);
  ticks = r._Ticks;
}

void QORPEVTimer::_GetStopped(QORPEVreport_Measures& record) const {
  const QORPEVMeasureValue r = Reading();
  // A timer knows nothing of nested measures, so both halves of the record get the same figures.
  record._Exclusive = r;
  record._Inclusive = r;
}

double QORPEVTimer::_GetWorkingSetDelta() const { return static_cast<double>(Reading()._WorkingSet); }

namespace {
// Truncation toward zero, clamped to the signed range (a NaN gives 0).
int64_t TruncateSigned(double v) {
  if (!(v == v)) return 0;
  // The literal is 2^63, the first double above the signed range. Converting it or anything larger
  // would be undefined, so the clamp comes before the cast.
  if (v >= 9.2233720368547758e18) return INT64_MAX;
  if (v <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}
}  // namespace

void QORPEVTimer::_SetStopped(double cpu, double elapsed, double growth) {
  _Value = QORPEVMeasureValue(cpu, elapsed, 0, 0, 0, 0);
  _Value._WorkingSet = TruncateSigned(growth);
  _Running = 0;
}

void QORPEVTimer::_SetStopped(double cpu, double elapsed, double growth, const uint64_t& ticks) {
  // Must come first: it rebuilds _Value with zero ticks and would wipe a count set earlier.
  _SetStopped(cpu, elapsed, growth);
  _Value._Ticks = ticks;
}

// --- object statistics ---

void QORPEVMeasureGMData::AddMeasure(const QORPEVMeasureGMData& o) {
  leanWorkingSetDelta += o.leanWorkingSetDelta;
  created += o.created;
  deleted += o.deleted;
  lean += o.lean;
  locked += o.locked;
  otherCreated += o.otherCreated;
  otherDeleted += o.otherDeleted;
}

// --- records and series ---

QORPEVreport_Measures::QORPEVreport_Measures(const char* operation, const char* domain, QORZULItfName* name)
    : _Context(operation, domain, name) {}

void QORPEVreport_Measures::Accumulate(const QORPEVreport_Measures& o) {
  _Exclusive.Accumulate(o._Exclusive);
  _Inclusive.Accumulate(o._Inclusive);
  // Counts calls, not the measures inside o: adding a record whose own count is 3 raises this
  // count by 1. The context stays that of the receiver.
  ++_Count;
}

void QORPEVreport_Measures::Reset() {
  _Exclusive.Reset();
  _Inclusive.Reset();
  _Count = 0;
}

QORPEVreport_PCS::QORPEVreport_PCS(const char* operation, const char* domain, QORZULItfName* name)
    : _Context(operation, domain, name) {}

namespace {
template <class T>
void KeepMax(T& m, T v) {
  if (v > m) m = v;
}
template <class T>
void KeepMin(T& m, T v) {
  // A minimum of 0 counts as not set yet, so the first non-zero value is taken although it is
  // larger: after 5 and then 3 the result is 3.
  if (v < m || (m == 0 && v != 0)) m = v;
}
}  // namespace

void QORPEVreport_PCS::AddMeasure(const QORPEVreport_Measures& m) {
  const QORPEVMeasureValue& e = m._Exclusive;
  const QORPEVMeasureValue& i = m._Inclusive;
  QORPEVMeasureValue& s = _Sum._Exclusive;
  s.Accumulate(e);
  QORPEVMeasureValue& si = _Sum._Inclusive;
  // The inclusive sum leaves out working set and heap; only the exclusive sum carries them.
  si._CPU += i._CPU;
  si._Elapsed += i._Elapsed;
  si._Ticks += i._Ticks;
  si._Modules += i._Modules;
  si._Disk += i._Disk;
  si._Errors += i._Errors;
  si._Created += i._Created;
  si._Deleted += i._Deleted;

  QORPEVMeasureValue& q = _Squares._Exclusive;
  q._CPU += e._CPU * e._CPU;
  q._Elapsed += e._Elapsed * e._Elapsed;
  q._Ticks += Square(e._Ticks);
  // Added in unsigned arithmetic, because overflow of the signed sum would be undefined.
  q._WorkingSet = static_cast<int64_t>(static_cast<uint64_t>(q._WorkingSet) + SquareI(e._WorkingSet));
  q._Modules += Square(e._Modules);
  q._Disk += Square(e._Disk);
  q._Errors += Square(e._Errors);
  if (e._Created) q._Created += Square(e._Created);
  if (e._Deleted) q._Deleted += Square(e._Deleted);

  QORPEVMeasureValue& mx = _Max._Exclusive;
  QORPEVMeasureValue& mn = _Min._Exclusive;
  KeepMax(mx._CPU, e._CPU);
  KeepMax(mx._Elapsed, e._Elapsed);
  KeepMax(mx._Created, e._Created);
  KeepMax(mx._Deleted, e._Deleted);
  KeepMax(mx._WorkingSet, e._WorkingSet);
  KeepMax(mx._HeapBytes, e._HeapBytes);
  KeepMax(mx._Disk, e._Disk);
  KeepMax(mx._Ticks, e._Ticks);
  KeepMax(mx._Errors, e._Errors);
  KeepMax(mx._Modules, e._Modules);
  KeepMin(mn._CPU, e._CPU);
  KeepMin(mn._Elapsed, e._Elapsed);
  KeepMin(mn._Created, e._Created);
  KeepMin(mn._Deleted, e._Deleted);
  KeepMin(mn._WorkingSet, e._WorkingSet);
  KeepMin(mn._HeapBytes, e._HeapBytes);
  KeepMin(mn._Disk, e._Disk);
  KeepMin(mn._Ticks, e._Ticks);
  KeepMin(mn._Errors, e._Errors);
  KeepMin(mn._Modules, e._Modules);

  ++_Count;
  // The series carries the context of the measure added last.
  _Context = m._Context;
}

void QORPEVreport_PCS::AddMeasure(const QORPEVTimer& t, uint64_t disk) {
  QORPEVreport_Measures r;
  t._GetStopped(r);
  // The timer does not measure disk bytes, so the caller supplies them. Inclusive is cleared so
  // that only the exclusive sums take the timer's figures.
  r._Exclusive._Disk = disk;
  r._Inclusive.Reset();
  AddMeasure(r);
}

int32_t QORPEVreport_PCS::GetRSD(double& meanCPU, double& meanElapsed, double& meanGrowth,
                                 uint64_t& meanTicks, uint64_t& meanDisk, double rsd[5]) const {
  // An empty series returns 0 and leaves all the outputs untouched. Likewise an rsd entry whose
  // mean is 0 is not written, so callers should fill the array first.
  if (_Count == 0) return 0;
  const QORPEVMeasureValue& s = _Sum._Exclusive;
  const QORPEVMeasureValue& q = _Squares._Exclusive;
  const uint64_t n = static_cast<uint64_t>(_Count);
  const double dn = static_cast<double>(_Count);
  meanCPU = s._CPU / dn;
  meanElapsed = s._Elapsed / dn;
  meanGrowth = static_cast<double>(s._WorkingSet) / dn;
  meanTicks = s._Ticks / n;
  meanDisk = s._Disk / n;
  // Root of the mean square minus the squared mean, divided by the mean. CPU times 10 and 20 give
  // mean 15, squares 500 / 2 = 250, 250 - 225 = 25, root 5 and 5 / 15 = 0.33. The absolute value
  // keeps a slightly negative rounding result out of the root.
  if (meanCPU != 0) rsd[0] = std::sqrt(std::fabs(q._CPU / dn - meanCPU * meanCPU)) / meanCPU;
  if (meanElapsed != 0)
    rsd[1] = std::sqrt(std::fabs(q._Elapsed / dn - meanElapsed * meanElapsed)) / meanElapsed;
  // The deviation is worked out in integers but divided by the floating mean, so shrinking memory
  // gives a negative rsd[2].
  if (meanGrowth != 0) {
    const int64_t sq = static_cast<int64_t>(q._WorkingSet) / static_cast<int64_t>(n);
    const int64_t mean = s._WorkingSet / static_cast<int64_t>(n);
    const int64_t d = static_cast<int64_t>(static_cast<uint64_t>(sq) - static_cast<uint64_t>(mean) * static_cast<uint64_t>(mean));
    rsd[2] = std::sqrt(std::fabs(static_cast<double>(d))) / meanGrowth;
  }
  auto unsignedRsd = [n](uint64_t sumSq, uint64_t mean) {
    const int64_t d = static_cast<int64_t>(sumSq / n - mean * mean);
    return std::sqrt(std::fabs(static_cast<double>(d))) / static_cast<double>(mean);
  };
  if (meanDisk != 0) rsd[3] = unsignedRsd(q._Disk, meanDisk);
  // The mean is an integer: 3 ticks over 4 measures give 0, and rsd[4] is then left alone.
  if (meanTicks != 0) rsd[4] = unsignedRsd(q._Ticks, meanTicks);
  return _Count;
}

// Merges the count, exclusive sums and squares, which is all that GetRSD reads. Minima, maxima and
// inclusive sums are not merged.
void QORPEVreport_PCS::Sum(const QORPEVreport_PCS& o) {
  _Count += o._Count;
  _Sum._Exclusive.Accumulate(o._Sum._Exclusive);
  QORPEVMeasureValue& q = _Squares._Exclusive;
  const QORPEVMeasureValue& oq = o._Squares._Exclusive;
  q._CPU += oq._CPU;
  q._Elapsed += oq._Elapsed;
  q._Ticks += oq._Ticks;
  q._WorkingSet = static_cast<int64_t>(static_cast<uint64_t>(q._WorkingSet) + static_cast<uint64_t>(oq._WorkingSet));
  q._Modules += oq._Modules;
  q._Disk += oq._Disk;
  q._Errors += oq._Errors;
  q._Created += oq._Created;
  q._Deleted += oq._Deleted;
  _Context = o._Context;
}

void QORPEVreport_PCS::Reset() {
  _Count = 0;
  _Sum.Reset();
  _Squares.Reset();
  _Min.Reset();
  _Max.Reset();
}

// --- clearance ---

int64_t QORPEVMeasureClearance::_CurWorkingSetPEAK = 0;
// Indexed like the output of HeapFigures: heaps, bytes, entries.
int64_t QORPEVMeasureClearance::_HeapPEAK[3] = {};

// The session begins at the first call, when the timer is built already running.
QORPEVTimer& QORPEVMeasureClearance::_SessionTimer() {
  // Never destroyed: the end of process reads it after the statics made
  // during the run are gone.
  alignas(QORPEVTimer) static unsigned char storage[sizeof(QORPEVTimer)];
  // Placement new into static bytes registers no destructor, and the static pointer makes the
  // construction happen once.
  static QORPEVTimer* timer = new (storage) QORPEVTimer(true, true);
  return *timer;
}

void QORPEVMeasureClearance::Reset() {
  _FwName = QORUnicodeString();
  _TestName = QORUnicodeString();
  _DataURL = QORUnicodeString();
  _NbDataURL = 0;
  _LargestDataSize = 0;
  _TotalDataSize = 0;
  _SoftLevel = 0;
  _Reserved = 0;
  _Session.Reset();
}

// --- probes ---

int64_t QORPEVGetCurrentWorkingSet() {
  // Without the memory option the peak is not raised either.
  if (!(W0() & QORPEVOption::W0_MEM)) return 0;
  const int64_t ws = WorkingSetBytes();
  if (ws > QORPEVMeasureClearance::_CurWorkingSetPEAK) QORPEVMeasureClearance::_CurWorkingSetPEAK = ws;
  return ws;
}

int64_t QORPEVGetWorkingSetPeak() {
  if (!(W0() & QORPEVOption::W0_MEM)) return 0;
  const int64_t peak = PeakWorkingSetBytes(), ws = WorkingSetBytes();
  // The two figures come from separate queries, so the larger one is taken to keep the peak from
  // falling below the current size.
  return peak > ws ? peak : ws;
}

int64_t QORPEVGetCommitCharge() { return qor::os::CommittedBytes(); }

void QORPEVGetCurrentHeapCriteria(int64_t out[3], bool force) {
  out[0] = out[1] = out[2] = 0;
  if (!QORPEVMeasure::GetSingleton(false)) return;
  const uint32_t w0 = W0();
  if ((w0 & QORPEVOption::W0_HEAP) || force) {
    HeapFigures(out);
  } else {
    // Without heap figures the byte slot carries the current working set, or 0 when the memory
    // option is off too. _HeapPEAK[1] can therefore hold a working set instead of heap bytes.
    out[1] = QORPEVGetCurrentWorkingSet();
  }
  for (int i = 0; i < 3; ++i)
    if (out[i] > QORPEVMeasureClearance::_HeapPEAK[i]) QORPEVMeasureClearance::_HeapPEAK[i] = out[i];
}

void QORPEVGetCodeDataPeaks(uint64_t& peak, uint64_t& modules, uint64_t& imageBytes, bool force) {
  peak = modules = imageBytes = 0;
  if (!QORPEVMeasure::GetSingleton(false)) return;
  const uint32_t w0 = W0();
  // Either option is enough for the peak, but the walk over the images below needs the module
  // option or force.
  if (!((w0 & (QORPEVOption::W0_MEM | QORPEVOption::W0_DLL)) || force)) return;
  const int64_t p = PeakWorkingSetBytes(), ws = WorkingSetBytes();
  peak = static_cast<uint64_t>(p > ws ? p : ws);
  if ((w0 & QORPEVOption::W0_DLL) || force) ModuleFigures(modules, imageBytes);
}

void QORPEVGetModuleList(QORRawCollPV& list) {
  ModuleSums sums;
  sums.list = &list;
  qor::os::ForEachImage(&EachModule, &sums);
}

int QORPEVCompareModules(const QORPEVModuleRecord* a, const QORPEVModuleRecord* b) {
  // A null record compares as equal to anything, so the order is only dependable for lists without
  // nulls.
  if (!a || !b) return 0;
  const int c = a->_FileName.SortCompare(b->_FileName);
  if (c) return c < 0 ? -1 : 1;
  const int d = a->_Directory.SortCompare(b->_Directory);
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}
