// The growable arrays of plain values behind QORMathSetOfLongs and
// QORMathSetOfQORULONGPTRs: count, capacity, 1-based cursor, storage, no
// virtual table. Positions are 0-based; the cursor's 0 means "before the first".
// Only the two instantiations built in the library exist.
#ifndef QORMathematics_QORMathValueSet_h
#define QORMathematics_QORMathValueSet_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

using QORULONGPTR = uint64_t;

template <class T>
class QOR_API QORMathValueSet {
 public:
  using Element = T;

  QORMathValueSet() = default;
  explicit QORMathValueSet(int n);
  QORMathValueSet(int n, const T* values);
  QORMathValueSet(const QORMathValueSet& other);
  QORMathValueSet& operator=(const QORMathValueSet& other);
  ~QORMathValueSet();

  int GetNumberOfElements() const { return _Count; }
  int GetMaxNumberOfElements() const { return _Capacity; }

  // Raises QORMathInputError 0x20007 outside 0..count-1.
  T GetElement(int i) const;
  HRESULT GetElement(int i, T& out) const;
  void SetElement(T v, int i);
  HRESULT SetOneElement(T v, int i);
  int Find(T v, int* index) const;
  // A copy for the caller (delete[]), null when empty.
  T* GetElements() const;

  void AddElement(T v);
  void AddSet(const QORMathValueSet& other);
  void AddSet(const QORMathValueSet& other, unsigned char skipFirst);
  HRESULT InsertNewElement(T v, int i);
  // Raises QORMathInputError 0x20009 where InsertNewElement gives E_FAIL.
  void InsertElement(T v, int i);
  // Positions outside 0..count-1 leave the set unchanged.
  void SwapElements(int i, int j);
  void Sort();
  void AutoInvert();
  void Reset() { _Count = 0, _Cursor = 0; }

  // Cursor iteration. The cursor operations fail (E_FAIL or 0x20008) unless
  // the last Next returned 1.
  void Beginning() { _Cursor = 0; }
  int Next();
  HRESULT GetCurrentElement(T& out) const;
  HRESULT SetCurrentElement(T v);
  T GetElement() const;
  void SetElement(T v);

 protected:
  // Gives back the storage and takes n fresh slots (n >= 1).
  void Reserve(int n);

  int32_t _Count = 0;
  int32_t _Capacity = 0;
  int32_t _Cursor = 0;
  T* _Storage = nullptr;

 private:
  bool HasCurrent() const { return _Cursor >= 1 && _Cursor <= _Count; }
  void GrowTo(int64_t capacity);
};

extern template class QORMathValueSet<int32_t>;
extern template class QORMathValueSet<QORULONGPTR>;

#endif
