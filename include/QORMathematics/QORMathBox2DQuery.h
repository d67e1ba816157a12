// The grid query over an array of 2D boxes.
#ifndef QORMathematics_QORMathBox2DQuery_h
#define QORMathematics_QORMathBox2DQuery_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathBox2D.h"
#include "QORMathematics/QORMathPoint2D.h"

class QORMathSetOfLongs;

// A uniform grid over an array of boxes, built once: each cell lists the
// boxes that touch it. The array is not copied and must outlive the query
// unchanged. One query object serves one query at a time (it marks the boxes
// it has tested while it runs).
class QOR_API QORMathBox2DQuery {
 public:
  QORMathBox2DQuery(QORMathBox2D* boxes, int count);
  ~QORMathBox2DQuery();
  // The grid and marks are owned: not copied.
  QORMathBox2DQuery(const QORMathBox2DQuery&) = delete;
  QORMathBox2DQuery& operator=(const QORMathBox2DQuery&) = delete;

  // The number of boxes meeting q.
  int NbBoxIntersected(const QORMathBox2D& q);
  // The number of boxes meeting q within tol; the 0-based numbers of the
  // first `capacity` of them, in the order met, go to found.
  int BoxesIntersected(const QORMathBox2D& q, int capacity, int* found, double tol);

 protected:
  int InternalQuery(const QORMathBox2D& q, int capacity, int* found, double tol);
  // Rebuilds the grid with R cells per axis (nothing when R is the range).
  void SetRange(int R);
  int GetRange() const { return _Range; }
  void Localize(const QORMathPoint2D& p, int& i, int& j) const;
  // Frees the cell sets and the grid.
  void Purge();

 private:
  int CellIndex(double x, double lo, double hi) const;

  QORMathBox2D* _Boxes;
  QORMathPoint2D _AreaLow, _AreaHigh;
  QORMathSetOfLongs*** _Grid = nullptr;
  int _Count;
  int _Range = 0;
  int* _Marks = nullptr;
};

#endif
