// Growable array of 32-bit signed integers: the index lists of the box queries.
#ifndef QORMathematics_QORMathSetOfLongs_h
#define QORMathematics_QORMathSetOfLongs_h

#include "QORMathematics/QORMathValueSet.h"

class QOR_API QORMathSetOfLongs : public QORMathValueSet<int32_t> {
 public:
  using QORMathValueSet<int32_t>::QORMathValueSet;

  // Empty with n fresh slots; E_FAIL and no change for n < 1.
  HRESULT Set(int n);
  // The first n values in n fresh slots; the cursor is reset in every case.
  HRESULT Set(int n, const int* values);
};

#endif
