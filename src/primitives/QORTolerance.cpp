// The tolerance object, its checked reads and the process default tolerance.
#include "QORMathematics/QORTolerance.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "QORMathematics/QORZULVirtual.h"

#include "primitives/QORPrimitivesDeps.h"
#include "primitives/QORToleranceSession.h"

namespace {
// Builds a table of thresholds from one scale and guards it against late changes. SetScaleInternal
// fills the numeric fields, and the scale setters reach it after ChecksBeforeModification has
// confirmed that the object is unowned and is not the process default. The check level carries
// part of that state: 0 once SetToleranceOwner has given the object an owner, otherwise a level
// taken from the session. A tolerance is therefore scaled first and handed to its owner
// afterwards. QORToleranceError turns the session level into a message, a stack dump or a raised
// error.
constexpr const char* kToleranceSource = "Mathematics\\YN000MAT.m\\src\\QORTolerance";
}

// SetScaleInternal is called directly because SetScale would run ChecksBeforeModification, which
// stops the process at level 0. That check also compares against QORGetDefaultTolerance, which
// must not be entered again while it is building the default object.
QORTolerance::QORTolerance() : _CheckLevel(0) {
  SetScaleInternal(ScaleCategory_Normal, 1.0);
  _CheckLevel.store(qor::prim::CheckLevelFromSession(), std::memory_order_relaxed);
}

// The owner is not copied: the base is built afresh, so the copy starts unowned, with the
// session's level and not the source's.
QORTolerance::QORTolerance(const QORTolerance& other) : QORZULExclusive(), _CheckLevel(0) {
  CopyFields(other);
  _CheckLevel.store(qor::prim::CheckLevelFromSession(), std::memory_order_relaxed);
}

// The storage of the library's objects, though a tolerance is no QORZULVirtual.
void* QORTolerance::operator new(std::size_t bytes) { return QORZULVirtual::operator new(bytes); }

void QORTolerance::operator delete(void* p) noexcept { QORZULVirtual::operator delete(p); }

QORTolerance::~QORTolerance() = default;

QORTolerance& QORTolerance::operator=(const QORTolerance& other) {
  if (this == &other) return *this;
  ChecksBeforeModification();
  // This raises at session level 2 or more, and it runs before CopyFields so that the target then
  // keeps its old values.
  if (&other == &QORGetDefaultTolerance()) QORToleranceError(&other);
  CopyFields(other);
  _CheckLevel.store(qor::prim::CheckLevelFromSession(), std::memory_order_relaxed);
  return *this;
}

// The check level and the owner stay out, as they belong to the object and not to its scale. A new
// numeric field has to be added here as well as in SetScaleInternal, or copies would miss it.
void QORTolerance::CopyFields(const QORTolerance& other) {
  _Scale = other._Scale;
  _SquareScale = other._SquareScale;
  _SqrtScale = other._SqrtScale;
  _ScaleCategory = other._ScaleCategory;
  _Range = other._Range;
  _Infinite = other._Infinite;
  _EpsgForRelativeTest = other._EpsgForRelativeTest;
  _EpsilonForRelativeTest = other._EpsilonForRelativeTest;
  _SquareEpsgForRelativeTest = other._SquareEpsgForRelativeTest;
  _SquareEpsilonForRelativeTest = other._SquareEpsilonForRelativeTest;
  _SqrtEpsgForRelativeTest = other._SqrtEpsgForRelativeTest;
  _SqrtEpsilonForRelativeTest = other._SqrtEpsilonForRelativeTest;
  _EpsgForAngleTest = other._EpsgForAngleTest;
  _EpsilonForAngleTest = other._EpsilonForAngleTest;
  _EpsgForSquareAngleTest = other._EpsgForSquareAngleTest;
  _EpsilonForSquareAngleTest = other._EpsilonForSquareAngleTest;
  _EpsgForSqrtAngleTest = other._EpsgForSqrtAngleTest;
  _EpsilonForSqrtAngleTest = other._EpsilonForSqrtAngleTest;
  _EpsgForLengthTest = other._EpsgForLengthTest;
  _EpsilonForLengthTest = other._EpsilonForLengthTest;
  _EpsgForSquareLengthTest = other._EpsgForSquareLengthTest;
  _EpsilonForSquareLengthTest = other._EpsilonForSquareLengthTest;
  _EpsgForSqrtLengthTest = other._EpsgForSqrtLengthTest;
  _EpsilonForSqrtLengthTest = other._EpsilonForSqrtLengthTest;
  _LargeEpsgForLengthTest = other._LargeEpsgForLengthTest;
  _LargeEpsgForAngleTest = other._LargeEpsgForAngleTest;
  _LargeEpsgForRelativeTest = other._LargeEpsgForRelativeTest;
  _EpsilonfForRelativeTest = other._EpsilonfForRelativeTest;
  _ModelSize = other._ModelSize;
  _ModelInfinite = other._ModelInfinite;
  _ResolutionForAngleTest = other._ResolutionForAngleTest;
  _ResolutionForLengthTest = other._ResolutionForLengthTest;
  _InverseScaledResolution = other._InverseScaledResolution;
  _ResolutionForSquareLengthTest = other._ResolutionForSquareLengthTest;
  _ResolutionForSqrtLengthTest = other._ResolutionForSqrtLengthTest;
  _LargeResolutionForAngleTest = other._LargeResolutionForAngleTest;
  _LargeResolutionForLengthTest = other._LargeResolutionForLengthTest;
  _LargeResolutionForSquareLengthTest = other._LargeResolutionForSquareLengthTest;
  _LargeResolutionForSqrtLengthTest = other._LargeResolutionForSqrtLengthTest;
}

