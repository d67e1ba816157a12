// The polymorphic bounding volumes: one base pointer to hold, duplicate and
// inflate an axis-aligned box, an oriented box, a cloud of oriented boxes or
// a planar oriented box without knowing which.
#ifndef QORMathematics_QORMathAdvancedBox_h
#define QORMathematics_QORMathAdvancedBox_h

#include "QORMathematics/QORBase.h"

// The kind returned by GetType. Scoped, so the values can carry the names of
// the classes they stand for.
enum class QORMathAdvancedBoxTypeEnum : int { QORMathAABB = 0, QORMathOBB = 1, QORMathOBBCloud = 2, QORMathOBB2D = 3 };

class QOR_API QORMathAdvancedBox {
 public:
  virtual ~QORMathAdvancedBox();
  virtual QORMathAdvancedBoxTypeEnum GetType() const = 0;
  virtual void Inflate(double d) = 0;
  // A new heap copy of the same kind, owned by the caller (deleted through
  // this base); null when the allocation fails.
  virtual QORMathAdvancedBox* Duplicate() const = 0;

 protected:
  QORMathAdvancedBox() = default;
  QORMathAdvancedBox(const QORMathAdvancedBox&) = default;
  QORMathAdvancedBox& operator=(const QORMathAdvancedBox&) = default;
};

#endif
