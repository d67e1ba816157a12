/*
 * Keeps a growable array of doubles and, on top of it, a set of 3D items stored as consecutive x,
 * y, z triples. The size setters go through SetExtendableSetSize64, which books or extends the
 * block and reports failure as an HRESULT; thin wrappers turn that failure into a thrown input
 * error. _Count is the used length and _Capacity the booked one, so shrinking keeps the block
 * until Compress. The item layer holds _NbItems beside _Count and has to update both together.
 */
#include "QORMathematics/QORMathExtendableSet.h"

#include <cstring>
#include <ostream>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathInputError.h"
#include "QORMathematics/QORMathInternalError.h"
#include "QORMathematics/QORMathTransformation.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULemory.h"
#include "primitives/text/QORMathText.h"
#include "sets/sets3d/QORSetErrors.h"

namespace {

constexpr char kProvider = 'x';
constexpr const char* kSource = "Mathematics\\YN000MAT.m\\src\\QORMathExtendableSet";

// The count is widened before the multiplication, so the product is formed in size_t: 3 gives 24
// bytes. A negative n would wrap to a huge size, so callers test the sign first.
size_t Bytes(int64_t n) { return static_cast<size_t>(n) * sizeof(double); }

}  // namespace

namespace qor::sets {

void RaiseInput(uint32_t code, const char* file, int line, int count, const char* const* texts) {
  QORMathInputError* error = new QORMathInputError(code);
  if (count > 0) error->SetParameters(count, texts);
  // Throw must not return, because the compiler is told that the point after it is unreachable.
  QORZULThrowFunction(error, nullptr, 0)->Throw(file, line);
  __builtin_unreachable();
}

void RaiseInternal(uint32_t code, const char* file, int line, int count, const double* values) {
  QORMathInternalError* error = new QORMathInternalError(code);
  if (count > 0) error->SetParameters(count, values);
  QORZULThrowFunction(error, nullptr, 0)->Throw(file, line);
  __builtin_unreachable();
}

void RaiseIndex(int index, int low, int high, const char* file, int line) {
  QORZULThrowFunction(QORZULIndexOutOfRangeError(index, low, high), nullptr, 0)->Throw(file, line);
  __builtin_unreachable();
}

}  // namespace qor::sets

using namespace qor::sets;

QORMathExtendableSet::QORMathExtendableSet() : _Count(0), _Coef(nullptr), _Capacity(0) {}

QORMathExtendableSet::QORMathExtendableSet(int n) : _Count(0), _Coef(nullptr), _Capacity(0) {
  if (n < 0) RaiseInput(kInvalidDimension, kSource, __LINE__);
  if (n > 0) {
    _Coef = static_cast<double*>(QORZULemBook(Bytes(n), kProvider));
    // A throw from a constructor skips the destructor; _Coef is null at this point, so no block is
    // left behind.
    if (!_Coef) RaiseInput(kInvalidDimension, kSource, __LINE__);
    _Count = _Capacity = n;
  }
}

QORMathExtendableSet::QORMathExtendableSet(const QORMathExtendableSet& other)
    : QORZULVirtual(other), _Count(0), _Coef(nullptr), _Capacity(0) {
  CopyDatas(other);
}

QORMathExtendableSet& QORMathExtendableSet::operator=(const QORMathExtendableSet& other) {
  if (this != &other) CopyDatas(other);
  return *this;
}

QORMathExtendableSet::~QORMathExtendableSet() {
  if (_Coef) QORZULemClear(_Coef, kProvider);
  _Coef = nullptr;
}

// Measures the booked block, not the used part: a set cut from 30 to 6 values still reports 240
// bytes until Compress.
uint64_t QORMathExtendableSet::GetDynamicMemoryBytes() const { return _Coef ? Bytes(_Capacity) : 0; }

uint64_t QORMathExtendableSet::GetStaticMemoryBytes() const { return sizeof(QORMathExtendableSet); }

void QORMathExtendableSet::Compress() {
  if (_Count == _Capacity) return;
  double* fresh = nullptr;
  if (_Count > 0) {
    fresh = static_cast<double*>(QORZULemBook(Bytes(_Count), kProvider));
    if (!fresh) QORZULnull();
    std::memcpy(fresh, _Coef, Bytes(_Count));
  }
  // The old block is released after the copy has been read from it. With _Count at 0 there is no
  // new block and _Coef ends null.
  if (_Coef) QORZULemClear(_Coef, kProvider);
  _Coef = fresh;
  _Capacity = _Count;
}

HRESULT QORMathExtendableSet::Initialize(int n) {
  if (_Coef) QORZULemClear(_Coef, kProvider);
  _Coef = nullptr;
  // Reset before the checks below, so a failed call leaves a valid empty set. Unlike
  // SetExtendableSetSize64, this drops the old block whatever the new size.
  _Count = _Capacity = 0;
  if (n < 0) return E_FAIL;
  if (n > 0) {
    _Coef = static_cast<double*>(QORZULemBook(Bytes(n), kProvider));
    if (!_Coef) return E_FAIL;
    _Capacity = n;
  }
  _Count = n;
  return S_OK;
}

