// One axis of QORMathTreeDim: a centred interval tree over the cells of the
// sorted end points. Lives with its arrays inside the owner's block.
#ifndef QORMathematics_src_sets_sorted_QORMathIntervalTree_h
#define QORMathematics_src_sets_sorted_QORMathIntervalTree_h

#include <cstddef>
#include <cstdint>

class QORMathIntervalTree {
 public:
  struct BoxRec {
    double min, max;
    int32_t lowPos, highPos;  // in the sorted end points
    int32_t node;
    int32_t pad;
  };
  // Sorted through its index slot (int 2 of the record).
  struct EndRec {
    double value;
    int32_t slot;
    int32_t number;  // -(i + 1) for the min of box i, i + 1 for its max
  };
  struct CellRec {
    double start;
    int32_t lastPos;
    int32_t node;
  };
  struct NodeRec {
    int32_t lo, hi;  // cells spanned
    double centre;
    int32_t parent, left, right;  // -1: none; a leaf spans one cell
    int32_t listBegin, listCount;  // part of both index lists
    int32_t pad;
  };

  // Bytes of a tree with its arrays, computed in size_t.
  static size_t BlockBytes(int capacity);

  QORMathIntervalTree(unsigned char* where, int capacity, int axisBit);
  // Same scalars, arrays at the same offsets from `where` (already copied).
  QORMathIntervalTree(const QORMathIntervalTree& other, unsigned char* where);
  virtual ~QORMathIntervalTree() = default;

  bool Add(double min, double max);
  void Build(double tol);
  bool IsBuilt() const { return _Built; }
  int Count() const { return _Count; }
  void GetInterval(int i, double& min, double& max) const { min = _Boxes[i].min, max = _Boxes[i].max; }
  // Adds the axis bit to result[base + j] for every box j overlapping [a, b].
  void Query(double a, double b, int* result, int base, const int* limit) const;
  double Tolerance() const { return _Tol; }

 private:
  void Place(unsigned char* where);
  int HoldingNode(double min, double max) const;

  int32_t _Capacity;
  int32_t _Count = 0;
  int32_t _LastCell = -1;
  int32_t _NodeCount = 0;
  BoxRec* _Boxes = nullptr;
  EndRec* _Ends = nullptr;
  int32_t* _CellOfPos = nullptr;
  CellRec* _Cells = nullptr;
  NodeRec* _Nodes = nullptr;
  int32_t* _ByMin = nullptr;
  int32_t* _ByMax = nullptr;
  int32_t* _Scratch = nullptr;
  int32_t _AxisBit;
  bool _Degenerate = false;
  bool _Built = false;
  double _Tol = 0.0;
  double _Lowest = 0.0, _Highest = 0.0;
};

#endif
