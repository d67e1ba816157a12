// Box-overlap queries over a fixed set of axis-aligned boxes in one to three
// dimensions, one interval tree per axis. Fill with AddBox, then BuildTree,
// then query: result[i] gets bit 1 << k for every axis k on which box i
// overlaps the query, so a full overlap reads 2^nAxes - 1. All storage is one
// block taken at construction; copies duplicate it.
//
// A tree with nAxes outside 1..3 or a negative capacity holds nothing; boxes
// beyond the capacity are ignored; a query before BuildTree (or after boxes
// were added since) marks nothing. Queries on one built tree may run from
// several threads at once.
#ifndef QORMathematics_QORMathTreeDim_h
#define QORMathematics_QORMathTreeDim_h

#include "QORMathematics/QORBase.h"

class QORMathIntervalTree;

class QOR_API QORMathTreeDim {
 public:
  QORMathTreeDim(int nAxes, int capacity);
  QORMathTreeDim(const QORMathTreeDim& other);
  QORMathTreeDim& operator=(const QORMathTreeDim& other);
  ~QORMathTreeDim();

  // box: nAxes pairs (min, max), axis by axis.
  void AddBox(double* box);
  void BuildTree(double tol);
  // result: one int per stored box. The query is widened by the build
  // tolerance. limit, when not null, bounds the box numbers counted at the
  // node where the descent splits.
  void BoolBox(double* box, int* result, int* limit);
  // matrix: n x n ints; a box overlaps itself.
  void BoolTree(int* matrix);
  void GetBox(double* box, int i) const;

  int GetNumberOfAxes() const { return _NAxes; }
  int GetNumberOfBoxes() const;

 private:
  void Take(int nAxes, int capacity);
  void Give();

  int32_t _NAxes = 0;
  QORMathIntervalTree* _Trees[3] = {nullptr, nullptr, nullptr};
  void* _Block = nullptr;
  int32_t _Capacity = 0;
};

#endif
