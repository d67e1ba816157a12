/*
 * Finds which boxes of an array meet a query box by means of a square grid over their common area.
 * The constructor derives the area and the cell count, and SetRange enters the index of each box
 * in the cells it covers. InternalQuery then walks the cells under the query box and runs the
 * intersection test on the boxes listed there. The boxes are held by pointer and read again by
 * queries, so the array must stay alive and unchanged while the grid is used. _Marks is scratch
 * memory shared by queries and all zero between them, so two queries on one object must not
 * overlap.
 */
#include <cmath>

#include "QORMathematics/QORMathBox2DQuery.h"
#include "QORMathematics/QORMathSetOfLongs.h"

namespace {

// Cells along one axis for a cell size c over the width w: floor(w / c) + 1,
// 10 instead of 1. A width that overflowed to infinity (or NaN) counts as 1.
int CellCount(double w, double c) {
  const double v = std::floor(w / c) + 1.0;
  const int n = (v >= 1.0 && v <= 1e6) ? static_cast<int>(v) : 1;
  return n == 1 ? 10 : n;
}

// A hundredth of the area, or the largest box if that is wider, which keeps CellCount at 101 or
// less. An area 30 wide with a largest box of 10 gives max(0.3, 10) = 10, hence floor(3) + 1 = 4
// cells. Sizes up to 0.01, as when the boxes are one single point, become 1.
double CellSize(double areaWidth, double largest) {
  double c = areaWidth * 0.01;
  if (largest > c) c = largest;
  return c > 0.01 ? c : 1.0;
}

}  // namespace

QORMathBox2DQuery::QORMathBox2DQuery(QORMathBox2D* boxes, int count) : _Boxes(boxes), _Count(count) {
  if (count < 1 || !boxes) {
    _Count = 0;
    SetRange(1);
  } else {
    QORMathBox2D u = boxes[0];
    double w = 0.0, h = 0.0;
    for (int k = 0; k < count; ++k) {
      const QORMathBox2D& b = boxes[k];
      if (k) u.AddInside(b);
      double xmin, xmax, ymin, ymax;
      b.GetExtremities(xmin, xmax, ymin, ymax);
      if (xmax - xmin > w) w = xmax - xmin;
      if (ymax - ymin > h) h = ymax - ymin;
    }
    double xmin, xmax, ymin, ymax;
    u.GetExtremities(xmin, xmax, ymin, ymax);
    _AreaLow.SetCoord(xmin - w, ymin - h);
    _AreaHigh.SetCoord(xmax + w, ymax + h);
    const double wa = _AreaHigh.GetX() - _AreaLow.GetX();
    const double ha = _AreaHigh.GetY() - _AreaLow.GetY();
    const int nx = CellCount(wa, CellSize(wa, w));
    const int ny = CellCount(ha, CellSize(ha, h));
    SetRange(nx > ny ? nx : ny);
  }
  _Marks = new int[_Count > 0 ? _Count : 1]();
}

QORMathBox2DQuery::~QORMathBox2DQuery() {
  Purge();
  delete[] _Marks;
}

void QORMathBox2DQuery::Purge() {
  if (!_Grid) return;
  for (int i = 0; i < _Range; ++i) {
    if (QORMathSetOfLongs** column = _Grid[i]) {
      for (int j = 0; j < _Range; ++j) delete column[j];
      delete[] column;
    }
  }
  delete[] _Grid;
  _Grid = nullptr;
}

int QORMathBox2DQuery::CellIndex(double x, double lo, double hi) const {
  if (x <= lo) return 0;
  const int last = _Range - 1;
  if (x >= hi) return last;
  // The _Range - 2 inner cells share the area evenly and start at index 1. With _Range 10, lo 0
  // and hi 80, x = 25 gives floor(8 * 25 / 80) + 1 = 3.
  const double t = std::floor((_Range - 2) * (x - lo) / (hi - lo)) + 1.0;
  // An area of infinite width gives NaN; rounding may reach the edge cell.
  if (!(t >= 0.0)) return 0;
  return t >= last ? last : static_cast<int>(t);
}

