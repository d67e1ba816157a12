// Measured quantities of the self-measurement: the twelve-field value, the
// sampler, timers, per-level object statistics, measurement records, series
// with their statistics, the clearance record and the process probes.
#ifndef QORMathematics_QORPEVMeasureValue_h
#define QORMathematics_QORPEVMeasureValue_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORPEVMeasureGMData.h"
#include "QORMathematics/QORPEVMeasureNode.h"
#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULPooledNew.h"

// Twelve 64-bit fields: 0 CPU ms, 1 elapsed ms (doubles), 2 ticks, 3 working-set
// growth, 4 heaps, 5 heap bytes, 6 heap entries, 7 modules, 8 disk bytes,
// 9 errors, 10 objects created, 11 objects deleted.
class QOR_API QORPEVMeasureValue {
 public:
  QORPEVMeasureValue() = default;
  QORPEVMeasureValue(double cpu, double elapsed, uint64_t ticks, uint64_t disk, uint64_t errors,
                     uint64_t modules);
  QORPEVMeasureValue(const QORPEVMeasureValue&) = default;
  QORPEVMeasureValue& operator=(const QORPEVMeasureValue&) = default;

  // Overwrites fields 0 to 7 with a sample since the process origin.
  void GetMeasure(bool unused = false);
  void Accumulate(const QORPEVMeasureValue& other);
  // Fields 0, 1, 2, 7, 8, 9 never below 0; 3 to 6 signed; 10, 11 kept.
  void Substract(const QORPEVMeasureValue& other);
  void Reset();

  double _CPU = 0.0;
  double _Elapsed = 0.0;
  uint64_t _Ticks = 0;
  int64_t _WorkingSet = 0;
  int64_t _Heaps = 0;
  int64_t _HeapBytes = 0;
  int64_t _HeapEntries = 0;
  uint64_t _Modules = 0;
  uint64_t _Disk = 0;
  uint64_t _Errors = 0;
  uint64_t _Created = 0;
  uint64_t _Deleted = 0;
};

class QORPEVreport_Measures;

class QOR_API QORPEVTimer {
 public:
  // Not running; without lazy the value is an absolute reading.
  explicit QORPEVTimer(bool lazy = false);
  // Running from now, whatever the arguments.
  QORPEVTimer(bool, bool);
  QORPEVTimer(const QORPEVTimer&) = default;
  QORPEVTimer& operator=(const QORPEVTimer&) = default;
  ~QORPEVTimer() = default;

  void _Start();
  void _Stop();
  void _Reset();
  bool _IsStopped() const { return !_Running; }
  double _GetCPU() const;
  double _GetElapsed() const;
  void _GetStopped(double& cpu, double& elapsed, double& growth) const;
  void _GetStopped(double& cpu, double& elapsed, double& growth, uint64_t& ticks) const;
  void _GetStopped(QORPEVreport_Measures& record) const;
  double _GetWorkingSetDelta() const;
  void _SetStopped(double cpu, double elapsed, double growth);
  void _SetStopped(double cpu, double elapsed, double growth, const uint64_t& ticks);

  // The reading: running, now minus start; stopped, the stored difference.
  QORPEVMeasureValue Reading() const;

  QORPEVMeasureValue _Value;
  unsigned char _Lazy = 0;
  unsigned char _Running = 0;
};

class QOR_API QORPEVMeasureTimer : public QORPEVTimer {
 public:
  QORPEVMeasureTimer() : QORPEVTimer(true) {}
  uint64_t _NbErrors = 0;
};

class QOR_API QORPEVreport_Measures {
  QORZUL_DECLARE_POOLED_NEW()
 public:
  QORPEVreport_Measures() = default;
  explicit QORPEVreport_Measures(const QORPEVMeasureContext& context) : _Context(context) {}
  QORPEVreport_Measures(const char* operation, const char* domain, QORZULItfName* name);
  // Adds both values and one to the count.
  void Accumulate(const QORPEVreport_Measures& other);
  void Reset();

  QORPEVMeasureValue _Exclusive;
  QORPEVMeasureValue _Inclusive;
  uint64_t _Count = 0;
  QORPEVMeasureContext _Context;
};

class QOR_API QORPEVreport_PCS {
  QORZUL_DECLARE_POOLED_NEW()
 public:
  QORPEVreport_PCS() = default;
  explicit QORPEVreport_PCS(const QORPEVMeasureContext& context) : _Context(context) {}
  QORPEVreport_PCS(const char* operation, const char* domain, QORZULItfName* name);

  void AddMeasure(const QORPEVreport_Measures& m);
  void AddMeasure(const QORPEVTimer& t, uint64_t disk);
  // The count; the means and rsd are written only when it is not 0.
  int32_t GetRSD(double& meanCPU, double& meanElapsed, double& meanGrowth, uint64_t& meanTicks,
                 uint64_t& meanDisk, double rsd[5]) const;
  void Sum(const QORPEVreport_PCS& other);
  void Reset();

  int32_t _Count = 0;
  QORPEVMeasureContext _Context;
  QORPEVreport_Measures _Sum;
  QORPEVreport_Measures _Squares;
  QORPEVreport_Measures _Min;
  QORPEVreport_Measures _Max;
};

class QOR_API QORPEVMeasureClearance {
 public:
  void Reset();

  QORUnicodeString _FwName;
  QORUnicodeString _TestName;
  QORUnicodeString _DataURL;
  int32_t _NbDataURL = 0;
  uint64_t _LargestDataSize = 0;
  uint64_t _TotalDataSize = 0;
  int32_t _SoftLevel = 0;
  uint64_t _Reserved = 0;
  QORPEVMeasureValue _Session;

  // Started at load; its storage is constant so that the end of process reads
  // it whatever the order of destruction.
  static QORPEVTimer& _SessionTimer();
  static int64_t _CurWorkingSetPEAK;
  static int64_t _HeapPEAK[3];
};

// A loaded module, as the module list gives it.
struct QOR_API QORPEVModuleRecord {
  QORUnicodeString _Directory;
  QORUnicodeString _FileName;
  uint64_t _ImageBytes = 0;
};

// Process probes. They return 0 or zeros without a measurement object, except
// the commit charge.
QOR_API int64_t QORPEVGetCurrentWorkingSet();
QOR_API int64_t QORPEVGetWorkingSetPeak();
QOR_API int64_t QORPEVGetCommitCharge();
QOR_API void QORPEVGetCurrentHeapCriteria(int64_t out[3], bool force);
QOR_API void QORPEVGetCodeDataPeaks(uint64_t& peak, uint64_t& modules, uint64_t& imageBytes, bool force);
// Appends one new record per loaded module (the caller deletes them).
QOR_API void QORPEVGetModuleList(QORRawCollPV& list);
// Order of the module report: file names, then directories; null equals all.
QOR_API int QORPEVCompareModules(const QORPEVModuleRecord* a, const QORPEVModuleRecord* b);

#endif
