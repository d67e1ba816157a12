// A progress bar of the calling system. The search report and the sub-graph
// search keep or pass on a pointer to one and never call it; callers derive
// their own.
#ifndef QORMathematics_QORZULProgressBar_h
#define QORMathematics_QORZULProgressBar_h

#include "QORMathematics/QORBase.h"

class QOR_API QORZULProgressBar {
 public:
  QORZULProgressBar() = default;
  QORZULProgressBar(const QORZULProgressBar&) = default;
  QORZULProgressBar& operator=(const QORZULProgressBar&) = default;
  virtual ~QORZULProgressBar();
};

#endif