void QORTolerance::SetScaleInternal(QORZULScaleCategory c, double s) {
  _Scale = s;
  _SquareScale = s * s;
  _SqrtScale = std::sqrt(s);
  _ScaleCategory = c;
  _Range = ScaleRange_ModelSize1e6;
  _Infinite = 1e38;
  _EpsgForRelativeTest = 1e-12;
  _EpsilonForRelativeTest = 1e-15;
  _SquareEpsgForRelativeTest = 1e-12 * 1e-12;
  _SquareEpsilonForRelativeTest = 1e-15 * 1e-15;
  _SqrtEpsgForRelativeTest = std::sqrt(1e-12);
  _SqrtEpsilonForRelativeTest = std::sqrt(1e-15);
  _EpsgForAngleTest = 1e-12;
  _EpsilonForAngleTest = 1e-15;
  _EpsgForSquareAngleTest = 1e-12 * 1e-12;
  _EpsilonForSquareAngleTest = 1e-15 * 1e-15;
  _EpsgForSqrtAngleTest = std::sqrt(1e-12);
  _EpsilonForSqrtAngleTest = std::sqrt(1e-15);
  // Lengths follow the scale while relative and angle thresholds stay fixed. s = 0.01 gives g =
  // 1e-14, a resolution of 1e-5, a large resolution of 1e-3 and a model size of 1e4.
  const double g = 1e-12 * s;
  const double h = 1e-15 * s;
  _EpsgForLengthTest = g;
  _EpsilonForLengthTest = h;
  _EpsgForSquareLengthTest = g * g;
  _EpsilonForSquareLengthTest = h * h;
  _EpsgForSqrtLengthTest = std::sqrt(g);
  _EpsilonForSqrtLengthTest = std::sqrt(h);
  _LargeEpsgForLengthTest = s * 1e-6;
  _LargeEpsgForAngleTest = 1e-6;
  _LargeEpsgForRelativeTest = 1e-6;
  _EpsilonfForRelativeTest = 1e-14f;
  _ModelSize = s * 1e6;
  _ModelInfinite = (s * 1e6) * 10;
  _ResolutionForAngleTest = 0.0087266463;
  const double r = s * 0.001;
  _ResolutionForLengthTest = r;
  _InverseScaledResolution = 0.0001 / s;
  _ResolutionForSquareLengthTest = r * r;
  _ResolutionForSqrtLengthTest = std::sqrt(r);
  _LargeResolutionForAngleTest = 0.04;
  const double R = r * 100;
  _LargeResolutionForLengthTest = R;
  _LargeResolutionForSquareLengthTest = R * R;
  _LargeResolutionForSqrtLengthTest = std::sqrt(R);
}

bool QORTolerance::ChecksBeforeModification() const {
  const int level = _CheckLevel.load(std::memory_order_relaxed);
  // An owned tolerance, one at level 0 or -16 and the process default may not change. Fatal does
  // not return, so callers can go on without testing the result.
  const bool checks = GetOwner() == nullptr && level != 0 && level != -16 && this != &QORGetDefaultTolerance();
  if (!checks) qor::prim::Fatal("TRUE==checks", kToleranceSource, 108);
  return true;
}

void QORTolerance::SetScale(double s) {
  // The scale is snapped to a known category when s * 0.001 lies within 1e-12 of its resolution:
  // 100.0000000001 becomes exactly 100. A scale of 5 matches none and is kept, with category
  // NotSet.
  const QORZULScaleCategory c = GetScaleCategoryFromResolution(s * 0.001);
  if (c != ScaleCategory_NotSet) s = ConvertScaleCategoryToScale(c);
  // Setting the present scale again returns before the check, so it is allowed even on an owned
  // tolerance.
  if (s == _Scale && c == _ScaleCategory) return;
  ChecksBeforeModification();
  SetScaleInternal(c, s);
}

