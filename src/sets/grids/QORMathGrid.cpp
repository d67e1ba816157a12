/*
 * Stores a rows by columns grid of 3D points or vectors as one run of doubles, row after row,
 * three per element. The base grid sizes, copies, extracts, mirrors and transposes these triples
 * without knowing what they mean; the point and vector grids add typed access, transformation and,
 * for points, nearest-element searches. Element (i, j) starts at i * _Stride + 3 * j, which
 * matches the flat index k = i * _Columns + j as long as _Stride equals 3 * _Columns. Whatever
 * changes the shape must therefore update all three fields together. Many operations come in two
 * forms, one raising an input error and one returning an HRESULT.
 */
#include "QORMathematics/QORMathGrid.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "QORMathematics/QORMathDebugScale.h"
#include "QORMathematics/QORMathSetOfPoints.h"
#include "primitives/text/QORMathText.h"
#include "sets/sets3d/QORSetErrors.h"

using namespace qor::sets;

namespace {

constexpr const char* kSource = "Mathematics\\YN000MAT.m\\src\\QORMathGrid";
constexpr const char* kPointsSource = "Mathematics\\YN000MAT.m\\src\\QORMathGridOfPoints";
constexpr const char* kVectorsSource = "Mathematics\\YN000MAT.m\\src\\QORMathGridOfVectors";

// The line is a parameter because __LINE__ has to be expanded at the place that detects the error.
// Callers count on this not returning and go straight on to use the checked values.
[[noreturn]] void RaiseDimension(const char* source, int line) { RaiseInput(kInvalidDimension, source, line); }

[[noreturn]] void RaiseWrongIndex(const char* source, int line, const char* operation) {
  const char* params[2] = {"Wrong Index", operation};
  RaiseInput(kInvalidIndex, source, line, 2, params);
}

// Checks half-open ranges: the end row and end column are not part of the rectangle. On a grid of
// 5 rows, 2 to 5 is valid and means rows 2, 3 and 4, while 2 to 2 is valid and empty.
bool SubGridInside(int rows, int columns, int firstRow, int endRow, int firstColumn, int endColumn) {
  return 0 <= firstRow && firstRow <= endRow && endRow <= rows && 0 <= firstColumn && firstColumn <= endColumn &&
         endColumn <= columns;
}

// Squared distance reported when there is nothing to measure against. It grows with the square of
// the model scale s, so the DistanceTo forms return 1e6 * |s| after their root.
double NullOther() {
  const double s = QORMathDebugScale();
  return 1e12 * s * s;
}

double SquareGap(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

QORMathGrid::QORMathGrid() : _Rows(0), _Columns(0), _Stride(0) {}

// The delegated constructor leaves a valid empty grid before anything can raise. The leading
// int64_t keeps the whole product in 64 bits: 30000 by 30000 elements need 2.7e9 doubles, which an
// int cannot hold.
QORMathGrid::QORMathGrid(int rows, int columns) : QORMathGrid() {
  if (rows < 0 || columns < 0 || SetExtendableSetSize64(int64_t{3} * rows * columns) != S_OK)
    RaiseDimension(kSource, __LINE__);
  _Rows = rows, _Columns = columns, _Stride = 3 * columns;
}

QORMathGrid::QORMathGrid(const QORMathGrid& other) : QORMathExtendableSet(), _Rows(0), _Columns(0), _Stride(0) {
  if (SetExtendableSetSize64(3 * other.Items()) == S_OK)
    _Rows = other._Rows, _Columns = other._Columns, _Stride = other._Stride;
  CopyDatas(other);
}

// The bounds are tested first, so the differences handed to the sizing call cannot be negative.
QORMathGrid::QORMathGrid(const QORMathGrid& other, int firstRow, int endRow, int firstColumn, int endColumn)
    : QORMathGrid() {
  if (!SubGridInside(other._Rows, other._Columns, firstRow, endRow, firstColumn, endColumn) ||
      QORMathGrid::SetNumberOfGridElements(endRow - firstRow, endColumn - firstColumn) != S_OK)
    RaiseDimension(kSource, __LINE__);
  CopySubGrid(other, firstRow, firstColumn);
}

// Takes the set's triples in their flat order and then cuts them into rows: with 2 rows of 3
// columns, object 4 lands at (1, 1). The copy comes first, so this depends on the sizing call
// keeping values already stored.
QORMathGrid::QORMathGrid(const QORMathSetOf3DObjects& set, int rows, int columns) : QORMathGrid() {
  CopyDatas(set);
  if (QORMathGrid::SetNumberOfGridElements(rows, columns) != S_OK) RaiseDimension(kSource, __LINE__);
}

QORMathGrid& QORMathGrid::operator=(const QORMathGrid& other) {
  if (this == &other) return *this;
  SetNumberOfGridElements(other._Rows, other._Columns);
  CopyDatas(other);
  return *this;
}

// The qualified call uses this class's sizing even if a derived class defines its own.
void QORMathGrid::SetNumberOfElements(int rows, int columns) {
  if (QORMathGrid::SetNumberOfGridElements(rows, columns) != S_OK) RaiseDimension(kSource, __LINE__);
}

// The shape fields change only after the storage has been sized, so a failure leaves the old shape
// in place. No value is moved to suit the new shape: going from 2 by 3 to 3 by 2, the element with
// flat index 3 is read as (1, 1) instead of (1, 0).
HRESULT QORMathGrid::SetNumberOfGridElements(int rows, int columns) {
  if (rows < 0 || columns < 0) return E_FAIL;
  if (SetExtendableSetSize64(int64_t{3} * rows * columns) != S_OK) return E_FAIL;
  _Rows = rows, _Columns = columns, _Stride = 3 * columns;
  return S_OK;
}

void QORMathGrid::Dump(int level, std::ostream* os) const {
  std::ostream& out = qor::text::Out(os);
  out << " Number of rows : " << _Rows << ", \t of columns : " << _Columns << std::endl;
  // Level 0 or below prints the dimensions alone.
  if (level <= 0) return;
  for (int i = 0; i < _Rows; ++i)
    for (int j = 0; j < _Columns; ++j) {
      const double* p = _Coef + int64_t{i} * _Stride + 3 * j;
      out << "Object (" << i << ", " << j << ") \t : ";
      qor::text::Row(out, p[0], p[1], p[2]);
    }
}

// Unlike plain sizing, this also calls Compress, and only once the new size has been accepted.
// ResizeTheGrid does the same but reports failure through its result.
void QORMathGrid::ResizeGrid(int rows, int columns) {
  if (SetNumberOfGridElements(rows, columns) != S_OK) RaiseDimension(kSource, __LINE__);
  Compress();
}

HRESULT QORMathGrid::ResizeTheGrid(int rows, int columns) {
  if (SetNumberOfGridElements(rows, columns) != S_OK) return E_FAIL;
  Compress();
  return S_OK;
}

HRESULT QORMathGrid::ConvertFrom3DSet(const QORMathSetOf3DObjects& set, int rows, int columns) {
  CopyDatas(set);
  return SetNumberOfGridElements(rows, columns);
}

// Overwrites the block whose top left element is (row, column); the grid never grows to make room.
// A 2 by 2 grid fits into a 4 by 5 one at (1, 3), but not at (1, 4), since 4 + 2 exceeds 5. The
// sums are made in 64 bits so that a huge offset cannot wrap round and pass the test.
HRESULT QORMathGrid::CopyGrid(const QORMathGrid& other, int row, int column) {
  if (row < 0 || column < 0 || int64_t{row} + other._Rows > _Rows || int64_t{column} + other._Columns > _Columns)
    return E_FAIL;
  if (other._Columns == 0) return S_OK;
  // Rows are copied one by one because the two grids can have different strides. If other is this
  // grid, only offset (0, 0) passes the test above and source and target coincide, which memmove
  // allows and memcpy does not.
  for (int k = 0; k < other._Rows; ++k)
    std::memmove(_Coef + int64_t{row + k} * _Stride + 3 * int64_t{column}, other._Coef + int64_t{k} * other._Stride,
                 sizeof(double) * static_cast<size_t>(other._Stride));
  return S_OK;
}

void QORMathGrid::CopyIntoGrid(const QORMathGrid& other, int row, int column) {
  if (CopyGrid(other, row, column) == S_OK) return;
  const char* params[3] = {"the grid", "bigger than the copied one", "CopyIntoGrid()"};
  RaiseInput(kInvalidDimension, kSource, __LINE__, 3, params);
}

// The rectangle is checked before anything is resized, so a bad range leaves this grid as it was.
// A grid may extract from itself: the call then repeats once with a separate copy as its source.
HRESULT QORMathGrid::ExtractSubGrid(const QORMathGrid& other, int firstRow, int endRow, int firstColumn,
                                    int endColumn) {
  if (!SubGridInside(other._Rows, other._Columns, firstRow, endRow, firstColumn, endColumn)) return E_FAIL;
  if (&other == this) {
    // Sizing would move the rows under the copy: take them from a copy.
    const QORMathGrid source(other);
    return ExtractSubGrid(source, firstRow, endRow, firstColumn, endColumn);
  }
  if (SetNumberOfGridElements(endRow - firstRow, endColumn - firstColumn) != S_OK) return E_FAIL;
  CopySubGrid(other, firstRow, firstColumn);
  return S_OK;
}

// Expects this grid to be sized to the rectangle already, the range to be checked, and other to be
// a different grid, since memcpy forbids overlap. Source rows advance by the source's stride: from
// row 1, column 2 of a 5-column grid, the first double read is 1 * 15 + 6 = 21.
void QORMathGrid::CopySubGrid(const QORMathGrid& other, int firstRow, int firstColumn) {
  if (_Stride == 0) return;
  for (int k = 0; k < _Rows; ++k)
    std::memcpy(_Coef + int64_t{k} * _Stride, other._Coef + int64_t{firstRow + k} * other._Stride + 3 * firstColumn,
                sizeof(double) * static_cast<size_t>(_Stride));
}

void QORMathGrid::ReverseRowsOfGrid() {
  // Stopping at half the rows matters, as going further would swap each pair back. With 5 rows, 0
  // trades with 4 and 1 with 3, while row 2 stays.
  for (int i = 0; i < _Rows / 2; ++i) {
    double* a = _Coef + int64_t{i} * _Stride;
    double* b = _Coef + int64_t{_Rows - 1 - i} * _Stride;
    for (int c = 0; c < _Stride; ++c) std::swap(a[c], b[c]);
  }
}

void QORMathGrid::ReverseColumnsOfGrid() {
  for (int i = 0; i < _Rows; ++i) {
    double* row = _Coef + int64_t{i} * _Stride;
    // Mirrors whole elements; the three coordinates inside each one keep their order.
    for (int j = 0; j < _Columns / 2; ++j)
      for (int c = 0; c < 3; ++c) std::swap(row[3 * j + c], row[3 * (_Columns - 1 - j) + c]);
  }
}

// Transposes in place by following the cycles of the permutation. Flat index k moves to k * _Rows
// modulo n - 1, while the first and last elements stay put. For 2 rows of 3, n - 1 is 5 and the
// single cycle runs 1, 2, 4, 3 and back to 1: element (0, 1) at index 1 goes to index 2, which is
// (1, 0) in the new 3 by 2 shape.
void QORMathGrid::TransposeGrid() {
  const int64_t n = Items();
  const int64_t last = n - 1;
  // With two elements or fewer no value has to move, and a single element would make the modulus
  // zero.
  if (last >= 2) {
    std::vector<unsigned char> placed(static_cast<size_t>(n), 0);
    for (int64_t k = 1; k < last; ++k) {
      // Already written as part of a cycle that began at a smaller index; following it again would
      // undo the work.
      if (placed[k]) continue;
      double held[3] = {_Coef[3 * k], _Coef[3 * k + 1], _Coef[3 * k + 2]};
      int64_t j = k;
      for (;;) {
        // 64-bit product: j * rows passes 2^31 well before the grid does.
        const int64_t next = (j * _Rows) % last;
        // The element maps to itself, as the centre of a 3 by 3 grid does: 4 * 3 modulo 8 is 4.
        if (next == j) break;
        // Drops the carried element at its target and picks up the one that was there, so one
        // spare triple serves the whole cycle.
        for (int c = 0; c < 3; ++c) std::swap(held[c], _Coef[3 * next + c]);
        if (next == k) break;
        placed[next] = 1;
        j = next;
      }
    }
  }
  // The shape is swapped last because the loop computes targets from the old row count. The stride
  // has to follow the new column count.
  std::swap(_Rows, _Columns);
  _Stride = 3 * _Columns;
}

// ---------------------------------------------------------------------------

QORMathGridOfPoints::QORMathGridOfPoints() = default;

QORMathGridOfPoints::QORMathGridOfPoints(const QORMathGridOfPoints& other) : QORMathGrid(other) {}

QORMathGridOfPoints::QORMathGridOfPoints(int rows, int columns) {
  if (SetNumberOfGridElements(rows, columns) != S_OK) RaiseDimension(kPointsSource, __LINE__);
}

QORMathGridOfPoints::QORMathGridOfPoints(int rows, int columns, const QORMathPoint* points) {
  if (Set(rows, columns, points) != S_OK) RaiseDimension(kPointsSource, __LINE__);
}

QORMathGridOfPoints::QORMathGridOfPoints(const QORMathSetOfPoints& set, int rows, int columns) {
  CopyDatas(set);
  if (SetNumberOfGridElements(rows, columns) != S_OK) RaiseDimension(kPointsSource, __LINE__);
}

QORMathGridOfPoints::QORMathGridOfPoints(const QORMathGridOfPoints& other, int firstRow, int endRow,
                                         int firstColumn, int endColumn)
    : QORMathGrid(other, firstRow, endRow, firstColumn, endColumn) {}

QORMathGridOfPoints& QORMathGridOfPoints::operator=(const QORMathGridOfPoints& other) {
  QORMathGrid::operator=(other);
  return *this;
}

void QORMathGridOfPoints::ApplyTransformation(const QORMathTransformation& t) {
  ApplyTransfoToPoints(t, static_cast<int>(Items()));
}

// The copy takes the array as raw bytes, which needs QORMathPoint to be exactly three consecutive
// doubles. The grid is sized before the pointer is tested, so a null array returns E_FAIL with the
// new shape already set.
HRESULT QORMathGridOfPoints::Set(int rows, int columns, const QORMathPoint* points) {
  if (SetNumberOfGridElements(rows, columns) != S_OK) return E_FAIL;
  if (!points) return E_FAIL;
  if (Items() > 0) std::memmove(_Coef, points, sizeof(QORMathPoint) * static_cast<size_t>(Items()));
  return S_OK;
}

HRESULT QORMathGridOfPoints::Set(const QORMathSetOfPoints& set, int rows, int columns) {
  return ConvertFrom3DSet(set, rows, columns);
}

HRESULT QORMathGridOfPoints::Set(const QORMathGridOfPoints& other, int firstRow, int endRow, int firstColumn,
                                 int endColumn) {
  return ExtractSubGrid(other, firstRow, endRow, firstColumn, endColumn);
}

QORMathPoint QORMathGridOfPoints::GetPoint(int i, int j) const {
  if (!Inside(i, j)) RaiseWrongIndex(kPointsSource, __LINE__, "GetPoint");
  const double* c = _Coef + int64_t{i} * _Stride + 3 * j;
  return QORMathPoint(c[0], c[1], c[2]);
}

void QORMathGridOfPoints::GetPoint(int i, int j, QORMathPoint& p) const { p = GetPoint(i, j); }

// Reads by flat index, row after row: with 4 columns, k = 6 is element (1, 2).
QORMathPoint QORMathGridOfPoints::GetPoint(int k) const {
  if (k < 0 || k >= Items()) RaiseWrongIndex(kPointsSource, __LINE__, "GetPoint");
  const double* c = _Coef + 3 * int64_t{k};
  return QORMathPoint(c[0], c[1], c[2]);
}

void QORMathGridOfPoints::SetPoint(const QORMathPoint& p, int i, int j) { SetPoint(p.GetX(), p.GetY(), p.GetZ(), i, j); }

void QORMathGridOfPoints::SetPoint(const QORMathPoint& p, int k) { SetPoint(p.GetX(), p.GetY(), p.GetZ(), k); }

void QORMathGridOfPoints::SetPoint(double x, double y, double z, int k) {
  if (k < 0 || k >= Items()) RaiseWrongIndex(kPointsSource, __LINE__, "SetPoint");
  double* c = _Coef + 3 * int64_t{k};
  c[0] = x, c[1] = y, c[2] = z;
}

void QORMathGridOfPoints::SetPoint(double x, double y, double z, int i, int j) {
  if (!Inside(i, j)) RaiseWrongIndex(kPointsSource, __LINE__, "SetPoint");
  // Gives the same offset as the stride form used for reading, because _Stride is 3 * _Columns.
  double* c = _Coef + (int64_t{i} * _Columns + j) * 3;
  c[0] = x, c[1] = y, c[2] = z;
}

// Returns E_FAIL for a bad index, where GetPoint raises, and leaves p untouched in that case.
HRESULT QORMathGridOfPoints::GetOnePoint(int i, int j, QORMathPoint& p) const {
  if (!Inside(i, j)) return E_FAIL;
  p = GetPoint(i, j);
  return S_OK;
}

HRESULT QORMathGridOfPoints::SetOnePoint(const QORMathPoint& p, int i, int j) {
  if (!Inside(i, j)) return E_FAIL;
  SetPoint(p, i, j);
  return S_OK;
}

// Scans every element and keeps the first of equally near ones in row order, because only a
// strictly smaller distance replaces the best. An empty grid returns 0 and leaves row and column
// unset, so the caller should check the size before using them.
double QORMathGridOfPoints::SquareDistanceTo(const QORMathPoint& p, int& row, int& column) const {
  const int64_t n = Items();
  if (n == 0) return 0.0;
  const double q[3] = {p.GetX(), p.GetY(), p.GetZ()};
  int64_t best = 0;
  double d = SquareGap(_Coef, q);
  for (int64_t k = 1; k < n; ++k) {
    const double dk = SquareGap(_Coef + 3 * k, q);
    if (dk < d) d = dk, best = k;
  }
  // Turns the flat index back into a position: with 4 columns, 6 gives row 1, column 2. The early
  // return for an empty grid also keeps _Columns from being zero here.
  row = static_cast<int>(best / _Columns), column = static_cast<int>(best % _Columns);
  return d;
}

double QORMathGridOfPoints::DistanceTo(const QORMathPoint& p, int& row, int& column) const {
  return std::sqrt(SquareDistanceTo(p, row, column));
}

// Compares every pair, so the cost is the product of the two element counts. A null or empty
// operand gives the NullOther value and leaves all four indices unwritten. Ties go to the first
// pair met, with this grid in the outer loop.
double QORMathGridOfPoints::SquareDistanceTo(const QORMathGridOfPoints* other, int& row, int& column,
                                             int& otherRow, int& otherColumn) const {
  if (!other || Items() == 0 || other->Items() == 0) return NullOther();
  int64_t bi = 0, bj = 0;
  double d = SquareGap(_Coef, other->_Coef);
  for (int64_t a = 0; a < Items(); ++a)
    for (int64_t b = 0; b < other->Items(); ++b) {
      const double dk = SquareGap(_Coef + 3 * a, other->_Coef + 3 * b);
      if (dk < d) d = dk, bi = a, bj = b;
    }
  row = static_cast<int>(bi / _Columns), column = static_cast<int>(bi % _Columns);
  otherRow = static_cast<int>(bj / other->_Columns), otherColumn = static_cast<int>(bj % other->_Columns);
  return d;
}

double QORMathGridOfPoints::DistanceTo(const QORMathGridOfPoints* other, int& row, int& column, int& otherRow,
                                       int& otherColumn) const {
  return std::sqrt(SquareDistanceTo(other, row, column, otherRow, otherColumn));
}

// Same search against a flat set, whose match comes back as a single zero-based index instead of a
// row and column.
double QORMathGridOfPoints::SquareDistanceTo(const QORMathSetOfPoints* set, int& row, int& column,
                                             int& index) const {
  if (!set || Items() == 0 || set->GetNumberOfPoints() <= 0) return NullOther();
  const double* s = set->GetAllCoef();
  const int m = set->GetNumberOfPoints();
  int64_t bi = 0;
  int bj = 0;
  double d = SquareGap(_Coef, s);
  for (int64_t a = 0; a < Items(); ++a)
    for (int b = 0; b < m; ++b) {
      const double dk = SquareGap(_Coef + 3 * a, s + 3 * int64_t{b});
      if (dk < d) d = dk, bi = a, bj = b;
    }
  row = static_cast<int>(bi / _Columns), column = static_cast<int>(bi % _Columns), index = bj;
  return d;
}

double QORMathGridOfPoints::DistanceTo(const QORMathSetOfPoints* set, int& row, int& column, int& index) const {
  return std::sqrt(SquareDistanceTo(set, row, column, index));
}

// ---------------------------------------------------------------------------

QORMathGridOfVectors::QORMathGridOfVectors() = default;

QORMathGridOfVectors::QORMathGridOfVectors(const QORMathGridOfVectors& other) : QORMathGrid(other) {}

QORMathGridOfVectors::QORMathGridOfVectors(int rows, int columns) {
  if (SetNumberOfGridElements(rows, columns) != S_OK) RaiseDimension(kVectorsSource, __LINE__);
}

QORMathGridOfVectors::QORMathGridOfVectors(int rows, int columns, const QORMathVector* vectors) {
  if (Set(rows, columns, vectors) != S_OK) RaiseDimension(kVectorsSource, __LINE__);
}

QORMathGridOfVectors& QORMathGridOfVectors::operator=(const QORMathGridOfVectors& other) {
  QORMathGrid::operator=(other);
  return *this;
}

void QORMathGridOfVectors::ApplyTransformation(const QORMathTransformation& t) {
  ApplyTransfoToVectors(t, static_cast<int>(Items()));
}

// Follows the same order as the point version: size, then null test, then a raw copy that needs
// QORMathVector to be three consecutive doubles.
HRESULT QORMathGridOfVectors::Set(int rows, int columns, const QORMathVector* vectors) {
  if (SetNumberOfGridElements(rows, columns) != S_OK) return E_FAIL;
  if (!vectors) return E_FAIL;
  if (Items() > 0) std::memmove(_Coef, vectors, sizeof(QORMathVector) * static_cast<size_t>(Items()));
  return S_OK;
}

QORMathVector QORMathGridOfVectors::GetVector(int k) const {
  if (k < 0 || k >= Items()) RaiseWrongIndex(kVectorsSource, __LINE__, "GetVector");
  const double* c = _Coef + 3 * int64_t{k};
  return QORMathVector(c[0], c[1], c[2]);
}

QORMathVector QORMathGridOfVectors::GetVector(int i, int j) const {
  if (!Inside(i, j)) RaiseWrongIndex(kVectorsSource, __LINE__, "GetVector");
  const double* c = _Coef + int64_t{i} * _Stride + 3 * j;
  return QORMathVector(c[0], c[1], c[2]);
}

void QORMathGridOfVectors::GetVector(int i, int j, QORMathVector& v) const { v = GetVector(i, j); }

void QORMathGridOfVectors::SetVector(const QORMathVector& v, int k) { SetVector(v.GetX(), v.GetY(), v.GetZ(), k); }

void QORMathGridOfVectors::SetVector(const QORMathVector& v, int i, int j) { SetVector(v.GetX(), v.GetY(), v.GetZ(), i, j); }

void QORMathGridOfVectors::SetVector(double x, double y, double z, int k) {
  if (k < 0 || k >= Items()) RaiseWrongIndex(kVectorsSource, __LINE__, "SetVector");
  double* c = _Coef + 3 * int64_t{k};
  c[0] = x, c[1] = y, c[2] = z;
}

void QORMathGridOfVectors::SetVector(double x, double y, double z, int i, int j) {
  if (!Inside(i, j)) RaiseWrongIndex(kVectorsSource, __LINE__, "SetVector");
  double* c = _Coef + int64_t{i} * _Stride + 3 * j;
  c[0] = x, c[1] = y, c[2] = z;
}

HRESULT QORMathGridOfVectors::GetOneVector(int i, int j, QORMathVector& v) const {
  if (!Inside(i, j)) return E_FAIL;
  v = GetVector(i, j);
  return S_OK;
}

// The index is tested here first, so the raising check inside SetVector is not reached with a bad
// position.
HRESULT QORMathGridOfVectors::SetOneVector(const QORMathVector& v, int i, int j) {
  if (!Inside(i, j)) return E_FAIL;
  SetVector(v, i, j);
  return S_OK;
}

// Raises on failure with the vector grid's own source label; SetVectorNumber passes the HRESULT
// back instead.
void QORMathGridOfVectors::SetNumberOfVectors(int rows, int columns) {
  if (SetNumberOfGridElements(rows, columns) != S_OK) RaiseDimension(kVectorsSource, __LINE__);
}

HRESULT QORMathGridOfVectors::SetVectorNumber(int rows, int columns) {
  return SetNumberOfGridElements(rows, columns);
}
