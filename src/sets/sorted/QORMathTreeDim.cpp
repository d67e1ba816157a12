/*
 * Finds which stored boxes of one to three axes overlap a query box, or one another, with an
 * interval tree for each axis. Boxes are added first; building then sorts their end points, groups
 * close ones into cells and hangs each interval on a node. Adding another box makes a new build
 * necessary before queries find anything. A query adds the axis's bit to the result of each box it
 * meets, so the sum tells on which axes they overlap. The trees and their arrays share one block
 * owned by QORMathTreeDim.
 */
#include "QORMathematics/QORMathTreeDim.h"

#include <cstring>
#include <new>

#include "QORMathematics/QORMathSortedArray.h"
#include "QORMathematics/QORZULemory.h"
#include "sets/sorted/QORMathIntervalTree.h"

namespace {

constexpr char kProvider = 'x';

// Rounds up to a multiple of 8: 12 becomes 16, and 16 stays 16.
constexpr size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

// Offsets of the arrays after the tree object, for a given capacity.
struct Layout {
  size_t boxes, ends, cellOfPos, cells, nodes, byMin, byMax, scratch, total;
  explicit Layout(int capacity) {
    using T = QORMathIntervalTree;
    const size_t c = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    size_t at = Align8(sizeof(T));
    boxes = at, at += Align8(c * sizeof(T::BoxRec));
    ends = at, at += Align8(2 * c * sizeof(T::EndRec));
    cellOfPos = at, at += Align8(2 * c * sizeof(int32_t));
    cells = at, at += Align8(2 * c * sizeof(T::CellRec));
    // Every range of cells the splitting makes, leaves included: at most 2C - 1.
    nodes = at, at += Align8(4 * c * sizeof(T::NodeRec));
    byMin = at, at += Align8(c * sizeof(int32_t));
    byMax = at, at += Align8(c * sizeof(int32_t));
    // Build stack, then one fill cursor per node for each index list.
    scratch = at, at += Align8(8 * c * sizeof(int32_t));
    total = at;
  }
};

}  // namespace

size_t QORMathIntervalTree::BlockBytes(int capacity) { return Layout(capacity).total; }

// The offsets follow from _Capacity, which must be set before this runs; where is the address of
// the tree object itself.
void QORMathIntervalTree::Place(unsigned char* where) {
  const Layout l(_Capacity);
  _Boxes = reinterpret_cast<BoxRec*>(where + l.boxes);
  _Ends = reinterpret_cast<EndRec*>(where + l.ends);
  _CellOfPos = reinterpret_cast<int32_t*>(where + l.cellOfPos);
  _Cells = reinterpret_cast<CellRec*>(where + l.cells);
  _Nodes = reinterpret_cast<NodeRec*>(where + l.nodes);
  _ByMin = reinterpret_cast<int32_t*>(where + l.byMin);
  _ByMax = reinterpret_cast<int32_t*>(where + l.byMax);
  _Scratch = reinterpret_cast<int32_t*>(where + l.scratch);
}

QORMathIntervalTree::QORMathIntervalTree(unsigned char* where, int capacity, int axisBit)
    : _Capacity(capacity), _AxisBit(axisBit) {
  Place(where);
}

// Copies the scalar state and points the arrays into the new block. Their contents have to be
// copied separately, as QORMathTreeDim's assignment does.
QORMathIntervalTree::QORMathIntervalTree(const QORMathIntervalTree& o, unsigned char* where)
    : _Capacity(o._Capacity),
      _Count(o._Count),
      _LastCell(o._LastCell),
      _NodeCount(o._NodeCount),
      _AxisBit(o._AxisBit),
      _Degenerate(o._Degenerate),
      _Built(o._Built),
      _Tol(o._Tol),
      _Lowest(o._Lowest),
      _Highest(o._Highest) {
  Place(where);
}

bool QORMathIntervalTree::Add(double min, double max) {
  if (_Count >= _Capacity) return false;
  _Boxes[_Count++] = {min, max, -1, -1, -1, 0};
  // The new box is in no node's list yet, so Query returns without marking until the next Build.
  _Built = false;
  return true;
}

