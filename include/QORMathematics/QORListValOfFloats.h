// Lists of single-precision values, owning a heap copy of each element in a
// 1-based pointer collection. Instantiated for the float points and vectors.
#ifndef QORMathematics_QORListValOfFloats_h
#define QORMathematics_QORListValOfFloats_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORRawColl.h"

template <class T>
class QOR_API QORListValOfFloats {
 public:
  // The second int is not used.
  explicit QORListValOfFloats(int capacity = 0, int = 0) : _Coll(capacity) {}
  QORListValOfFloats(const QORListValOfFloats& other);
  QORListValOfFloats& operator=(const QORListValOfFloats& other);
  ~QORListValOfFloats();

  void Append(const T& v);
  void InsertAt(int position, const T& v);
  void RemovePosition(int position);
  void RemoveAll(QORCollec::MemoryHandling how = QORCollec::ReleaseAllocation);
  int Size() const { return _Coll.Size(); }
  T& operator[](int position) { return *static_cast<T*>(_Coll[position]); }
  const T& operator[](int position) const { return *static_cast<const T*>(_Coll[position]); }

  // Coordinates compared in double, relative to the default tolerance.
  int operator!=(const QORListValOfFloats& other) const;
  int operator==(const QORListValOfFloats& other) const { return !(*this != other); }

 private:
  void FreeCopies();
  QORRawCollPV _Coll;
};

#endif
