// Growable arrays of doubles with a virtual interface: QORMathExtendableSet
// (the coefficients, a used count and a capacity) and QORMathSetOf3DObjects
// (the same read as items of three doubles). Storage comes from the raw
// allocator with provider 'x' and is not cleared: new items are undefined
// until written. A set belongs to one thread at a time.
#ifndef QORMathematics_QORMathExtendableSet_h
#define QORMathematics_QORMathExtendableSet_h

#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULVirtual.h"

class QORMathTransformation;

class QOR_API QORMathExtendableSet : public QORZULVirtual {
 public:
  QORMathExtendableSet();
  // Raises QORMathInputError 0x20006 for n < 0 or storage not obtained.
  explicit QORMathExtendableSet(int n);
  QORMathExtendableSet(const QORMathExtendableSet& other);
  QORMathExtendableSet& operator=(const QORMathExtendableSet& other);
  ~QORMathExtendableSet() override;

  uint64_t GetDynamicMemoryBytes() const override;
  uint64_t GetStaticMemoryBytes() const override;
  // Shrinks (or grows) the storage to exactly the used count.
  virtual void Compress();

  const double* GetAllCoef() const { return _Coef; }
  // Empties the set, then takes n fresh doubles (E_FAIL for n < 0).
  HRESULT Initialize(int n);

  int GetNumberOfCoef() const { return _Count; }
  int GetCapacity() const { return _Capacity; }

 protected:
  // m < 0 or storage not obtained: E_FAIL, nothing changes. Never shrinks
  // the capacity.
  HRESULT SetExtendableSetSize(int m);
  // The same in 64 bits: a size beyond INT32_MAX is refused, never wrapped.
  HRESULT SetExtendableSetSize64(int64_t m);
  void SetSize(int m);
  void CopyDatas(const QORMathExtendableSet& other);
  void ApplyTransfoToPoints(const QORMathTransformation& t, int n);
  void ApplyTransfoToVectors(const QORMathTransformation& t, int n);

  int _Count;
  double* _Coef;
  int _Capacity;
};

class QOR_API QORMathSetOf3DObjects : public QORMathExtendableSet {
 public:
  ~QORMathSetOf3DObjects() override;

  int GetNumberOfElements() const { return _NbItems; }
  // Raises QORMathInputError 0x20006 on failure.
  virtual void SetNumberOfElements(int n);
  // E_FAIL with the item count unchanged on failure.
  virtual HRESULT SetNumberOf3DElements(int n);
  // " Number of objects : n", then one line per item when level > 0; to
  // standard output when os is null.
  virtual void Dump(int level = 0, std::ostream* os = nullptr) const;

 protected:
  QORMathSetOf3DObjects();
  explicit QORMathSetOf3DObjects(int n);
  QORMathSetOf3DObjects(const QORMathSetOf3DObjects& other);
  QORMathSetOf3DObjects& operator=(const QORMathSetOf3DObjects& other);

  // Raises the kernel's index error unless 0 <= i < item count.
  void CheckItem(int i) const;

  int _NbItems;
};

#endif
