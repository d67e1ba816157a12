// Runs an operation below a chain of relay functions, one per decimal digit
// of a call number, so that a memory-checking tool grouping its findings by
// call stack sees a different stack for every call number (call 307 runs
// below Scan_3, Scan_0, Scan_7).
#ifndef QORMathematics_QORCallCount_h
#define QORMathematics_QORCallCount_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"

class QOR_API QORCallCount {
 public:
  typedef void (*Operation)(void* arg);

  // count = the process call counter now.
  QORCallCount();
  // Copies count and forced tag; the data stays with its owner.
  QORCallCount(const QORCallCount& o);
  QORCallCount& operator=(const QORCallCount& o);
  ~QORCallCount();

  int IncCount();
  void SetForcedTag(int tag) { _ForcedTag = tag; }
  int GetCount() const { return _Count; }
  void* GetData() const { return _Data; }

  // Call number: ++*counter when given, else the forced tag when non-zero,
  // else the next process call number. fn(arg) runs below its relays.
  void Main(Operation fn, void* arg, int* counter = nullptr);

  // The decimal digits of n, least significant first (0 gives [0]).
  static void ComputeDigits(int n, QORRawCollint& digits);

  // Null (nothing) for a negative size.
  void* Malloc(int n);
  void Memcpy(void* dst, void* src, int n);
  // Reads every byte of p below the relays.
  void Memcheck(void* p, int n);
  // Released with delete[].
  void** NewArrayOfPointer(int n);
  // With out: *out receives an array released with delete[]. Without: the
  // array (zero-filled) becomes this counter's data.
  void AllocInt(int n, int** out);
  // A guarded read of the null address below the relays: reported by a
  // memory checker, harmless otherwise.
  void SafeIPR();

  static void ScanTag(QORRawCollint& digits, Operation fn, void* arg);

  static std::atomic<int32_t> __QORCallCount_Count;
  // Set only from a debugger.
  static int32_t __QORCallCount_Target;

 private:
  static void Scan(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_0(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_1(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_2(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_3(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_4(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_5(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_6(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_7(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_8(QORRawCollint& digits, Operation fn, void* arg);
  static void Scan_9(QORRawCollint& digits, Operation fn, void* arg);

  void* _Data = nullptr;  // C heap
  int32_t _Count;
  int32_t _ForcedTag = 0;
};

#endif
