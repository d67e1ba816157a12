// Several work arrays of one element type from a single heap block: declare
// each array by its pointer variable and element count, then Allocate hands
// every declared pointer its slice, back to back in declaration order.
// A group and the pointer variables it writes belong to one thread.
#ifndef QORMathematics_QORMultipleArrays_h
#define QORMathematics_QORMultipleArrays_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"

class QOR_API QORMultipleArrays {
 public:
  virtual void Allocate() = 0;
  // Gives the block back (derived classes), nulls every declared pointer
  // when clearPointers is non-zero, and forgets the declarations.
  virtual void Free(int clearPointers);

  // Sum of the accepted declared counts.
  int64_t GetTotal() const { return _Total; }

 protected:
  explicit QORMultipleArrays(int clearPointers = 0);
  QORMultipleArrays(const QORMultipleArrays& other);
  QORMultipleArrays& operator=(const QORMultipleArrays& other);
  virtual ~QORMultipleArrays();

  // A negative count is refused: the declaration is ignored (p stays as the
  // typed Declare left it, null). Returns 1 when accepted.
  int Declare(void*& p, int n);
  int DeclareAddress(void* address, int n);
  // Offsets, in elements, of each accepted declaration; the derived Allocate
  // writes block + offset through the stored address.
  int GetDeclarationCount() const { return _Pointers.Size(); }
  void* GetDeclaredAddress(int i) const { return _Pointers[i]; }  // 1-based
  int GetDeclaredCount(int i) const { return _Counts[i]; }         // 1-based

  int64_t _Total;
  int _ClearPointersOnFree;

 private:
  QORRawCollPV _Pointers;
  QORRawCollint _Counts;
};

class QOR_API QORMultipleDoubleArrays : public QORMultipleArrays {
 public:
  explicit QORMultipleDoubleArrays(int clearPointers = 0);
  QORMultipleDoubleArrays(const QORMultipleDoubleArrays& other);
  QORMultipleDoubleArrays& operator=(const QORMultipleDoubleArrays& other);
  ~QORMultipleDoubleArrays() override;

  // Sets p to null and returns null; p receives its slice at Allocate.
  double* Declare(double*& p, int n);
  // A second Allocate gives the earlier block back first. Exhausted memory
  // raises std::bad_alloc.
  void Allocate() override;
  void Free(int clearPointers) override;

 private:
  double* _Block;
};

class QOR_API QORMultipleLongArrays : public QORMultipleArrays {
 public:
  explicit QORMultipleLongArrays(int clearPointers = 0);
  QORMultipleLongArrays(const QORMultipleLongArrays& other);
  QORMultipleLongArrays& operator=(const QORMultipleLongArrays& other);
  ~QORMultipleLongArrays() override;

  int* Declare(int*& p, int n);
  void Allocate() override;
  void Free(int clearPointers) override;

 private:
  int* _Block;
};

#endif