void QORTolerance::SetScaleCategory(QORZULScaleCategory c) {
  const double s = ConvertScaleCategoryToScale(c);
  if (s == _Scale && c == _ScaleCategory) return;
  ChecksBeforeModification();
  SetScaleInternal(c, s);
}

QORZULScaleRange QORTolerance::GetRangeFromModelSize() const {
  // The window is one length resolution: at scale 1 a model size of 100000.0005 still counts as
  // 1e5.
  if (std::fabs(_ModelSize - _Scale * 1e5) < _ResolutionForLengthTest) return ScaleRange_ModelSize1e5;
  if (std::fabs(_ModelSize - _Scale * 1e6) < _ResolutionForLengthTest) return ScaleRange_ModelSize1e6;
  return ScaleRange_Other;
}

void QORTolerance::SetModelSize(double m) {
  // Stored first, because GetRangeFromModelSize reads it.
  _ModelSize = m;
  SetRange(GetRangeFromModelSize());
}

void QORTolerance::SetModelInfinite(double m) { _ModelInfinite = m; }

void QORTolerance::SetToleranceOwner(QORZULOwner* owner) {
  // A second call on an owned tolerance stops the process. A non-null owner brings level 0, after
  // which the scale setters refuse a change.
  if (GetOwner() != nullptr) qor::prim::Fatal("NULL==GetOwner()", kToleranceSource, 211);
  _CheckLevel.store(owner ? 0 : qor::prim::CheckLevelFromSession(), std::memory_order_relaxed);
  SetOwner(owner);
}

double QORTolerance::ConvertScaleCategoryToScale(QORZULScaleCategory c) {
  switch (c) {
    case ScaleCategory_ExtraSmall: return 0.0001;
    case ScaleCategory_Small: return 0.01;
    case ScaleCategory_Normal: return 1.0;
    case ScaleCategory_Large: return 100.0;
    case ScaleCategory_ExtraLarge: return 10000.0;
    case ScaleCategory_Nano: return 1e-6;
    // -1 marks a category without a scale; SetScale and ConvertScaleToScaleCategory rule out
    // NotSet before converting.
    default: return -1.0;
  }
}

QORZULScaleCategory QORTolerance::GetScaleCategoryFromResolution(double r) {
  struct Entry {
    double resolution;
    QORZULScaleCategory category;
  };
  // Most frequent first.
  static constexpr Entry kOrder[] = {
      {0.001, ScaleCategory_Normal}, {0.1, ScaleCategory_Large}, {10, ScaleCategory_ExtraLarge},
      {1e-5, ScaleCategory_Small},   {1e-7, ScaleCategory_ExtraSmall}, {1e-9, ScaleCategory_Nano},
  };
  // The windows are far narrower than the gaps between entries, so at most one matches and the
  // order affects speed alone.
  for (const Entry& e : kOrder)
    if (std::fabs(r - e.resolution) < 1e-12) return e.category;
  return ScaleCategory_NotSet;
}

QORZULScaleCategory QORTolerance::ConvertScaleToScaleCategory(double& s) {
  const QORZULScaleCategory c = GetScaleCategoryFromResolution(s * 0.001);
  if (c != ScaleCategory_NotSet) s = ConvertScaleCategoryToScale(c);
  return c;
}

void QORToleranceSetCheckLevel(const QORTolerance& t, int level) {
  t._CheckLevel.store(level, std::memory_order_relaxed);
}

const QORTolerance& QORGetDefaultTolerance() {
  // Built in static storage and never destroyed: geometric code that runs
  // from an exit callback of another library still finds its thresholds.
  alignas(QORTolerance) static unsigned char storage[sizeof(QORTolerance)];
  static const QORTolerance* const tolerance = ::new (storage) QORTolerance();
  return *tolerance;
}

void QORToleranceError(const QORTolerance* /*t*/) {
  const int level = qor::prim::SessionCheckLevel();
  // Level 1 prints and fires the hooks, 2 and 3 also raise, and 4 upwards dumps the call stack
  // before raising.
  if (level < 1) return;
  std::fputs(" *** (XScaleCertification) access to QORTolerance object not linked to a GeoFactory ***\n", stdout);
  // Flushed now because the steps below may not return.
  std::fflush(stdout);
  qor::prim::ToleranceHooks();
  if (level > 3) {
    qor::prim::DumpCallStack();
    qor::prim::RaiseNull(nullptr, 0);
  }
  if (level > 1) qor::prim::RaiseNull(nullptr, 0);
}
