// Recognition of the product's test driver and the file names of the running
// test.
#ifndef QORMathematics_QORZULIsUnderJQT_h
#define QORMathematics_QORZULIsUnderJQT_h

#include "QORMathematics/QORBase.h"

class QOR_API QORZULIsUnderJQT {
 public:
  static void InitIfNecessary();
  // Output prefix of the running test under the driver, else null.
  static const char* GetOutput();
  // A run under the driver that must behave as if there were none.
  static unsigned char IsPerfOnly();
  // The scale-check mode of the driver (0 off).
  static int IsUnderXScale();
};

#endif
