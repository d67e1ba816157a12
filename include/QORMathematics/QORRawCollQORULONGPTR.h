// Growable arrays of unsigned values with positions from 1: 64-bit values
// (QORRawCollQORULONGPTR) and 32-bit values (QORRawCollQORULONG32). Appending
// one value doubles the storage; appending a collection or assigning grows
// it to the exact size. A position out of range stops the process.
#ifndef QORMathematics_QORRawCollQORULONGPTR_h
#define QORMathematics_QORRawCollQORULONGPTR_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"

// Where the fatal stops of one element width are reported.
struct QORRawCollULONGPTRSource {
  static const char* File() { return R"(Mathematics\QORZULKernel.m\src\QORZULListOfQORULONGPTR)"; }
  static constexpr int kLine = 43;
};
struct QORRawCollULONG32Source {
  static const char* File() { return R"(Mathematics\QORZULKernel.m\src\QORListOfULONG32)"; }
  static constexpr int kLine = 17;
};

template <class V, class Src>
class QORRawCollUnsigned {
 public:
  explicit QORRawCollUnsigned(int capacity = 0);
  QORRawCollUnsigned(const V* array, int count);
  QORRawCollUnsigned(const QORRawCollUnsigned& o);
  QORRawCollUnsigned& operator=(const QORRawCollUnsigned& o);
  virtual ~QORRawCollUnsigned();

  int operator==(const QORRawCollUnsigned& o) const;
  int operator!=(const QORRawCollUnsigned& o) const { return !(*this == o); }
  V& operator[](int pos) {
    if (pos <= 0 || pos > _Size) Fatal("iPos > 0 && iPos <= _Size");
    return _Storage[pos - 1];
  }
  V operator[](int pos) const {
    if (pos <= 0 || pos > _Size) Fatal("iPos > 0 && iPos <= _Size");
    return _Storage[pos - 1];
  }

  void Append(V value);
  void Append(const QORRawCollUnsigned& o);
  void InsertAt(int pos, V value);
  // First position at or after start holding the value, 0 when none.
  int Locate(V value, int start = 1) const;
  int NbOccur(V value) const;
  int RemoveValue(V value);
  void RemovePosition(int pos);
  int Remove(const QORRawCollUnsigned& o);
  int RemoveNulls();
  int RemoveDuplicates(QORRawCollUnsigned* removed = nullptr);
  void RemoveAll(QORCollec::MemoryHandling how = QORCollec::ReleaseAllocation);
  // Positions that become used keep what the storage held (0 in new storage).
  void Size(int n);
  void Size(int n, V fill);
  int Size() const { return _Size; }
  int Capacity() const { return _Capacity; }
  void Swap(int pos1, int pos2);
  void QuickSort();
  void FillArray(V* array, int max) const;
  static int Compare(const QORRawCollUnsigned& a, const QORRawCollUnsigned& b);
  static void Intersection(const QORRawCollUnsigned& a, const QORRawCollUnsigned& b, QORRawCollUnsigned& out);

 protected:
  [[noreturn]] static void Fatal(const char* expression);
  void Reserve(int capacity);  // exactly that capacity, values kept

  int32_t _Size;
  int32_t _Capacity;
  V* _Storage;
};

extern template class QOR_API QORRawCollUnsigned<uint64_t, QORRawCollULONGPTRSource>;
extern template class QOR_API QORRawCollUnsigned<uint32_t, QORRawCollULONG32Source>;

class QOR_API QORRawCollQORULONGPTR : public QORRawCollUnsigned<uint64_t, QORRawCollULONGPTRSource> {
 public:
  using QORRawCollUnsigned::QORRawCollUnsigned;
};

class QOR_API QORRawCollQORULONG32 : public QORRawCollUnsigned<uint32_t, QORRawCollULONG32Source> {
 public:
  using QORRawCollUnsigned::QORRawCollUnsigned;

 protected:
  // A new heap array of count values (released with delete[]).
  static void GetStorage(int count, uint32_t*& storage);
};

#endif