// The node whose centre the interval straddles, or the leaf it ends in.
int QORMathIntervalTree::HoldingNode(double min, double max) const {
  // With centre 5, [2, 5] goes left, [5, 8] is held at this node and [6, 8] goes right.
  int node = 0;
  for (;;) {
    const NodeRec& nd = _Nodes[node];
    if (nd.left < 0) return node;
    if (max <= nd.centre)
      node = nd.left;
    else if (min > nd.centre)
      node = nd.right;
    else
      return node;
  }
}

void QORMathIntervalTree::Build(double tol) {
  _Tol = tol;
  _Built = false;
  _NodeCount = 0;
  _LastCell = -1;
  _Degenerate = false;
  const int n = _Count;
  if (n == 0) {
    _Built = true;
    return;
  }
  // End points sorted through their index slots.
  for (int i = 0; i < n; ++i) {
    // Numbers start at 1 so that the sign can tell a low end from a high one even for box 0. The
    // slot starts as the record's own index.
    _Ends[2 * i] = {_Boxes[i].min, 2 * i, -(i + 1)};
    _Ends[2 * i + 1] = {_Boxes[i].max, 2 * i + 1, i + 1};
  }
  int key = 0;
  // An EndRec is handled as two doubles: the value is key 0 and fills ints 0 and 1, which makes
  // slot int 2. The records stay put, so the end point at sorted place p is _Ends[_Ends[p].slot].
  QORMathSortedArray sorter(0, 2, 1, &key, 2);
  sorter.QORMathDoubleSort(reinterpret_cast<double*>(_Ends), 2 * n, 0);

  // Cells: a new one opens when a value exceeds the current cell's first
  // value by more than tol (widths measured from the first value).
  for (int p = 0; p < 2 * n; ++p) {
    const EndRec& e = _Ends[_Ends[p].slot];
    // With tol 0.1, values 1.0 and 1.05 share a cell and 1.2 opens the next. Testing p == 0 first
    // keeps _LastCell from being used as an index while it is -1.
    if (p == 0 || e.value - tol > _Cells[_LastCell].start) _Cells[++_LastCell] = {e.value, p, -1};
    _Cells[_LastCell].lastPos = p;
    _CellOfPos[p] = _LastCell;
    const int box = (e.number < 0 ? -e.number : e.number) - 1;
    (e.number < 0 ? _Boxes[box].lowPos : _Boxes[box].highPos) = p;
  }
  _Lowest = _Ends[_Ends[0].slot].value;
  _Highest = _Ends[_Ends[2 * n - 1].slot].value;
  for (int i = 0; i < n; ++i)
    if (_CellOfPos[_Boxes[i].lowPos] == _CellOfPos[_Boxes[i].highPos]) _Degenerate = true;

  // Nodes: cells split at their middle, with an explicit stack.
  _Nodes[0] = {0, _LastCell, 0.0, -1, -1, -1, 0, 0, 0};
  _NodeCount = 1;
  // The scratch area is the stack here and holds the fill cursors later, once the stack is empty.
  int* stack = _Scratch;
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const int id = stack[--top];
    NodeRec& nd = _Nodes[id];
    if (nd.lo == nd.hi) {
      _Cells[nd.lo].node = id;
      continue;
    }
    const int m = nd.lo + (nd.hi - nd.lo) / 2;
    // The centre is halfway between the upper limit of cell m and the start of the next cell:
    // starts 1.0 and 2.0 with tol 0.2 give 1.6.
    nd.centre = (_Cells[m].start + tol + _Cells[m + 1].start) * 0.5;
    const int l = _NodeCount++, r = _NodeCount++;
    _Nodes[l] = {nd.lo, m, 0.0, id, -1, -1, 0, 0, 0};
    _Nodes[r] = {m + 1, nd.hi, 0.0, id, -1, -1, 0, 0, 0};
    nd.left = l, nd.right = r;
    stack[top++] = r;
    stack[top++] = l;
  }

  // Each box goes to the highest node whose centre it straddles; the index
  // lists are filled in end-point order, so each node's part is ordered by
  // min ascending and by max descending.
  for (int i = 0; i < n; ++i) {
    _Boxes[i].node = HoldingNode(_Boxes[i].min, _Boxes[i].max);
    ++_Nodes[_Boxes[i].node].listCount;
  }
  int at = 0;
  // Turns counts into start offsets: counts 2, 0, 3 give 0, 2, 2.
  for (int id = 0; id < _NodeCount; ++id) _Nodes[id].listBegin = at, at += _Nodes[id].listCount;
  int* fillMin = _Scratch;
  int* fillMax = _Scratch + _NodeCount;
  for (int id = 0; id < _NodeCount; ++id) fillMin[id] = fillMax[id] = _Nodes[id].listBegin;
  for (int p = 0; p < 2 * n; ++p) {
    const EndRec& e = _Ends[_Ends[p].slot];
    if (e.number < 0) {
      const int box = -e.number - 1;
      _ByMin[fillMin[_Boxes[box].node]++] = box;
    }
  }
  for (int p = 2 * n - 1; p >= 0; --p) {
    const EndRec& e = _Ends[_Ends[p].slot];
    if (e.number > 0) {
      const int box = e.number - 1;
      _ByMax[fillMax[_Boxes[box].node]++] = box;
    }
  }
  _Built = true;
}

