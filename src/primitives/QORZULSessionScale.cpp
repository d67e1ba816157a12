// Session scale, scale categories and the scale switch word.
#include "QORMathematics/QORZULSessionScale.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "QORMathematics/QORTolerance.h"
#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORSessionScaleValue.h"

// Constant-initialised: usable before and during the load sequence.
constinit std::atomic<double> QORZULSessionScale::_SessionScale{-1.0};
// Zero means no source has settled the scale yet; 1 means a caller's value was taken, 2 the
// environment or the small-scale mode, 3 the stored setting. Readers load this with acquire before
// they load _SessionScale relaxed, so a nonzero state guarantees that the scale stored before it
// is visible.
constinit std::atomic<unsigned int> QORZULSessionScale::_SessionScale_InitDone{0};
// Counted on every call by every thread: keep it off the state's line.
alignas(64) constinit std::atomic<unsigned int> QORZULSessionScale::_NbSessionScaleCalls{0};
// Gate for RiskyResetSessionScale, which refuses every reset while this is 0.
constinit std::atomic<unsigned char> QORZULSessionScale::_TryAutoScaleOnFirstData{0};
// Serialises resolving the scale with resetting it; calls made after the state is nonzero never
// take it.
constinit std::mutex QORZULSessionScale::_SessionScale_InitMutex;

namespace {

constexpr int kInternal = 0x001;
constexpr int kSmallScaleMode = 0x008;
constexpr int kAllCategories = 0xff0;

// Minus one marks a value not computed yet, since real words are never negative. Relaxed access is
// enough: each value stands alone, and racing threads compute it from the same inputs.
std::atomic<int> g_baseWord{-1};
std::atomic<int> g_switchWord{-1};
// Negative until the environment is read; 0.0 then records that it was read and gave no usable
// scale, so it is not read again.
std::atomic<double> g_envScale{-1.0};

bool EnvIsOne(const char* name) {
  const char* v = qor::prim::GetEnv(name);
  return v && std::strcmp(v, "1") == 0;
}

int BaseWord() {
  int w = g_baseWord.load(std::memory_order_relaxed);
  if (w < 0) {
    w = 4 | (qor::prim::InternalEnvironment() ? kInternal : 0);
    g_baseWord.store(w, std::memory_order_relaxed);
  }
  return w;
}

// Builds the word once and caches it. With no variable set and a base of 4 the result is 4 | 0x1a0
// | 0x40 = 0x1e4.
int SwitchWord() {
  int w = g_switchWord.load(std::memory_order_relaxed);
  if (w >= 0) return w;
  w = BaseWord();
  // Any base other than 4 carries kInternal, so these two variables count only in the internal
  // environment.
  if (w != 4) {
    if (EnvIsOne("ZULBigScaleON")) w |= kAllCategories;
    // This also sets category bit 0x40, so the default group below is skipped: with this variable
    // alone, 5 | 0x48 = 0x4d.
    if (EnvIsOne("QORZULSmallScale")) w |= 0x48;
  }
  if ((w & kAllCategories) == 0) {
    if (EnvIsOne("ActivateExtraSmallScales")) w |= 0x210;
    if (EnvIsOne("ActivateSmallScale")) w |= 0x20;
    w |= 0x1a0;
  }
  w |= 0x40;
  g_switchWord.store(w, std::memory_order_relaxed);
  return w;
}

// A scale from outside is used only when it is a finite positive number:
// anything else would make every length threshold zero, negative or NaN.
bool UsableScale(double s) { return std::isfinite(s) && s > 0.0; }

// The whole text as a double, or NaN when it is not one.
double StrictDouble(const char* text) {
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || errno == ERANGE) return NAN;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' ? v : NAN;
}

// The value counts only when all eight category bits are on, which SwitchWord does solely through
// ZULBigScaleON; otherwise the result is 0.0.
double ReadEnvScale() {
  if (!IsZULBigScaleOn_Activated()) return 0.0;
  const char* v = qor::prim::GetEnv("ZULScaleValue");
  return v ? qor::prim::ParseScaleValue(v) : 0.0;
}

int CategoryOfSession() {
  double s = QORZULSessionScale::GetSessionScale();
  return QORTolerance::ConvertScaleToScaleCategory(s);
}

}  // namespace

namespace qor::prim {

// Returns 0.0 for text that gives no usable scale. "ScaleL" gives 100.0 and "2.5" gives 2.5, while
// "2.5 mm" and "ScaleNotSet" both end as 0.0.
double ParseScaleValue(const char* text) {
  static const struct {
    const char* keyword;
    double scale;
  } kKeywords[] = {{"ScaleN", 1.0},    {"ScaleNaS", 1e-6},  {"ScaleXS", 0.0001},    {"ScaleS", 0.01},
                   {"ScaleL", 100.0}, {"ScaleXL", 10000.0}, {"ScaleNotSet", -1.0}};
  double s = NAN;
  bool keyword = false;
  for (const auto& k : kKeywords)
    if (std::strcmp(text, k.keyword) == 0) s = k.scale, keyword = true;
  if (!keyword) s = StrictDouble(text);
  return UsableScale(s) ? s : 0.0;
}

}  // namespace qor::prim

int IsQORZULScaleCategoryAllowed(QORZULScaleCategory c) {
  // Categories outside ExtraSmall to Nano test bit 0x800, which SwitchWord sets only together with
  // all the other category bits.
  int bit = 0x800;
  if (c >= ScaleCategory_ExtraSmall && c <= ScaleCategory_Nano) bit = 0x010 << (c - 1);
  if (!(SwitchWord() & bit)) return 0;
  return c == ScaleCategory_NotSet ? 1 : 2;
}

