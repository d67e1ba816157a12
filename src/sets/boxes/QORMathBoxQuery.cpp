/*
 * Finds which boxes of an array meet a query box, using a grid with the same number of cells on
 * its three axes. Set derives bounds and cell count from the boxes, InitializeRange lists each box
 * index in the cells it covers, and InternalQuery tests the boxes listed in the cells under the
 * query box. Public queries come in two forms, one returning an HRESULT and one raising an error
 * on failure. The box array is not copied, so it must outlive the use of the query. Queries write
 * to the shared _Marks, so they must not overlap on one object.
 */
#include "QORMathematics/QORMathBoxQuery.h"

#include <cmath>
#include <cstring>

#include "QORMathematics/QORMathSetOfLongs.h"
#include "QORMathematics/QORNonScaledTolerance.h"
#include "QORMathematics/QORZULemory.h"
#include "sets/boxes/QORMathBoxErrors.h"

namespace {

constexpr const char* kSource = "Mathematics\\YN000MAT.m\\src\\QORMathBoxQuery";
constexpr char kProvider = 'x';

[[noreturn]] void RaiseFailed(const char* method, int line) {
  qor::sets::RaiseEmptyBox(method, "QORMathBoxQuery", kSource, line);
}

// The zero fill carries meaning: a null pointer in the grid is a part no box reaches, and a zero
// mark is a box not yet tested.
template <class T>
T* BookZeroed(int n) {
  const size_t bytes = static_cast<size_t>(n) * sizeof(T);
  T* p = static_cast<T*>(QORZULemBook(bytes, kProvider));
  std::memset(static_cast<void*>(p), 0, bytes);
  return p;
}

bool Finite(const QORMathPoint& p) {
  return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// Cell of v on one axis of bounds lo, hi: 0 at or below lo, R-1 at or above
// hi, else one of the R-2 equal interior cells. NaN gives cell 0.
int Cell(double v, double lo, double hi, int R) {
  // The two bound tests come first so that equal bounds never reach the division. With R = 5, lo =
  // -10 and hi = 20 there are three inner cells of width 10, and v = 5 gives floor(3 * 15 / 30) +
  // 1 = 2.
  if (v <= lo) return 0;
  if (v >= hi) return R - 1;
  if (std::isnan(v)) return 0;
  const double c = std::floor((R - 2) * (v - lo) / (hi - lo)) + 1.0;
  // Rounding may not push the interior formula out of the grid.
  if (!(c >= 0.0)) return 0;
  if (c > R - 1) return R - 1;
  return static_cast<int>(c);
}

}  // namespace

// The query reads the indices in place, without the set's checked access.
struct QORMathBoxQuery::CellSet : QORMathSetOfLongs {
  using QORMathSetOfLongs::QORMathSetOfLongs;
  const int32_t* Data() const { return _Storage; }
};

QORMathBoxQuery::QORMathBoxQuery() = default;

QORMathBoxQuery::QORMathBoxQuery(QORMathBox* const boxes, int count) {
  // No destructor runs for an object whose constructor throws. Set holds neither grid nor marks
  // when it fails, so nothing is left to free.
  if (QOR_FAILED(Set(boxes, count))) RaiseFailed("Ctor", __LINE__);
}

QORMathBoxQuery::QORMathBoxQuery(const QORMathBoxQuery& other)
    : _Boxes(other._Boxes), _GridLow(other._GridLow), _GridHigh(other._GridHigh), _Count(other._Count) {
  // The copy refers to the same boxes but builds its own grid and marks from their present limits,
  // within the copied bounds.
  if (other._Cells) InitializeRange(other._Range);
}

QORMathBoxQuery& QORMathBoxQuery::operator=(const QORMathBoxQuery& other) {
  if (this == &other) return *this;
  Purge();
  // The marks are sized by _Count, and InitializeRange books them only when the pointer is null,
  // so the old ones must go before the count changes.
  if (_Marks) QORZULemClear(_Marks, kProvider), _Marks = nullptr;
  _Boxes = other._Boxes, _Count = other._Count;
  _GridLow = other._GridLow, _GridHigh = other._GridHigh;
  if (other._Cells) InitializeRange(other._Range);
  return *this;
}

QORMathBoxQuery::~QORMathBoxQuery() {
  Purge();
  if (_Marks) QORZULemClear(_Marks, kProvider);
}

// Needs _Range to be the size the grid was built with. The marks stay, since they depend on the
// number of boxes and not on the range.
void QORMathBoxQuery::Purge() {
  if (_Cells) {
    for (int i = 0; i < _Range; ++i) {
      CellSet*** yl = _Cells[i];
      if (!yl) continue;
      for (int j = 0; j < _Range; ++j) {
        CellSet** zl = yl[j];
        if (!zl) continue;
        for (int k = 0; k < _Range; ++k) delete zl[k];
        QORZULemClear(zl, kProvider);
      }
      QORZULemClear(yl, kProvider);
    }
    QORZULemClear(_Cells, kProvider);
    _Cells = nullptr;
  }
  _Range = 0;
}

// On failure the new boxes and count are already stored but no grid exists, so queries then report
// no boxes. A count of zero or less succeeds with a grid of one empty cell.
HRESULT QORMathBoxQuery::Set(QORMathBox* const boxes, int count) {
  _Boxes = boxes, _Count = count > 0 ? count : 0;
  Purge();
  if (_Marks) QORZULemClear(_Marks, kProvider), _Marks = nullptr;
  if (count <= 0) return InitializeRange(1);
  if (!boxes) return E_FAIL;

  // Union and the largest extent per axis. A box given with a low value
  // above its high one is taken by its span, so that it is still found.
  double lo[3], hi[3], d[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    const QORMathBox& b = boxes[i];
    QORMathPoint l, h;
    if (QOR_FAILED(b.GetLowLimit(l)) || QOR_FAILED(b.GetHighLimit(h))) return E_FAIL;
    // A grid cannot place a coordinate that is not a number or infinite.
    if (!Finite(l) || !Finite(h)) return E_FAIL;
    double lc[3], hc[3];
    l.GetCoord(lc), h.GetCoord(hc);
    for (int k = 0; k < 3; ++k) {
      const double a = lc[k] < hc[k] ? lc[k] : hc[k], z = lc[k] < hc[k] ? hc[k] : lc[k];
      if (i == 0 || a < lo[k]) lo[k] = a;
      if (i == 0 || z > hi[k]) hi[k] = z;
      if (z - a > d[k]) d[k] = z - a;
    }
  }

  int R = 0;
  const double small = QORHardTol(0.01);
  for (int k = 0; k < 3; ++k) {
    // The margin moves the bounds away from the boxes by their largest extent, since everything at
    // or beyond a bound shares one border cell. A single box from 0 to 10 gives bounds -10 and 20,
    // E = 30, c = max(0.3, 10) = 10 and n = 4.
    lo[k] -= d[k], hi[k] += d[k];
    const double E = hi[k] - lo[k];
    // Finite limits can still lie too far apart for a double: from -1e308 to 1e308 the extent is
    // infinite.
    if (!std::isfinite(E)) return E_FAIL;
    double c = 0.01 * E > d[k] ? 0.01 * E : d[k];
    if (c <= small) c = 1.0;
    // c >= E / 100, so n is at most 101.
    int n = static_cast<int>(std::floor(E / c)) + 1;
    if (n == 1) n = 10;
    // The axis that asks for the most cells sets the range for all three.
    if (n > R) R = n;
  }
  _GridLow.SetCoord(lo), _GridHigh.SetCoord(hi);
  return InitializeRange(R);
}

HRESULT QORMathBoxQuery::InitializeRange(int R) {
  if (R < 1) return E_FAIL;
  // A grid of the right size is kept even if the boxes have changed since. Set purges first, so it
  // always gets past this test.
  if (R == _Range && _Cells) return S_OK;
  Purge();
  _Range = R;
  _Cells = BookZeroed<CellSet***>(R);
  for (int i = 0; i < _Count; ++i) {
    QORMathPoint l, h;
    if (QOR_FAILED(_Boxes[i].GetLowLimit(l)) || QOR_FAILED(_Boxes[i].GetHighLimit(h))) {
      // A grid that misses a box would answer wrongly: keep none.
      Purge();
      return E_FAIL;
    }
    int first[3], last[3];
    Cover(l, h, first, last);
    for (int ix = first[0]; ix <= last[0]; ++ix) {
      CellSet***& yl = _Cells[ix];
      if (!yl) yl = BookZeroed<CellSet**>(R);
      for (int iy = first[1]; iy <= last[1]; ++iy) {
        CellSet**& zl = yl[iy];
        if (!zl) zl = BookZeroed<CellSet*>(R);
        for (int iz = first[2]; iz <= last[2]; ++iz) {
          CellSet*& s = zl[iz];
          if (!s) s = new CellSet(1);
          s->AddElement(i);
        }
      }
    }
  }
  if (_Count > 0 && !_Marks) _Marks = BookZeroed<int>(_Count);
  return S_OK;
}

// A range below 1 raises before anything is purged, so the present grid survives.
void QORMathBoxQuery::SetRange(int R) {
  if (QOR_FAILED(InitializeRange(R))) RaiseFailed("SetRange", __LINE__);
}

void QORMathBoxQuery::Localize(const QORMathPoint& p, int& i, int& j, int& k) const {
  i = Cell(p.GetX(), _GridLow.GetX(), _GridHigh.GetX(), _Range);
  j = Cell(p.GetY(), _GridLow.GetY(), _GridHigh.GetY(), _Range);
  k = Cell(p.GetZ(), _GridLow.GetZ(), _GridHigh.GetZ(), _Range);
}

// Boxes and query boxes both pass through here. Cell never decreases as a coordinate grows, so two
// boxes sharing a point also share a cell. Bounds given in reverse are swapped: cells 4 to 2
// become 2 to 4, where the loops over them would otherwise do nothing.
void QORMathBoxQuery::Cover(const QORMathPoint& low, const QORMathPoint& high, int first[3], int last[3]) const {
  Localize(low, first[0], first[1], first[2]);
  Localize(high, last[0], last[1], last[2]);
  const double hc[3] = {high.GetX(), high.GetY(), high.GetZ()};
  for (int a = 0; a < 3; ++a) {
    // A NaN high bound covers the axis to its end, as the box test that
    // follows cannot rule such a box out.
    if (std::isnan(hc[a])) last[a] = _Range - 1;
    if (first[a] > last[a]) {
      const int t = first[a];
      first[a] = last[a], last[a] = t;
    }
  }
}

HRESULT QORMathBoxQuery::InternalQuery(const QORMathBox& box, int capacity, int* indices, int& count) {
  count = 0;
  QORMathPoint l, h;
  if (QOR_FAILED(box.GetLowLimit(l)) || QOR_FAILED(box.GetHighLimit(h))) return E_FAIL;
  // The limits are read first, so a query box without limits fails even when there is no grid.
  if (!_Cells || !_Marks) return S_OK;
  if (!indices) capacity = 0;
  int first[3], last[3];
  Cover(l, h, first, last);

  CellSet met(1);
  // Gives the marks of the boxes met back to 0, even when the query leaves
  // by an exception.
  struct MarkReset {
    // The set must be declared before the reset object: locals are destroyed in reverse order, and
    // this destructor still reads the set.
    const CellSet& met;
    int* marks;
    ~MarkReset() {
      const int n = met.GetNumberOfElements();
      const int32_t* e = met.Data();
      for (int i = 0; i < n; ++i) marks[e[i]] = 0;
    }
  } reset{met, _Marks};
  QORMathBox common;
  for (int ix = first[0]; ix <= last[0]; ++ix) {
    CellSet*** yl = _Cells[ix];
    if (!yl) continue;
    for (int iy = first[1]; iy <= last[1]; ++iy) {
      CellSet** zl = yl[iy];
      if (!zl) continue;
      for (int iz = first[2]; iz <= last[2]; ++iz) {
        const CellSet* s = zl[iz];
        if (!s) continue;
        const int n = s->GetNumberOfElements();
        const int32_t* e = s->Data();
        for (int m = 0; m < n; ++m) {
          const int idx = e[m];
          if (idx < 0 || idx >= _Count || _Marks[idx]) continue;
          // Recorded before the mark is set, so that an exception while adding cannot leave a mark
          // that nobody clears.
          met.AddElement(idx);
          common.SetToIntersection(_Boxes[idx], box);
          if (common.IsEmpty()) {
            _Marks[idx] = 2;
            continue;
          }
          _Marks[idx] = 1;
          // Indices beyond capacity are counted but not stored, so a caller must compare the count
          // with its capacity before reading the array.
          if (count < capacity) indices[count] = idx;
          ++count;
        }
      }
    }
  }
  return S_OK;
}

int QORMathBoxQuery::InternalQuery(const QORMathBox& box, int capacity, int* indices) {
  int count = 0;
  if (QOR_FAILED(InternalQuery(box, capacity, indices, count))) RaiseFailed("InternalQuery", __LINE__);
  return count;
}

int QORMathBoxQuery::BoxesIntersected(const QORMathBox& box, int capacity, int* const indices) {
  int count = 0;
  if (QOR_FAILED(InternalQuery(box, capacity, indices, count))) RaiseFailed("BoxesIntersected", __LINE__);
  return count;
}

HRESULT QORMathBoxQuery::BoxesIntersected(const QORMathBox& box, int capacity, int* const indices, int& count) {
  return InternalQuery(box, capacity, indices, count);
}

// Runs the same walk as BoxesIntersected without storing, so its result is the capacity needed to
// receive every index for the same box.
int QORMathBoxQuery::NbBoxIntersected(const QORMathBox& box) {
  int count = 0;
  if (QOR_FAILED(InternalQuery(box, 0, nullptr, count))) RaiseFailed("NbBoxIntersected", __LINE__);
  return count;
}

HRESULT QORMathBoxQuery::NbBoxIntersected(const QORMathBox& box, int& count) {
  return InternalQuery(box, 0, nullptr, count);
}
