/*
 * Numbers each relayed operation and runs it beneath a chain of stack frames whose function names
 * spell that number, so a call stack taken inside the operation shows which call it was. The
 * public operations pack their arguments into a SizedCall and pass it with a captureless lambda to
 * Main. Main picks the number, splits it into digits and starts Scan, which hands over to one
 * Scan_ relay per digit until none is left and the operation runs. Everything happens
 * synchronously on the caller's thread.
 */
#include "QORMathematics/QORCallCount.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "QORMathematics/QORZULDebugHooks.h"

// Relaxed order is enough: the counter only has to give distinct numbers and publishes no other
// data.
std::atomic<int32_t> QORCallCount::__QORCallCount_Count{0};
int32_t QORCallCount::__QORCallCount_Target = 0;

QORCallCount::QORCallCount() : _Count(__QORCallCount_Count.load(std::memory_order_relaxed)) {}

// _Data is left out here and in the assignment: the destructor frees it, so a shared pointer would
// be freed twice.
QORCallCount::QORCallCount(const QORCallCount& o) : _Count(o._Count), _ForcedTag(o._ForcedTag) {}

QORCallCount& QORCallCount::operator=(const QORCallCount& o) {
  _Count = o._Count;
  _ForcedTag = o._ForcedTag;
  return *this;
}

QORCallCount::~QORCallCount() { std::free(_Data); }

int QORCallCount::IncCount() { return __QORCallCount_Count.fetch_add(1, std::memory_order_relaxed) + 1; }

// Stores the lowest digit first, so 207 becomes 7, 0, 2. Negating in unsigned arithmetic also
// covers the smallest int, whose magnitude does not fit an int.
void QORCallCount::ComputeDigits(int n, QORRawCollint& digits) {
  // A negative call number keeps the digits of its magnitude.
  unsigned int u = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
  // The body runs before the test so that 0 still yields one digit and gets its Scan_0 frame.
  do {
    digits.Append(static_cast<int>(u % 10));
    u /= 10;
  } while (u);
}

// The number comes from the caller's counter if given, else from a nonzero _ForcedTag, else from
// the shared count. Only the last case advances the shared count. The caller's counter is
// incremented without any synchronisation.
void QORCallCount::Main(Operation fn, void* arg, int* counter) {
  int number;
  if (counter) number = ++*counter;
  else if (_ForcedTag) number = _ForcedTag;
  else number = IncCount();
  _Count = number;
  QORRawCollint digits;
  ComputeDigits(number, digits);
  Scan(digits, fn, arg);
}

// Runs fn under digits chosen by the caller, lowest first. No number is drawn, _Count stays as it
// is, and digits is empty afterwards.
void QORCallCount::ScanTag(QORRawCollint& digits, Operation fn, void* arg) { Scan(digits, fn, arg); }

// Each relay must stay a real frame: no inlining, no merging of the ten
// identical bodies, no tail call (the barrier after the call).
#if defined(__clang__)
#define QOR_RELAY __attribute__((noinline, not_tail_called))
#else
#define QOR_RELAY __attribute__((noinline, noipa))
#endif

// Takes the last digit, which is the highest, and removes it before the next relay looks at the
// list. For 207 the frames are Scan, Scan_2, Scan_0, Scan_7 and then fn. Positions count from 1,
// so Size() is the index of the last element.
#define QOR_SCAN_BODY                                                            \
  do {                                                                           \
    if (digits.Size() == 0) {                                                    \
      fn(arg);                                                                   \
    } else {                                                                     \
      int d = digits[digits.Size()];                                             \
      digits.RemovePosition(digits.Size());                                      \
      switch (d) {                                                               \
        case 0: Scan_0(digits, fn, arg); break;                                  \
        case 1: Scan_1(digits, fn, arg); break;                                  \
        case 2: Scan_2(digits, fn, arg); break;                                  \
        case 3: Scan_3(digits, fn, arg); break;                                  \
        case 4: Scan_4(digits, fn, arg); break;                                  \
        case 5: Scan_5(digits, fn, arg); break;                                  \
        case 6: Scan_6(digits, fn, arg); break;                                  \
        case 7: Scan_7(digits, fn, arg); break;                                  \
        case 8: Scan_8(digits, fn, arg); break;                                  \
        default: Scan_9(digits, fn, arg); break;                                 \
      }                                                                          \
    }                                                                            \
    asm volatile("" ::: "memory");                                               \
  } while (0)

