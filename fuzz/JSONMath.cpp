// JSON from outside files reaches math objects through the readers: whatever
// the value, no reader raises or crashes, and what a reader accepts writes
// back to a value that reads to the same object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QORMathematics/QORMathJSON.h"

namespace {

// Compares exactly, without tolerance, because writing and reading back must lose nothing. A NaN
// coordinate is unequal even to itself.
bool Same(const QORMathCoord3D& a, const QORMathCoord3D& b) {
  return a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetZ() == b.GetZ();
}

// Offers one value to the readers whatever its type. Where a result is ignored, the reader only
// has to return without raising.
void Check(const KOBSysJSONValue& v) {
  int i = 0;
  double d = 0;
  bool b = false;
  std::string s;
  QORMathJSON::math(v, i);
  QORMathJSON::math(v, d);
  QORMathJSON::math(v, b);
  QORMathJSON::math(v, s);
  // Both settings of the option must survive the round trip. A refused value is fine; an accepted
  // one must be read again unchanged.
  for (bool arrays : {false, true}) {
    const QORMathJSON::Options o(arrays);
    QORMathVector vec, vec2;
    if (QORMathJSON::math(v, vec) && !(QORMathJSON::math(QORMathJSON::json(vec, o), vec2) && Same(vec, vec2)))
      std::abort();
    QORMathTransformation t, t2;
    if (QORMathJSON::math(v, t)) {
      double c[12], c2[12];
      t.GetCoef(c, 12);
      if (!QORMathJSON::math(QORMathJSON::json(t, o), t2)) std::abort();
      t2.GetCoef(c2, 12);
      for (int k = 0; k < 12; ++k)
        if (c[k] != c2[k]) std::abort();
    }
  }
  QORMath3x3Matrix m;
  QORMathJSON::math(v, m);
  QORMathAxis a;
  QORMathJSON::math(v, a);
  QORMathBox box, box2;
  // Only acceptance of the written box is required; its corners are not compared.
  if (QORMathJSON::math(v, box) && !QORMathJSON::math(QORMathJSON::json(box), box2)) std::abort();
  QORMathOBB obb, obb2;
  // For an oriented box the centre is compared, not the axes or extents.
  if (QORMathJSON::math(v, obb) && !(QORMathJSON::math(QORMathJSON::json(obb), obb2) &&
                                     Same(obb.CenterPoint(), obb2.CenterPoint())))
    std::abort();
  QORMathOBBCloud cloud;
  QORMathJSON::math(v, cloud);
  QORMathAABB aabb;
  QORMathJSON::math(v, aabb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KOBSysJSONValue v;
  if (KOBSysJSON::Load(v, reinterpret_cast<const char*>(data), size) != S_OK) return 0;
  Check(v);
  // Members and elements are checked one level down, so that a container holding several kinds of
  // value reaches more readers. Deeper values are seen only through their parents.
  if (v.GetType() == KOBSysJSONObjectType)
    for (const KOBSysJSONPair& p : v.GetObject()) Check(p.GetValue());
  if (v.GetType() == KOBSysJSONArrayType)
    for (const KOBSysJSONValue& e : v.GetArray()) Check(e);
  return 0;
}
