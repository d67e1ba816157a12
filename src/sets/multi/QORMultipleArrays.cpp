/*
 * Serves several arrays from one memory block. Callers first declare pointer variables with their
 * element counts, then call Allocate, which makes a block of the summed size and points each
 * variable at its own slice; Free drops both the block and the declarations. The base class keeps
 * the addresses, counts and total, while the classes generated by the macro own the typed block.
 * Since addresses of variables are stored, a declared variable must stay in place until the last
 * Allocate or clearing Free that writes to it.
 */
#include "QORMathematics/QORMultipleArrays.h"

#include <cstring>
#include <new>

namespace {

constexpr int kInitialCapacity = 10;

// The declared variables are pointers of the derived element type; writing
// them bytewise keeps the base free of that type.
void StorePointer(void* address, const void* value) {
  // Copies the pointer itself, not what it points to: the source is the address of the parameter.
  std::memcpy(address, &value, sizeof(value));
}

}  // namespace

QORMultipleArrays::QORMultipleArrays(int clearPointers)
    : _Total(0), _ClearPointersOnFree(clearPointers), _Pointers(kInitialCapacity),
      _Counts(kInitialCapacity) {}

// The copy lists the same variables as its source, and the derived copy constructor gives it no
// block. Allocate on the copy therefore repoints those shared variables into the copy's own block.
QORMultipleArrays::QORMultipleArrays(const QORMultipleArrays& other)
    : _Total(other._Total), _ClearPointersOnFree(other._ClearPointersOnFree),
      _Pointers(other._Pointers), _Counts(other._Counts) {}

QORMultipleArrays& QORMultipleArrays::operator=(const QORMultipleArrays& other) {
  if (this != &other) {
    _Total = other._Total;
    _ClearPointersOnFree = other._ClearPointersOnFree;
    _Pointers = other._Pointers;
    _Counts = other._Counts;
  }
  return *this;
}

// With clearing on, this writes null into the declared variables, so they must still exist here.
// The derived destructor has already deleted the block by then.
QORMultipleArrays::~QORMultipleArrays() { QORMultipleArrays::Free(_ClearPointersOnFree); }

// Returns 1 when the declaration is taken and 0 when it is refused. Total, addresses and counts
// must change together, because Allocate pairs the i-th address with the i-th count.
int QORMultipleArrays::DeclareAddress(void* address, int n) {
  // A negative count would make later slices overlap earlier ones.
  if (n < 0) return 0;
  _Total += n;
  _Pointers.Append(address);
  _Counts.Append(n);
  return 1;
}

int QORMultipleArrays::Declare(void*& p, int n) { return DeclareAddress(&p, n); }

void QORMultipleArrays::Free(int clearPointers) {
  // Clearing has to precede RemoveAll, which discards the addresses it needs. The lists are
  // indexed from 1. Without clearing, the variables keep their old values, which no longer point
  // at live storage once the derived Free has deleted the block.
  if (clearPointers) {
    for (int i = 1; i <= _Pointers.Size(); ++i)
      if (_Pointers[i] != nullptr) StorePointer(_Pointers[i], nullptr);
  }
  _Total = 0;
  _Pointers.RemoveAll(QORCollec::ReleaseAllocation);
  _Counts.RemoveAll(QORCollec::ReleaseAllocation);
}

// ---------------------------------------------------------------------------

#define QOR_MULTI_ARRAYS(Class, T)                                                       \
  Class::Class(int clearPointers) : QORMultipleArrays(clearPointers), _Block(nullptr) {} \
  Class::Class(const Class& other) : QORMultipleArrays(other), _Block(nullptr) {}        \
  Class& Class::operator=(const Class& other) {                                          \
    if (this != &other) {                                                                \
      delete[] _Block;                                                                   \
      _Block = nullptr;                                                                  \
      QORMultipleArrays::operator=(other);                                               \
    }                                                                                    \
    return *this;                                                                        \
  }                                                                                      \
  Class::~Class() {                                                                      \
    delete[] _Block;                                                                     \
    _Block = nullptr;                                                                    \
  }                                                                                      \
  T* Class::Declare(T*& p, int n) {                                                      \
    p = nullptr;                                                                         \
    DeclareAddress(&p, n);                                                               \
    return nullptr;                                                                      \
  }                                                                                      \
  void Class::Allocate() {                                                               \
    delete[] _Block;                                                                     \
    _Block = nullptr;                                                                    \
    if (_Total <= 0) return;                                                             \
    _Block = new T[static_cast<size_t>(_Total)];                                         \
    int64_t offset = 0;                                                                  \
    for (int i = 1; i <= GetDeclarationCount(); ++i) {                                   \
      if (void* where = GetDeclaredAddress(i)) *static_cast<T**>(where) = _Block + offset; \
      offset += GetDeclaredCount(i);                                                     \
    }                                                                                    \
  }                                                                                      \
  void Class::Free(int clearPointers) {                                                  \
    delete[] _Block;                                                                     \
    _Block = nullptr;                                                                    \
    QORMultipleArrays::Free(clearPointers);                                              \
  }

// Counts of 3, 0 and 2 give one block of 5 elements with slices at offsets 0, 3 and 3, so an empty
// slice shares its address with the next. Declare returns null and nulls the variable; usable
// pointers exist only after Allocate. The elements start uninitialised, and a further Allocate
// discards the old contents and slices afresh.
QOR_MULTI_ARRAYS(QORMultipleDoubleArrays, double)
QOR_MULTI_ARRAYS(QORMultipleLongArrays, int)
