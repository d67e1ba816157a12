// Rectangular grids of 3-double items stored row by row in one extendable
// set: item (i, j) is item number i * columns + j. Resizing keeps the
// coefficients in place (they are read again with the new row stride).
// Every position is checked; a grid belongs to one thread at a time.
#ifndef QORMathematics_QORMathGrid_h
#define QORMathematics_QORMathGrid_h

#include "QORMathematics/QORMathExtendableSet.h"
#include "QORMathematics/QORMathPoint.h"

class QORMathSetOfPoints;

class QOR_API QORMathGrid : public QORMathExtendableSet {
 public:
  int GetNumberOfRows() const { return _Rows; }
  int GetNumberOfRow() const { return _Rows; }
  int GetNumberOfColumns() const { return _Columns; }
  int GetNumberOfColumn() const { return _Columns; }

  // Raises QORMathInputError 0x20006 on failure.
  virtual void SetNumberOfElements(int rows, int columns);
  // E_FAIL with the grid unchanged on failure.
  virtual HRESULT SetNumberOfGridElements(int rows, int columns);
  virtual void Dump(int level = 0, std::ostream* os = nullptr) const;

  void ResizeGrid(int rows, int columns);
  HRESULT ResizeTheGrid(int rows, int columns);
  HRESULT ConvertFrom3DSet(const QORMathSetOf3DObjects& set, int rows, int columns);
  // other's item (0, 0) goes to (row, column); E_FAIL when it does not fit.
  HRESULT CopyGrid(const QORMathGrid& other, int row, int column);
  void CopyIntoGrid(const QORMathGrid& other, int row, int column);
  void ReverseRowsOfGrid();
  void ReverseColumnsOfGrid();
  void TransposeGrid();

 protected:
  QORMathGrid();
  QORMathGrid(int rows, int columns);
  QORMathGrid(const QORMathGrid& other);
  // Rows firstRow..endRow-1 and columns firstColumn..endColumn-1 of other;
  // bounds outside other raise 0x20006.
  QORMathGrid(const QORMathGrid& other, int firstRow, int endRow, int firstColumn, int endColumn);
  QORMathGrid(const QORMathSetOf3DObjects& set, int rows, int columns);
  QORMathGrid& operator=(const QORMathGrid& other);

  // E_FAIL also when the bounds do not lie inside other.
  HRESULT ExtractSubGrid(const QORMathGrid& other, int firstRow, int endRow, int firstColumn, int endColumn);
  void CopySubGrid(const QORMathGrid& other, int firstRow, int firstColumn);
  bool Inside(int i, int j) const { return i >= 0 && i < _Rows && j >= 0 && j < _Columns; }
  int64_t Items() const { return int64_t{_Rows} * _Columns; }

  int _Rows;
  int _Columns;
  int _Stride;
};

class QOR_API QORMathGridOfPoints : public QORMathGrid {
 public:
  QORMathGridOfPoints();
  QORMathGridOfPoints(const QORMathGridOfPoints& other);
  QORMathGridOfPoints(int rows, int columns);
  QORMathGridOfPoints(int rows, int columns, const QORMathPoint* points);
  QORMathGridOfPoints(const QORMathSetOfPoints& set, int rows, int columns);
  QORMathGridOfPoints(const QORMathGridOfPoints& other, int firstRow, int endRow, int firstColumn, int endColumn);
  QORMathGridOfPoints& operator=(const QORMathGridOfPoints& other);

  virtual void ApplyTransformation(const QORMathTransformation& t);

  // E_FAIL for a null points, after the sizing.
  HRESULT Set(int rows, int columns, const QORMathPoint* points);
  HRESULT Set(const QORMathSetOfPoints& set, int rows, int columns);
  HRESULT Set(const QORMathGridOfPoints& other, int firstRow, int endRow, int firstColumn, int endColumn);

  int GetNumberOfPoints() const { return static_cast<int>(Items()); }
  const QORMathPoint* GetPoints() const { return reinterpret_cast<const QORMathPoint*>(_Coef); }
  QORMathPoint* GetPoints() { return reinterpret_cast<QORMathPoint*>(_Coef); }

  // Outside the grid raise QORMathInputError 0x20007.
  QORMathPoint GetPoint(int i, int j) const;
  void GetPoint(int i, int j, QORMathPoint& p) const;
  QORMathPoint GetPoint(int k) const;
  void SetPoint(const QORMathPoint& p, int i, int j);
  void SetPoint(const QORMathPoint& p, int k);
  void SetPoint(double x, double y, double z, int k);
  void SetPoint(double x, double y, double z, int i, int j);
  HRESULT GetOnePoint(int i, int j, QORMathPoint& p) const;
  HRESULT SetOnePoint(const QORMathPoint& p, int i, int j);

  // Nearest grid point; an empty grid gives 0.0 with the outputs untouched.
  double SquareDistanceTo(const QORMathPoint& p, int& row, int& column) const;
  double DistanceTo(const QORMathPoint& p, int& row, int& column) const;
  // Nearest pairs; a null or empty partner (or an empty grid) gives 1e12
  // times the squared debug scale with the outputs untouched.
  double SquareDistanceTo(const QORMathGridOfPoints* other, int& row, int& column, int& otherRow,
                          int& otherColumn) const;
  double DistanceTo(const QORMathGridOfPoints* other, int& row, int& column, int& otherRow, int& otherColumn) const;
  double SquareDistanceTo(const QORMathSetOfPoints* set, int& row, int& column, int& index) const;
  double DistanceTo(const QORMathSetOfPoints* set, int& row, int& column, int& index) const;
};

class QOR_API QORMathGridOfVectors : public QORMathGrid {
 public:
  QORMathGridOfVectors();
  QORMathGridOfVectors(const QORMathGridOfVectors& other);
  QORMathGridOfVectors(int rows, int columns);
  QORMathGridOfVectors(int rows, int columns, const QORMathVector* vectors);
  QORMathGridOfVectors& operator=(const QORMathGridOfVectors& other);

  // v becomes M v: the translation does not apply to vectors.
  virtual void ApplyTransformation(const QORMathTransformation& t);

  HRESULT Set(int rows, int columns, const QORMathVector* vectors);
  int GetNumberOfVectors() const { return static_cast<int>(Items()); }
  const QORMathVector* GetVectors() const { return reinterpret_cast<const QORMathVector*>(_Coef); }
  QORMathVector* GetVectors() { return reinterpret_cast<QORMathVector*>(_Coef); }

  QORMathVector GetVector(int k) const;
  QORMathVector GetVector(int i, int j) const;
  void GetVector(int i, int j, QORMathVector& v) const;
  void SetVector(const QORMathVector& v, int k);
  void SetVector(const QORMathVector& v, int i, int j);
  void SetVector(double x, double y, double z, int k);
  void SetVector(double x, double y, double z, int i, int j);
  HRESULT GetOneVector(int i, int j, QORMathVector& v) const;
  HRESULT SetOneVector(const QORMathVector& v, int i, int j);
  void SetNumberOfVectors(int rows, int columns);
  HRESULT SetVectorNumber(int rows, int columns);
};

#endif
