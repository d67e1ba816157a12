// A sorted array with a regular grid over its keys: each key has an origin, a
// cell step and, per pack sort, a cell count, so that every record falls in
// one packed cell (key 0 most significant). The pack sorts order float
// records by packed cell and fill the caller's cell table with the first
// position of every cell; the apply operations carry an order over to
// companion arrays. Values beyond the grid fall in the first or last cell of
// their key. An object must not be shared by threads during a pack sort.
#ifndef QORMathematics_QORMathPackedArray_h
#define QORMathematics_QORMathPackedArray_h

#include "QORMathematics/QORMathSortedArray.h"

class QOR_API QORMathPackedArray : public QORMathSortedArray {
 public:
  QORMathPackedArray();
  // Origins and steps are keyCount doubles when mode bit 0 is set, floats
  // otherwise; the pack operations read floats.
  QORMathPackedArray(int mode, int stride, int keyCount, int* keyOffsets, int indexSlot, void* origins, void* steps);
  QORMathPackedArray(const QORMathPackedArray& other);
  QORMathPackedArray& operator=(const QORMathPackedArray& other);
  ~QORMathPackedArray();

  // cells: keyCount cell counts (each >= 1, product within 32 bits, else the
  // sort does nothing); table: at least the product of the counts.
  void QORMathFloatDirPackSort(float* records, int n, int* cells, int* table);
  void QORMathFloatExtPackSort(float* records, int n, int* index, int* cells, int* table);
  // The packed cell of one record on the grid of the last pack sort.
  int QORMathFloatDirPackSearch(float* record);

  // Gather in place: position p receives what position permutation[p] held.
  // The permutation is unchanged on return; an entry outside [0, n) or a
  // repeated entry ends its cycle instead of running on.
  void QORMathBitExtIndApply(unsigned int* bits, int n, int* permutation);
  void QORMathFloatExtIndApply(float* records, int n, int* permutation, float* recordBuffer);

  int GetTotalCellCount() const { return _Total; }
  const int* GetRadices() const { return _Radices; }

 private:
  void Configure(const void* origins, const void* steps);
  void Release();
  float OriginF(int k) const { return static_cast<const float*>(_Origins)[k]; }
  float StepF(int k) const { return static_cast<const float*>(_Steps)[k]; }
  bool PrepareGrid(int* cells, int* table);
  int CellOf(int k, float v) const;
  template <class Access>
  void PackLevel(Access& access, float* records, int first, int end, int key, int prefix);

  void* _Origins = nullptr;
  void* _Steps = nullptr;
  double _InlineOrigins[8] = {};
  double _InlineSteps[8] = {};
  int32_t _InlineRadices[8] = {};
  int32_t* _Cells = nullptr;
  int32_t* _Table = nullptr;
  int32_t* _Radices = nullptr;
  int32_t _Total = 0;
};

// Rounds |*value| up to the preferred-number series of the mode (0: floor,
// 1: 1-2-5, 2: decades, 3: the R10-like 1-1.25-1.6-2-2.5-3.2-4-5-6.25-8) at
// its decade. The rounded magnitude is the result divided by *scale. A
// non-finite value comes back as its magnitude with scale 1; a mode outside
// 0..3 behaves as 0.
QOR_API float QORMathRoundingFloat(float* value, float* scale, int* mode);

#endif
