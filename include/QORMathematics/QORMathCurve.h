// Abstract base of the analytic curves: an object of the library's object
// model that names its class and its hierarchical 32-bit math type.
#ifndef QORMathematics_QORMathCurve_h
#define QORMathematics_QORMathCurve_h

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULVirtual.h"

class QOR_API QORMathCurve : public QORZULVirtual {
 public:
  QORMathCurve() noexcept = default;
  QORMathCurve(const QORMathCurve&) noexcept = default;
  QORMathCurve& operator=(const QORMathCurve&) noexcept = default;
  ~QORMathCurve() override;

  virtual const char* IsA() const = 0;
  // Low nibble: the level L (0..7); the top L nibbles name the type and its
  // ancestors.
  virtual unsigned int GetMathType() const = 0;

  // Whether this curve is of type t or derives from it; a level above 7
  // names no type and matches nothing.
  int IsATypeOf(unsigned int t) const;

 protected:
  uint64_t GetDynamicMemoryBytes() const override;
};

#endif