HRESULT QORMathExtendableSet::SetExtendableSetSize64(int64_t m) {
  // The 64-bit argument lets callers pass 3 * n without wrapping: 800,000,000 items ask for
  // 2,400,000,000 values, which is above INT32_MAX and refused here.
  if (m < 0 || m > INT32_MAX) return E_FAIL;
  if (m > _Capacity) {
    double* grown = _Coef ? static_cast<double*>(QORZULemExtend(Bytes(_Capacity), _Coef, Bytes(m), kProvider))
                          : static_cast<double*>(QORZULemBook(Bytes(m), kProvider));
    // The result is held in grown first, so a failure leaves the three fields unchanged. After a
    // success the block may have moved, and pointers into the old one must be dropped.
    if (!grown) return E_FAIL;
    _Coef = grown;
    _Capacity = static_cast<int>(m);
  }
  _Count = static_cast<int>(m);
  return S_OK;
}

HRESULT QORMathExtendableSet::SetExtendableSetSize(int m) { return SetExtendableSetSize64(m); }

void QORMathExtendableSet::SetSize(int m) {
  if (SetExtendableSetSize(m) != S_OK) RaiseInput(kInvalidDimension, kSource, __LINE__);
}

void QORMathExtendableSet::CopyDatas(const QORMathExtendableSet& other) {
  if (this == &other) return;
  if (SetExtendableSetSize(other._Count) != S_OK) return;
  // The guard keeps null pointers out of memmove when the source is empty.
  if (other._Count > 0) std::memmove(_Coef, other._Coef, Bytes(other._Count));
}

// Points take the translation, vectors do not; the sum is skipped rather
// than adding zeros so that -0.0 coordinates stay as they are.
static void ApplyTransfo(double* coef, const QORMathTransformation& t, int n, bool translate) {
  double c[12];
  t.GetCoefficients(c, 12);
  for (int64_t k = 0; k < n; ++k) {
    double* p = coef + 3 * k;
    // The inputs are read before p is written because the result replaces them. With columns (0,
    // 1, 0) and (-1, 0, 0) and translation (5, 0, 0), the triple (1, 0, 0) becomes (5, 1, 0) as a
    // point and (0, 1, 0) as a vector.
    const double x = p[0], y = p[1], z = p[2];
    p[0] = c[0] * x + c[3] * y + c[6] * z;
    p[1] = c[1] * x + c[4] * y + c[7] * z;
    p[2] = c[2] * x + c[5] * y + c[8] * z;
    if (translate) {
      p[0] += c[9];
      p[1] += c[10];
      p[2] += c[11];
    }
  }
}

// n counts triples and is not compared with _Count, so the caller must keep 3 * n within it.
void QORMathExtendableSet::ApplyTransfoToPoints(const QORMathTransformation& t, int n) {
  ApplyTransfo(_Coef, t, n, true);
}

void QORMathExtendableSet::ApplyTransfoToVectors(const QORMathTransformation& t, int n) {
  ApplyTransfo(_Coef, t, n, false);
}

// ---------------------------------------------------------------------------

QORMathSetOf3DObjects::QORMathSetOf3DObjects() : _NbItems(0) {}

QORMathSetOf3DObjects::QORMathSetOf3DObjects(int n) : _NbItems(0) {
  if (SetExtendableSetSize64(int64_t{3} * n) != S_OK) RaiseInput(kInvalidDimension, kSource, __LINE__);
  _NbItems = n;
}

QORMathSetOf3DObjects::QORMathSetOf3DObjects(const QORMathSetOf3DObjects& other)
    : QORMathExtendableSet(), _NbItems(0) {
  if (SetExtendableSetSize64(int64_t{3} * other._NbItems) == S_OK) _NbItems = other._NbItems;
  CopyDatas(other);
}

QORMathSetOf3DObjects& QORMathSetOf3DObjects::operator=(const QORMathSetOf3DObjects& other) {
  if (this == &other) return *this;
  SetNumberOf3DElements(other._NbItems);
  CopyDatas(other);
  return *this;
}

QORMathSetOf3DObjects::~QORMathSetOf3DObjects() = default;

void QORMathSetOf3DObjects::SetNumberOfElements(int n) {
  if (SetNumberOf3DElements(n) != S_OK) RaiseInput(kInvalidDimension, kSource, __LINE__);
}

HRESULT QORMathSetOf3DObjects::SetNumberOf3DElements(int n) {
  // On failure _NbItems keeps its old value along with _Count; on success 4 items give a _Count of
  // 12.
  if (SetExtendableSetSize64(int64_t{3} * n) != S_OK) return E_FAIL;
  _NbItems = n;
  return S_OK;
}

void QORMathSetOf3DObjects::Dump(int level, std::ostream* os) const {
  std::ostream& out = qor::text::Out(os);
  out << " Number of objects : " << _NbItems << std::endl;
  if (level <= 0) return;
  for (int i = 0; i < _NbItems; ++i) {
    const double* p = _Coef + 3 * int64_t{i};
    out << " Object " << i << " \t : ";
    qor::text::Row(out, p[0], p[1], p[2]);
  }
}

void QORMathSetOf3DObjects::CheckItem(int i) const {
  // The upper bound is exclusive: in a set of 5, index 5 raises with the range 0 to 5, and an
  // empty set refuses every index.
  if (i < 0 || i >= _NbItems) RaiseIndex(i, 0, _NbItems, kSource, __LINE__);
}