void QORMathIntervalTree::Query(double a, double b, int* result, int base, const int* limit) const {
  // The negated comparison rejects NaN bounds as well as reversed ones.
  if (!_Built || _Count == 0 || !(a <= b)) return;
  if (a > _Highest || b < _Lowest) return;
  int* out = result + base;
  // All end points within tol of one value: a query reaching it takes all.
  if (_LastCell == 0) {
    if (a <= _Cells[0].start + _Tol && b >= _Cells[0].start)
      for (int j = 0; j < _Count; ++j) out[j] += _AxisBit;
    return;
  }
  // Halving the cells keeps the tree to about 32 levels for int counts, and each level leaves at
  // most one node waiting, so 128 entries suffice.
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  bool split = false;
  while (top > 0) {
    const NodeRec& nd = _Nodes[stack[--top]];
    const int* byMin = _ByMin + nd.listBegin;
    const int* byMax = _ByMax + nd.listBegin;
    const int count = nd.listCount;
    // The limit applies to the node where the descent first takes both sides.
    const bool bounded = limit && !split && (nd.left < 0 || (a <= nd.centre && nd.centre <= b));
    auto mark = [&](int j) {
      // Adding the bit is enough because a box is in one node's list only and so is marked at most
      // once per query.
      if (!bounded || j < *limit) out[j] += _AxisBit;
    };
    if (nd.left < 0) {
      for (int k = 0; k < count; ++k) {
        const BoxRec& bx = _Boxes[byMin[k]];
        if (bx.min > b) break;
        if (bx.max >= a) mark(byMin[k]);
      }
      continue;
    }
    // Boxes held here reach past the centre and thus past b, so only min needs a test and the
    // first miss ends the scan. The right subtree is skipped, since its boxes start above the
    // centre.
    if (b < nd.centre) {
      for (int k = 0; k < count && _Boxes[byMin[k]].min <= b; ++k) mark(byMin[k]);
      stack[top++] = nd.left;
    } else if (a > nd.centre) {
      // The mirror case: held boxes start at or below the centre, so only max matters, and this
      // list has the largest first.
      for (int k = 0; k < count && _Boxes[byMax[k]].max >= a; ++k) mark(byMax[k]);
      stack[top++] = nd.right;
    } else {
      for (int k = 0; k < count; ++k) mark(byMin[k]);
      split = true;
      stack[top++] = nd.right;
      stack[top++] = nd.left;
    }
  }
}

// --- QORMathTreeDim -------------------------------------------------------

void QORMathTreeDim::Take(int nAxes, int capacity) {
  _NAxes = nAxes, _Capacity = capacity;
  const size_t per = QORMathIntervalTree::BlockBytes(capacity);
  // The 8 spare bytes cover the shift to an 8-byte boundary, which is at most 7. BlockBytes is a
  // multiple of 8, so the later trees stay aligned too.
  _Block = QORZULemBook(static_cast<size_t>(nAxes) * per + 8, kProvider);
  unsigned char* at = static_cast<unsigned char*>(_Block);
  at += (8 - (reinterpret_cast<uintptr_t>(at) & 7)) & 7;
  for (int k = 0; k < nAxes; ++k) {
    // The axes get bits 1, 2 and 4.
    _Trees[k] = new (at) QORMathIntervalTree(at, capacity, 1 << k);
    at += per;
  }
}

