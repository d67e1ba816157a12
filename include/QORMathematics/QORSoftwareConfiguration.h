// A configuration of the calling system. Graphs, search maps and the
// similarity search keep or pass on a reference to one and never read it;
// callers derive their own.
#ifndef QORMathematics_QORSoftwareConfiguration_h
#define QORMathematics_QORSoftwareConfiguration_h

#include "QORMathematics/QORBase.h"

class QOR_API QORSoftwareConfiguration {
 public:
  QORSoftwareConfiguration() = default;
  QORSoftwareConfiguration(const QORSoftwareConfiguration&) = default;
  QORSoftwareConfiguration& operator=(const QORSoftwareConfiguration&) = default;
  virtual ~QORSoftwareConfiguration();
};

#endif
