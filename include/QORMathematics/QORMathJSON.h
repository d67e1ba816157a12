// Math values as JSON values and back.
//
// Keys: vectors and points "X", "Y", "Z"; 3x3 matrices "I", "J", "K" (the
// columns); transformations "Position", "Orientation"; boxes "LowPoint",
// "HighPoint"; oriented boxes "U", "V", "W" (axes), "C" (centre), "D" (half
// extents); clouds of oriented boxes are arrays of oriented boxes and
// axis-aligned volumes are written as their box. Numbers are written as doubles; readers take doubles and
// integers. With the array form, vectors and points are [x, y, z], matrices
// their 9 coefficients row by row and transformations their 12 coefficients
// (three columns, then the translation); axes and boxes always use objects.
//
// The readers never raise: they return false when the value is not of the
// expected shape or not complete, and then leave the target as each one says.
#ifndef QORMathematics_QORMathJSON_h
#define QORMathematics_QORMathJSON_h

#include <string>

#include "QORMathematics/KOBSysJSON.h"
#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORMathAABB.h"
#include "QORMathematics/QORMathAxis.h"
#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORMathOBB.h"
#include "QORMathematics/QORMathOBBBase.h"
#include "QORMathematics/QORMathOBBCloud.h"
#include "QORMathematics/QORMathPoint.h"
#include "QORMathematics/QORMathTransformation.h"

namespace QORMathJSON {

class QOR_API Options {
 public:
  Options() = default;
  explicit Options(bool array) : arrayForm(array) {}
  Options(const Options&) = default;
  Options& operator=(const Options&) = default;
  Options& operator=(Options&&) = default;

  // Vectors, points and matrices as arrays of numbers instead of objects.
  bool arrayForm = false;
};

QOR_API KOBSysJSONValue json(const QORMathVector& v, const Options& options = Options());
QOR_API KOBSysJSONValue json(const QORMathPoint& p, const Options& options = Options());
QOR_API KOBSysJSONValue json(const QORMath3x3Matrix& m, const Options& options = Options());
QOR_API KOBSysJSONValue json(const QORMathTransformation& t, const Options& options = Options());
// The object form of the transformation from the canonical frame to the axis.
QOR_API KOBSysJSONValue json(const QORMathAxis& a, const Options& options = Options());
// Raises the empty-box error (0x20001, "GetLow") for an empty box.
QOR_API KOBSysJSONValue json(const QORMathBox& b, const Options& options = Options());
// The axes, centre and half extents in the form the options ask for.
QOR_API KOBSysJSONValue json(const QORMathOBB& b, const Options& options = Options());
// The oriented box writer on a box built from it, always in object form.
QOR_API KOBSysJSONValue json(const QORMathOBBBase& b, const Options& options = Options());
// The box; raises as the box writer does for an empty one.
QOR_API KOBSysJSONValue json(const QORMathAABB& b, const Options& options = Options());
// An array of the children, each as an oriented box.
QOR_API KOBSysJSONValue json(const QORMathOBBCloud& c, const Options& options = Options());
QOR_API KOBSysJSONValue json(const KOBSysJSONValue& v, const Options& options = Options());

// Integer only, its low 32 bits.
QOR_API bool math(const KOBSysJSONValue& v, int& out);
// Double or integer.
QOR_API bool math(const KOBSysJSONValue& v, double& out);
QOR_API bool math(const KOBSysJSONValue& v, bool& out);
// The text up to its first zero byte.
QOR_API bool math(const KOBSysJSONValue& v, std::string& out);
// A copy; always true.
QOR_API bool math(const KOBSysJSONValue& v, KOBSysJSONValue& out);
// Object: X, Y, Z read in turn up to the first that is not a number, the
// others kept. Array: the leading numbers, padded with zeros; true only for
// exactly three numbers. Other values: false, untouched.
QOR_API bool math(const KOBSysJSONValue& v, QORMathVector& out);
QOR_API bool math(const KOBSysJSONValue& v, QORMathPoint& out);
// Object: columns I, J, K read in turn as vectors up to the first failure.
// Array: the leading numbers, padded or cut to 9, set row by row; true only
// for exactly nine numbers. Other values: false, untouched.
QOR_API bool math(const KOBSysJSONValue& v, QORMath3x3Matrix& out);
// Object: the translation and the matrix (the matrix read only when the
// translation was), from (0, 0, 0) and the identity, always stored. Array:
// 12 coefficients as for matrices. Other values: false, untouched.
QOR_API bool math(const KOBSysJSONValue& v, QORMathTransformation& out);
// The image of the canonical frame by the transformation read from an
// identity; always overwritten. Matrix columns that make no frame keep the
// canonical directions (origin still set) and give false.
QOR_API bool math(const KOBSysJSONValue& v, QORMathAxis& out);
// Both corners must read; the box is then built with reordering. Otherwise
// false, untouched.
QOR_API bool math(const KOBSysJSONValue& v, QORMathBox& out);
// U, V, W, C, D read in turn from zero vectors up to the first failure; the
// box is always rebuilt from them.
QOR_API bool math(const KOBSysJSONValue& v, QORMathOBBBase& out);
// The box part read as above into an undefined box; flags cleared.
QOR_API bool math(const KOBSysJSONValue& v, QORMathOBB& out);
// As the box reader, on the volume's box.
QOR_API bool math(const KOBSysJSONValue& v, QORMathAABB& out);
// An array: one child per element, each read as an oriented box; true when
// every child was. Other values: false, untouched.
QOR_API bool math(const KOBSysJSONValue& v, QORMathOBBCloud& out);

}  // namespace QORMathJSON

#endif