void QORMathTreeDim::Give() {
  // The trees live in the block and own nothing of their own.
  if (_Block) QORZULemClear(_Block, kProvider);
  // The cleared state lets Give run again, as when the destructor follows an assignment.
  _Block = nullptr;
  _Trees[0] = _Trees[1] = _Trees[2] = nullptr;
  _NAxes = 0;
}

QORMathTreeDim::QORMathTreeDim(int nAxes, int capacity) {
  if (nAxes < 1 || nAxes > 3 || capacity < 0) return;
  Take(nAxes, capacity);
}

QORMathTreeDim::QORMathTreeDim(const QORMathTreeDim& other) { *this = other; }

QORMathTreeDim& QORMathTreeDim::operator=(const QORMathTreeDim& other) {
  if (this == &other) return *this;
  Give();
  if (other._NAxes == 0) return *this;
  Take(other._NAxes, other._Capacity);
  const size_t per = QORMathIntervalTree::BlockBytes(_Capacity);
  for (int k = 0; k < _NAxes; ++k) {
    unsigned char* to = reinterpret_cast<unsigned char*>(_Trees[k]);
    const unsigned char* from = reinterpret_cast<const unsigned char*>(other._Trees[k]);
    // Must equal the offset at which Layout starts its arrays. Their bytes can be copied as they
    // are because nodes, cells and lists refer to one another by index; the object holds pointers
    // and is constructed for its new address.
    const size_t object = (sizeof(QORMathIntervalTree) + 7) & ~size_t{7};
    std::memcpy(to + object, from + object, per - object);
    _Trees[k] = new (to) QORMathIntervalTree(*other._Trees[k], to);
  }
  return *this;
}

QORMathTreeDim::~QORMathTreeDim() { Give(); }

int QORMathTreeDim::GetNumberOfBoxes() const { return _NAxes ? _Trees[0]->Count() : 0; }

void QORMathTreeDim::AddBox(double* box) {
  // A box beyond the capacity is ignored. Testing before the loop keeps the trees in step, so an
  // index means the same box on each axis.
  if (!_NAxes || !box || _Trees[0]->Count() >= _Capacity) return;
  for (int k = 0; k < _NAxes; ++k) _Trees[k]->Add(box[2 * k], box[2 * k + 1]);
}

void QORMathTreeDim::BuildTree(double tol) {
  for (int k = 0; k < _NAxes; ++k) _Trees[k]->Build(tol);
}

// result[j] ends as a sum of axis bits: 5 means overlap on the first and third axes but not the
// second, and 7 means overlap on all three. A null box leaves zeros.
void QORMathTreeDim::BoolBox(double* box, int* result, int* limit) {
  if (!_NAxes || !result) return;
  const int n = _Trees[0]->Count();
  for (int j = 0; j < n; ++j) result[j] = 0;
  if (!box) return;
  for (int k = 0; k < _NAxes; ++k) {
    const double tol = _Trees[k]->Tolerance();
    _Trees[k]->Query(box[2 * k] - tol, box[2 * k + 1] + tol, result, 0, limit);
  }
}

void QORMathTreeDim::BoolTree(int* matrix) {
  if (!_NAxes || !matrix) return;
  const int n = _Trees[0]->Count();
  // Computed in size_t because n * n exceeds the int range from n = 46341 on.
  const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
  std::memset(matrix, 0, cells * sizeof(int));
  for (int k = 0; k < _NAxes; ++k) {
    for (int i = 0; i < n; ++i) {
      double lo, hi;
      // The stored interval is used without the widening that BoolBox applies, and box i also
      // meets itself on the diagonal.
      _Trees[k]->GetInterval(i, lo, hi);
      // Row i starts at i * n; the row pointer keeps the offset in size_t.
      _Trees[k]->Query(lo, hi, matrix + static_cast<size_t>(i) * static_cast<size_t>(n), 0, nullptr);
    }
  }
}

// Returns min and max per axis in the layout AddBox takes; an index out of range leaves box
// unchanged.
void QORMathTreeDim::GetBox(double* box, int i) const {
  if (!_NAxes || !box || i < 0 || i >= _Trees[0]->Count()) return;
  for (int k = 0; k < _NAxes; ++k) _Trees[k]->GetInterval(i, box[2 * k], box[2 * k + 1]);
}