QOR_RELAY void QORCallCount::Scan(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_0(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_1(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_2(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_3(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_4(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_5(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_6(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_7(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_8(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }
QOR_RELAY void QORCallCount::Scan_9(QORRawCollint& digits, Operation fn, void* arg) { QOR_SCAN_BODY; }

// ---- relayed operations

namespace {

// An Operation receives a single void*, so arguments and result travel in this struct. It lives on
// the caller's stack, which is enough because Main returns only after fn has run.
struct SizedCall {
  int n;
  void* result;
  void* a;
  void* b;
};

}  // namespace

void* QORCallCount::Malloc(int n) {
  if (n < 0) return nullptr;
  SizedCall c{n, nullptr, nullptr, nullptr};
  Main([](void* p) {
    auto* c = static_cast<SizedCall*>(p);
    c->result = std::malloc(static_cast<size_t>(c->n));
  }, &c);
  return c.result;
}

namespace {
// For n = 19 two blocks of 8 cover bytes 0 to 15 and the second loop copies 16 to 18. The
// fixed-size memcpy needs no alignment of either pointer.
void CopyWordsThenBytes(void* dst, const void* src, int n) {
  auto* d = static_cast<unsigned char*>(dst);
  auto* s = static_cast<const unsigned char*>(src);
  int i = 0;
  for (; i + 8 <= n; i += 8) std::memcpy(d + i, s + i, 8);
  for (; i < n; ++i) d[i] = s[i];
}
}  // namespace

void QORCallCount::Memcpy(void* dst, void* src, int n) {
  if (n <= 0 || !dst || !src) return;
  SizedCall c{n, nullptr, dst, src};
  Main([](void* p) {
    auto* c = static_cast<SizedCall*>(p);
    CopyWordsThenBytes(c->a, c->b, c->n);
  }, &c);
}

// Reads all n bytes at p by copying them to a scratch buffer, so a bad access shows up beneath the
// numbered frames. If a scratch buffer above 40 bytes cannot be allocated, nothing is read and no
// number is used.
void QORCallCount::Memcheck(void* p, int n) {
  if (n <= 0 || !p) return;
  unsigned char local[40];
  void* scratch = n <= 40 ? local : std::malloc(static_cast<size_t>(n));
  if (!scratch) return;
  SizedCall c{n, nullptr, scratch, p};
  Main([](void* q) {
    auto* c = static_cast<SizedCall*>(q);
    CopyWordsThenBytes(c->a, c->b, c->n);
    asm volatile("" : : "r"(c->a) : "memory");  // the copy is the point: keep it
  }, &c);
  if (scratch != local) std::free(scratch);
}

// The entries start as null. The array comes from new[], so the caller releases it with delete[],
// and a failed allocation throws instead of returning null.
void** QORCallCount::NewArrayOfPointer(int n) {
  if (n < 0) return nullptr;
  SizedCall c{n, nullptr, nullptr, nullptr};
  Main([](void* p) {
    auto* c = static_cast<SizedCall*>(p);
    c->result = new void*[static_cast<size_t>(c->n)]();
  }, &c);
  return static_cast<void**>(c.result);
}

// With out, the zeroed array belongs to the caller and needs delete[]. Without it, the array goes
// to _Data and the destructor frees it. A negative n sets *out to null and leaves _Data alone.
void QORCallCount::AllocInt(int n, int** out) {
  if (out) *out = nullptr;
  if (n < 0) return;
  SizedCall c{n, nullptr, out, nullptr};
  if (out) {
    Main([](void* p) {
      auto* c = static_cast<SizedCall*>(p);
      c->result = new int[static_cast<size_t>(c->n)]();
    }, &c);
    *out = static_cast<int*>(c.result);
    return;
  }
  // The data is released with free: take it from the C heap, and let go of
  // any earlier array first.
  Main([](void* p) {
    auto* c = static_cast<SizedCall*>(p);
    // For n = 0 one element is requested, since calloc may return null for a size of zero.
    c->result = std::calloc(c->n ? static_cast<size_t>(c->n) : 1, sizeof(int));
  }, &c);
  // The earlier array goes even if calloc failed, and _Data is then null.
  std::free(_Data);
  _Data = c.result;
}

void QORCallCount::SafeIPR() {
  Main([](void*) { qorzulforcesafeIPR(nullptr, 1); }, nullptr);
}