void QORMathBox2DQuery::Localize(const QORMathPoint2D& p, int& i, int& j) const {
  i = CellIndex(p.GetX(), _AreaLow.GetX(), _AreaHigh.GetX());
  j = CellIndex(p.GetY(), _AreaLow.GetY(), _AreaHigh.GetY());
}

void QORMathBox2DQuery::SetRange(int R) {
  if (R == _Range && _Grid) return;
  // Purge walks the old grid by _Range, so it has to run before the new value is stored.
  Purge();
  _Range = R;
  _Grid = new QORMathSetOfLongs**[R]();
  for (int k = 0; k < _Count; ++k) {
    QORMathPoint2D low, high;
    _Boxes[k].GetLow(low);
    _Boxes[k].GetHigh(high);
    int i0, j0, i1, j1;
    Localize(low, i0, j0);
    Localize(high, i1, j1);
    for (int i = i0; i <= i1; ++i) {
      QORMathSetOfLongs**& column = _Grid[i];
      if (!column) column = new QORMathSetOfLongs*[R]();
      for (int j = j0; j <= j1; ++j) {
        QORMathSetOfLongs*& cell = column[j];
        if (!cell) {
          cell = new QORMathSetOfLongs;
          cell->Set(1);
        }
        // A box is listed in every cell it covers, so a query can meet the same index several
        // times.
        cell->AddElement(k);
      }
    }
  }
}

int QORMathBox2DQuery::NbBoxIntersected(const QORMathBox2D& q) { return InternalQuery(q, 0, nullptr, 0.0); }

int QORMathBox2DQuery::BoxesIntersected(const QORMathBox2D& q, int capacity, int* found, double tol) {
  return InternalQuery(q, capacity, found, tol);
}

int QORMathBox2DQuery::InternalQuery(const QORMathBox2D& q, int capacity, int* found, double tol) {
  if (!_Grid || _Count < 1) return 0;
  QORMathPoint2D low, high;
  q.GetLow(low);
  q.GetHigh(high);
  // Boxes that meet q only within tol may sit in the cells next to q's.
  if (tol > 0.0) {
    low.SetCoord(low.GetX() - tol, low.GetY() - tol);
    high.SetCoord(high.GetX() + tol, high.GetY() + tol);
  }
  int i0, j0, i1, j1;
  Localize(low, i0, j0);
  Localize(high, i1, j1);
  if (!found) capacity = 0;

  QORMathSetOfLongs visited;
  visited.Set(1);
  int n = 0;
  for (int i = i0; i <= i1; ++i) {
    QORMathSetOfLongs** column = _Grid[i];
    if (!column) continue;
    for (int j = j0; j <= j1; ++j) {
      const QORMathSetOfLongs* cell = column[j];
      if (!cell) continue;
      const int size = cell->GetNumberOfElements();
      for (int e = 0; e < size; ++e) {
        int k = -1;
        cell->GetElement(e, k);
        // A nonzero mark means that the box was already tested in another cell, whether it met q
        // (1) or not (2).
        if (k < 0 || k >= _Count || _Marks[k] != 0) continue;
        visited.AddElement(k);
        QORMathBox2D meet;
        meet.SetToIntersection(_Boxes[k], q, tol);
        if (meet.IsEmpty()) {
          _Marks[k] = 2;
        } else {
          _Marks[k] = 1;
          // Counting goes on past capacity, so the result can exceed the number of indices stored.
          if (n < capacity) found[n] = k;
          ++n;
        }
      }
    }
  }
  const int seen = visited.GetNumberOfElements();
  for (int e = 0; e < seen; ++e) {
    int k = 0;
    // Only the marks this query touched are cleared, which spares a pass over all _Count entries.
    if (visited.GetElement(e, k) == S_OK) _Marks[k] = 0;
  }
  return n;
}
