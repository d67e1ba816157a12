// In-place sorts, searches and merges of arrays of fixed-size records (double,
// float or int elements) by one or several keys. The object only describes
// the layout: stride, key offsets in priority order, and the index slot (an
// int offset from the start of the record array, counted in ints: a double
// record is 2 * stride ints) that holds a record number in the index-slot
// forms. Record number r designates the record at (r - base) * stride.
//
// Nothing is checked: the caller guarantees n >= 0, offsets inside a record
// and record numbers in [base, base + n). Single-key sorts, searches and
// merges may run from several threads on one object; the multi-key sorts
// change the current criterion while they run.
#ifndef QORMathematics_QORMathSortedArray_h
#define QORMathematics_QORMathSortedArray_h

#include "QORMathematics/QORBase.h"

class QOR_API QORMathSortedArray {
 public:
  QORMathSortedArray();
  QORMathSortedArray(int mode, int stride, int keyCount, int* keyOffsets, int indexSlot);
  QORMathSortedArray(const QORMathSortedArray& other);
  QORMathSortedArray& operator=(const QORMathSortedArray& other);
  ~QORMathSortedArray();

  void SetCurCrit(int keyOffset) { _CurCrit = keyOffset; }
  void SetIndir(int indexSlot) { _IndexSlot = indexSlot; }

  // Single-key sorts on the current criterion (a quicksort with a fixed pivot
  // rule; equal keys keep the order those steps give them).
  void QORMathDoubleSort(double* records, int n, int base);
  void QORMathDoubleDirSort(double* records, int n, double* recordBuffer);
  void QORMathDoubleExtSort(double* records, int* index, int n, int base);
  void QORMathFloatDirSort(float* records, int n, float* recordBuffer);
  void QORMathFloatExtSort(float* records, int* index, int n, int base);
  void QORMathIntDirSort(int* records, int n, int* recordBuffer);
  void QORMathIntSort(int* records, int n, int base);

  // Lexicographic sorts over every key.
  void QORMathMultIntDirSort(int* records, int n);
  void QORMathMultIntSort(int* records, int n, int base);

  // Last position whose key tuple is <= the key record's (every key but the
  // last compared within the element type's tolerance); -1 when none or n <= 0.
  // hint 0 probes by interpolation, 1 gallops from the start, other values
  // from the end.
  int QORMathDoubleDirSearch(double* records, int n, double* keyRecord, int hint);
  int QORMathDoubleSearch(double* records, int n, double* keyRecord, int base, int hint);
  int QORMathFloatDirSearch(float* records, int n, float* keyRecord, int hint);
  int QORMathFloatExtSearch(float* records, int* index, int n, float* keyRecord, int base, int hint);
  int QORMathIntDirSearch(int* records, int n, int* keyRecord, int hint);
  int QORMathIntSearch(int* records, int n, int* keyRecord, int base, int hint);

  // Merge of the sorted runs [0, firstCount) and [firstCount, firstCount +
  // secondCount) of the index slots; with tieKey >= 0 equal records collapse
  // to the one whose element at tieKey is greater and the kept rows are
  // compacted to the front. workSlot is an int offset inside a record used as
  // scratch. Returns the number of records kept; an empty run gives 0.
  int QORMathDoubleMerge(double* records, int firstCount, int secondCount, int tieKey, int base, int workSlot);
  int QORMathIntMerge(int* records, int firstCount, int secondCount, int tieKey, int base, int workSlot);
  int QORMathIntDirMerge(int* first, int* second, int* out, int firstCount, int secondCount, int tieKey);

  int GetStride() const { return _Stride; }
  int GetKeyCount() const { return _KeyCount; }
  int GetCurCrit() const { return _CurCrit; }
  const int* GetKeyOffsets() const { return _KeyOffsets; }

 protected:
  int32_t _Mode = 0;
  int32_t _Stride = 0;
  int32_t _KeyCount = 0;
  int32_t _CurCrit = 0;
  int32_t _IndexSlot = 0;
  int32_t* _KeyOffsets = nullptr;
  int32_t _InlineKeys[8] = {};

 private:
  void CopyKeys(const QORMathSortedArray& other);
  void ReleaseKeys();
};

#endif
