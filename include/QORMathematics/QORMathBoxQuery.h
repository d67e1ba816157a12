// Which boxes of one array meet a given box, asked many times: the boxes are
// sorted once into a uniform grid of R cells per axis and each query tests
// only the boxes registered in the cells it covers.
//
// The array is the caller's: it is neither copied nor owned and must outlive
// the query. The grid reflects the boxes as they were at Set; the hit test
// reads them as they are at query time. A query object is not reentrant
// (each query writes its marks): use one object per thread.
#ifndef QORMathematics_QORMathBoxQuery_h
#define QORMathematics_QORMathBoxQuery_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORMathPoint.h"

class QOR_API QORMathBoxQuery {
 public:
  // No boxes, no grid: every query finds nothing until Set.
  QORMathBoxQuery();
  // Raises QORMathInternalError 0x20001 ("Ctor") when Set fails.
  QORMathBoxQuery(QORMathBox* const boxes, int count);
  // The copy has a grid and marks of its own over the same array.
  QORMathBoxQuery(const QORMathBoxQuery& other);
  QORMathBoxQuery& operator=(const QORMathBoxQuery& other);
  ~QORMathBoxQuery();

  // Builds the grid. E_FAIL, with no grid left, when a box is empty or has a
  // coordinate that is not finite.
  HRESULT Set(QORMathBox* const boxes, int count);

  // The number of boxes met (touching counts), each once; the first
  // `capacity` indices are written in scan order. An empty query box raises
  // 0x20001 (the int forms) or gives E_FAIL with count 0.
  int BoxesIntersected(const QORMathBox& box, int capacity, int* const indices);
  HRESULT BoxesIntersected(const QORMathBox& box, int capacity, int* const indices, int& count);
  int NbBoxIntersected(const QORMathBox& box);
  HRESULT NbBoxIntersected(const QORMathBox& box, int& count);

 protected:
  int GetRange() const { return _Range; }
  // Rebuilds the grid with R cells per axis; raises 0x20001 on failure
  // (R < 1, or a box that became empty).
  void SetRange(int R);
  HRESULT InitializeRange(int R);
  int InternalQuery(const QORMathBox& box, int capacity, int* indices);
  HRESULT InternalQuery(const QORMathBox& box, int capacity, int* indices, int& count);
  // The cell of each coordinate, within 0..R-1 (a NaN coordinate is cell 0).
  void Localize(const QORMathPoint& p, int& i, int& j, int& k) const;
  void Purge();

 private:
  // Cells [first, last] per axis covered by a box's corners.
  void Cover(const QORMathPoint& low, const QORMathPoint& high, int first[3], int last[3]) const;

  QORMathBox* _Boxes = nullptr;
  QORMathPoint _GridLow;
  QORMathPoint _GridHigh;
  // A set of box indices (a QORMathSetOfLongs) of one cell.
  struct CellSet;
  // x-level array of R pointers to y-level arrays of R pointers to z-level
  // arrays of R set pointers; absent levels are null.
  CellSet**** _Cells = nullptr;
  int _Count = 0;
  int _Range = 0;
  int* _Marks = nullptr;
};

#endif