int IsZULBigScaleOn_Activated() { return (SwitchWord() & kAllCategories) == kAllCategories ? 1 : 0; }

int IsSmallScaleForK09_Activated() { return (SwitchWord() & kSmallScaleMode) ? 1 : 0; }

int IsZULInternalVQ_Activated() { return (BaseWord() & kInternal) ? 1 : 0; }

// Always overwrites s, with 0.0 when the environment gives no scale; GetInternalSessionScale
// relies on that to move on to its next source.
QORZULScaleCategory ReadQORZULScaleCategoryEnvValue(double& s) {
  double e = g_envScale.load(std::memory_order_relaxed);
  if (e < 0.0) {
    e = ReadEnvScale();
    g_envScale.store(e, std::memory_order_relaxed);
  }
  s = e;
  if (e == 0.0) return ScaleCategory_NotSet;
  return QORTolerance::ConvertScaleToScaleCategory(s);
}

int IsZULScaleValue_Activated() {
  double s = 0.0;
  ReadQORZULScaleCategoryEnvValue(s);
  return s > 0.0 ? 1 : 0;
}

HRESULT ReadSettingGeometricScale(double& s) {
  // Every failure below leaves s at 1.0, which lets the caller store it without looking at the
  // result.
  s = 1.0;
  double v = 1.0;
  int found;
  {
    std::lock_guard<std::mutex> lock(qor::prim::SystemAllocatorMutex());
    found = qor::prim::ReadSettingDouble("GeometricModeler", "GeometricScale", v);
  }
  if (found == 0) return E_FAIL;
  if (!UsableScale(v)) return E_FAIL;
  const QORZULScaleCategory c = QORTolerance::ConvertScaleToScaleCategory(v);
  if (!IsQORZULScaleCategoryAllowed(c)) return E_FAIL;
  s = v;
  return S_OK;
}

// Resolves the scale on demand, in the order environment, caller's value, stored setting. Only a
// source that yields an accepted value makes the state nonzero; a fallback to 1.0 leaves it 0, so
// the next call tries again.
double QORZULSessionScale::GetInternalSessionScale(unsigned char useCallerValue, double callerValue) {
  // Counted before the early return, so that RiskyResetSessionScale can tell whether anyone has
  // asked for the scale since its caller read the count.
  _NbSessionScaleCalls.fetch_add(1, std::memory_order_relaxed);
  if (_SessionScale_InitDone.load(std::memory_order_acquire) >= 1) return _SessionScale.load(std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(_SessionScale_InitMutex);
  // Another thread may have finished the work while this one waited for the lock.
  if (_SessionScale_InitDone.load(std::memory_order_acquire) >= 1) return _SessionScale.load(std::memory_order_relaxed);
  double v = 1.0;
  // In small-scale mode the environment is skipped and v stays 1.0, so the scale is fixed at 1.0
  // with state 2.
  if (!IsSmallScaleForK09_Activated()) ReadQORZULScaleCategoryEnvValue(v);
  unsigned int state = 0;
  if (v > 0.0) {
    _SessionScale.store(v, std::memory_order_relaxed);
    state = 2;
  } else if (useCallerValue) {
    v = callerValue;
    const QORZULScaleCategory c = QORTolerance::ConvertScaleToScaleCategory(v);
    if (UsableScale(v) && IsQORZULScaleCategoryAllowed(c)) {
      _SessionScale.store(v, std::memory_order_relaxed);
      state = 1;
    } else {
      _SessionScale.store(1.0, std::memory_order_relaxed);
    }
  } else {
    if (ReadSettingGeometricScale(v) == S_OK) state = 3;
    _SessionScale.store(v, std::memory_order_relaxed);
  }
  // Must follow the store of the scale: the release here is what the acquire on the lock-free path
  // pairs with.
  _SessionScale_InitDone.exchange(state, std::memory_order_acq_rel);
  return _SessionScale.load(std::memory_order_relaxed);
}

int QORZULSessionScale::IsLargeScaleSession() { return CategoryOfSession() == ScaleCategory_Large ? 1 : 0; }
int QORZULSessionScale::IsSmallScaleSession() { return CategoryOfSession() == ScaleCategory_Small ? 1 : 0; }
int QORZULSessionScale::IsStandardScaleSession() { return CategoryOfSession() == ScaleCategory_Normal ? 1 : 0; }

int QORZULSessionScale::CompareScale(double s, QORZULScaleCategory c) {
  return QORTolerance::ConvertScaleToScaleCategory(s) == c ? 1 : 0;
}

void QORZULSessionScale::SetTryAutoScaleOnFirstData() { _TryAutoScaleOnFirstData.store(1); }

unsigned char QORZULSessionScale::IsTryAutoScaleOnFirstData() { return _TryAutoScaleOnFirstData.load(); }

// Reopens the resolution only if no scale was requested since the caller read count n, and never
// for state 2. With n = 5, a count of 5 and state 3 the state becomes 0 and the result is 1; with
// a count of 6 it stays 3 and the result is 0.
unsigned char QORZULSessionScale::RiskyResetSessionScale(unsigned int n) {
  if (_TryAutoScaleOnFirstData.load() == 0) return 0;
  std::lock_guard<std::mutex> lock(_SessionScale_InitMutex);
  if (n == _NbSessionScaleCalls.load() && _SessionScale_InitDone.load() != 2)
    _SessionScale_InitDone.exchange(0, std::memory_order_acq_rel);
  return _SessionScale_InitDone.load() == 0 ? 1 : 0;
}

unsigned int QORZULSessionScale::GetResolutionState() { return _SessionScale_InitDone.load(std::memory_order_acquire); }

unsigned int QORZULSessionScale::GetCallCount() { return _NbSessionScaleCalls.load(); }
