/*
 * Tests the mapping between mathematical objects and JSON values: json() writes an object and
 * math() reads it into an existing one, returning whether the read was complete. Options choose
 * between named members and plain arrays when writing; the reader takes no options and goes by the
 * shape of the value. Much of the code fixes what a target holds after a failed read, which
 * differs by type: some keep their old contents, some are zeroed or reset, some are filled up to
 * the first bad element. The last test sends values through text and BSON files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "RaisedError.h"
#include "QORMathematics/QORMathInternalError.h"
#include "QORMathematics/QORMathJSON.h"
#include "QORMathematics/QORMathJSONBson.h"
#include "QORMathematics/QORMathJSONText.h"

namespace {

using QORMathJSON::json;
using QORMathJSON::math;

const QORMathJSON::Options kObjects(false);
const QORMathJSON::Options kArrays(true);

std::string Text(const KOBSysJSONValue& v) { return QORMathJSON::toString(v, QORMathJSON::JSONTextCompact); }

// A bad text is reported but does not stop the test, because the ASSERT macros work only in
// functions returning void; the caller then goes on with whatever value the failed load left.
KOBSysJSONValue Parse(const char* text) {
  KOBSysJSONValue v;
  EXPECT_EQ(KOBSysJSON::Load(v, text), S_OK) << text;
  return v;
}

std::vector<double> Coords(const QORMathCoord3D& c) { return {c.GetX(), c.GetY(), c.GetZ()}; }

// The nine coefficients come row by row: a matrix whose columns are (1, 2, 3), (4, 2, 0) and (0,
// 0, 2) gives 1, 4, 0, 2, 2, 0, 3, 0, 2.
std::vector<double> Coefs(const QORMath3x3Matrix& m) {
  std::vector<double> c(9);
  m.GetCoef(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  return c;
}

// Twelve coefficients: the matrix takes the first nine and the translation the last three.
std::vector<double> Coefs(const QORMathTransformation& t) {
  std::vector<double> c(12);
  t.GetCoef(c.data(), 12);
  return c;
}

// The limits come as minimum and maximum of X, then Y, then Z. When GetLimits does not succeed the
// result has no elements, so it cannot be mistaken for a box at the origin.
std::vector<double> Limits(const QORMathBox& b) {
  std::vector<double> v(6);
  if (b.GetLimits(v[0], v[1], v[2], v[3], v[4], v[5]) != S_OK) return {};
  return v;
}

// Flattens the box into fifteen numbers: the three directions, the centre and the diagonal. The
// centre is turned into a vector so that the five can pass through one loop.
std::vector<double> Geometry(const QORMathOBBBase& b) {
  const QORMathPoint c = b.CenterPoint();
  std::vector<double> g;
  for (const QORMathVector& v : {b.UDir(), b.VDir(), b.WDir(), QORMathVector(c.GetX(), c.GetY(), c.GetZ()),
                                 b.BoxDiagonal()})
    for (double x : Coords(v)) g.push_back(x);
  return g;
}

// Not symmetric, so rows and columns cannot be mixed up unseen.
const QORMath3x3Matrix kMatrix(1, 2, 3, 4, 5, 6, 7, 8, 10);

}  // namespace

TEST(QORMathJSONMap, WritersShapes) {
  const QORMathVector v(1, 2, 3);
  EXPECT_EQ(Text(json(v)), R"({"X":1.0,"Y":2.0,"Z":3.0})");
  EXPECT_EQ(Text(json(v, kArrays)), "[1.0,2.0,3.0]");
  EXPECT_EQ(Text(json(QORMathPoint(1, 2, 3), kArrays)), "[1.0,2.0,3.0]");
  EXPECT_EQ(json(QORMathPoint(1, 2, 3)), json(v));

  EXPECT_EQ(Text(json(kMatrix)),
            R"({"I":{"X":1.0,"Y":4.0,"Z":7.0},"J":{"X":2.0,"Y":5.0,"Z":8.0},"K":{"X":3.0,"Y":6.0,"Z":10.0}})");
  EXPECT_EQ(Text(json(kMatrix, kArrays)), "[1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,10.0]");

  const QORMathTransformation t(kMatrix, QORMathVector(-1, -2, -3));
  EXPECT_EQ(Text(json(t)), std::string(R"({"Position":{"X":-1.0,"Y":-2.0,"Z":-3.0},"Orientation":)") +
                               Text(json(kMatrix)) + "}");
  // Unlike the matrix alone, the array of a transformation runs column by column, followed by the
  // translation. Writing the nine numbers in matrix order would transpose the rotation on reading.
  EXPECT_EQ(Text(json(t, kArrays)), "[1.0,4.0,7.0,2.0,5.0,8.0,3.0,6.0,10.0,-1.0,-2.0,-3.0]");

  // Axes and boxes are objects whatever the options.
  const QORMathAxis axis(QORMathPoint(1, 2, 3), QORMathVector(0, 1, 0), QORMathVector(0, 0, 1),
                         QORMathVector(1, 0, 0));
  EXPECT_EQ(json(axis, kArrays), json(axis));
  EXPECT_EQ(Text(json(axis)), R"({"Position":{"X":1.0,"Y":2.0,"Z":3.0},"Orientation":)"
                              R"({"I":{"X":0.0,"Y":1.0,"Z":0.0},"J":{"X":0.0,"Y":0.0,"Z":1.0},)"
                              R"("K":{"X":1.0,"Y":0.0,"Z":0.0}}})");
  // The constructor takes minimum and maximum per axis, so the low corner is (0, 2, 4) and the
  // high corner (1, 3, 5).
  const QORMathBox box(0, 1, 2, 3, 4, 5);
  EXPECT_EQ(Text(json(box, kArrays)),
            R"({"LowPoint":{"X":0.0,"Y":2.0,"Z":4.0},"HighPoint":{"X":1.0,"Y":3.0,"Z":5.0}})");
  // An empty box has no corners to write, so json() raises an error that names the method and the
  // class instead of returning a value.
  const auto raised = qortest::RaisedError<QORMathInternalError::ThrowSmartPtr>([] { json(QORMathBox()); });
  EXPECT_EQ(raised.first, 0x20001u);
  EXPECT_EQ(raised.second, (std::vector<std::string>{"GetLow", "QORMathBox"}));

  const QORMathOBBBase obb(QORMathBox(0, 2, 0, 4, 0, 6));
  // D is half the size of the box: edges of 2, 4 and 6 give (1, 2, 3), which here equals the
  // centre C.
  EXPECT_EQ(Text(json(obb, kArrays)),
            R"({"U":{"X":1.0,"Y":0.0,"Z":0.0},"V":{"X":0.0,"Y":1.0,"Z":0.0},"W":{"X":0.0,"Y":0.0,"Z":1.0},)"
            R"("C":{"X":1.0,"Y":2.0,"Z":3.0},"D":{"X":1.0,"Y":2.0,"Z":3.0}})");

  // A value that is JSON already passes through as it is; the options do not reshape it.
  const KOBSysJSONValue any = Parse(R"({"k":[1,"x",true]})");
  EXPECT_EQ(json(any, kArrays), any);
}

TEST(QORMathJSONMap, RoundTrips) {
  for (const QORMathJSON::Options& o : {kObjects, kArrays}) {
    const char* form = o.arrayForm ? "arrays" : "objects";
    // These values have no short decimal form, and one is extremely small. No text is involved
    // here, so they must come back exactly.
    const QORMathVector v(0.1, -2.5e-300, 1.0 / 3.0);
    QORMathVector v2;
    EXPECT_TRUE(math(json(v, o), v2)) << form;
    EXPECT_EQ(Coords(v2), Coords(v)) << form;

    QORMathPoint p2;
    EXPECT_TRUE(math(json(QORMathPoint(4, 5, 6), o), p2)) << form;
    EXPECT_EQ(Coords(p2), (std::vector<double>{4, 5, 6})) << form;

    // The targets start with contents other than the source, so a read that returns true without
    // storing anything is caught.
    QORMath3x3Matrix m2(0.0);
    EXPECT_TRUE(math(json(kMatrix, o), m2)) << form;
    EXPECT_EQ(Coefs(m2), Coefs(kMatrix)) << form;

    const QORMathTransformation t(kMatrix, QORMathVector(7, 8, 9));
    QORMathTransformation t2(QORMathVector(1, 1, 1));
    EXPECT_TRUE(math(json(t, o), t2)) << form;
    EXPECT_EQ(Coefs(t2), Coefs(t)) << form;

    const double s = std::sqrt(0.5);
    // A frame turned by 45 degrees about Z, so the directions have coordinates that are not exact
    // in binary.
    const QORMathAxis a(QORMathPoint(1, -2, 3), QORMathVector(s, s, 0), QORMathVector(-s, s, 0),
                        QORMathVector(0, 0, 1));
    QORMathAxis a2;
    EXPECT_TRUE(math(json(a, o), a2)) << form;
    EXPECT_EQ(Coords(a2.GetOrigin()), Coords(a.GetOrigin())) << form;
    for (int i = 0; i < 3; ++i) {
      QORMathVector d[3], e[3];
      a.GetDirections(d[0], d[1], d[2]);
      a2.GetDirections(e[0], e[1], e[2]);
      // The directions may differ in the last digit after the frame is rebuilt, hence the
      // tolerance; the origin above must match exactly.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(Coords(e[i])[k], Coords(d[i])[k], 1e-15) << form;
    }

    QORMathBox b2;
    EXPECT_TRUE(math(json(QORMathBox(-1, 1, -2, 2, 0.5, 0.75), o), b2)) << form;
    EXPECT_EQ(Limits(b2), (std::vector<double>{-1, 1, -2, 2, 0.5, 0.75})) << form;

    // The axes are permuted cyclically, so an exchange of U, V and W would show in the comparison.
    const QORMathVector axes[3] = {QORMathVector(0, 1, 0), QORMathVector(0, 0, 1), QORMathVector(1, 0, 0)};
    const QORMathOBBBase obb(axes, QORMathVector(1, 2, 3), QORMathPoint(4, 5, 6));
    QORMathOBBBase obb2;
    EXPECT_TRUE(math(json(obb, o), obb2)) << form;
    EXPECT_EQ(Geometry(obb2), Geometry(obb)) << form;
  }
}

TEST(QORMathJSONMap, ScalarReaders) {
  int i = 7;
  // A real number is refused for an integer even when it is whole, and i keeps its value. The
  // other direction is allowed: the integer 2 can be read as a double further down.
  EXPECT_FALSE(math(Parse("2.0"), i));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(math(Parse("4294967301"), i));  // 2^32 + 5: the low 32 bits
  EXPECT_EQ(i, 5);
  EXPECT_TRUE(math(Parse("-3"), i));
  EXPECT_EQ(i, -3);
  double d = 9;
  EXPECT_TRUE(math(Parse("2"), d));
  EXPECT_EQ(d, 2.0);
  EXPECT_FALSE(math(Parse("\"2\""), d));
  EXPECT_EQ(d, 2.0);
  bool b = false;
  EXPECT_FALSE(math(Parse("1"), b));
  EXPECT_TRUE(math(Parse("true"), b));
  EXPECT_TRUE(b);
  std::string s = "old";
  EXPECT_FALSE(math(Parse("[]"), s));
  EXPECT_EQ(s, "old");
  // The string reader stops at the embedded zero character, so the rest is lost although the read
  // counts as successful.
  EXPECT_TRUE(math(Parse(R"("ab\u0000cd")"), s));
  EXPECT_EQ(s, "ab");
  KOBSysJSONValue copy;
  EXPECT_TRUE(math(Parse("[1]"), copy));
  EXPECT_EQ(copy, Parse("[1]"));
  // Reading into a JSON value is a plain copy, so an empty value succeeds and empties the target.
  EXPECT_TRUE(math(KOBSysJSONValue(), copy));
  EXPECT_TRUE(copy.IsEmpty());
}

TEST(QORMathJSONMap, PartialReads) {
  // The result is what a target that began as (7, 8, 9) holds after the read, whether or not the
  // read succeeded.
  struct VectorCase {
    const char* text;
    bool ok;
    std::vector<double> result;
  };
  // Members are read in the order X, Y, Z up to the first that is missing or no number, and the
  // rest keep their old values: a bad Y leaves (1, 8, 9). An array zeroes the target first, so [1,
  // "x", 3] leaves (1, 0, 0). Surplus elements make the read fail although the three coordinates
  // are stored, and a value of neither shape changes nothing.
  const VectorCase vectors[] = {
      {R"({"X":1,"Y":"y","Z":3})", false, {1, 8, 9}},
      {R"({"Y":2,"Z":3})", false, {7, 8, 9}},
      {R"({"Z":3,"X":1.5,"Y":2})", true, {1.5, 2, 3}},
      {"[1,2,3]", true, {1, 2, 3}},
      {"[1,2,3,4]", false, {1, 2, 3}},
      {"[1,2]", false, {1, 2, 0}},
      {"[1,\"x\",3]", false, {1, 0, 0}},
      {"[1,2,3,\"x\"]", false, {1, 2, 3}},
      {"[]", false, {0, 0, 0}},
      {"3", false, {7, 8, 9}},
      {"null", false, {7, 8, 9}},
  };
  for (const VectorCase& c : vectors) {
    QORMathVector v(7, 8, 9);
    EXPECT_EQ(math(Parse(c.text), v), c.ok) << c.text;
    EXPECT_EQ(Coords(v), c.result) << c.text;
    QORMathPoint p(7, 8, 9);
    EXPECT_EQ(math(Parse(c.text), p), c.ok) << c.text;
    EXPECT_EQ(Coords(p), c.result) << c.text;
  }

  // This matrix has 2 on the diagonal and 0 elsewhere. The array read clears it first, so the
  // missing ninth coefficient ends as 0 and not as the old 2.
  QORMath3x3Matrix m(2.0);
  EXPECT_FALSE(math(Parse("[1,2,3,4,5,6,7,8]"), m));
  EXPECT_EQ(Coefs(m), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
  EXPECT_FALSE(math(Parse("[1,2,3,4,5,6,7,8,9,10]"), m));
  EXPECT_EQ(Coefs(m), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  m = QORMath3x3Matrix(2.0);
  EXPECT_FALSE(math(Parse(R"({"I":{"X":1,"Y":2,"Z":3},"J":{"X":4,"Y":"no","Z":6}})"), m));
  EXPECT_EQ(Coefs(m), (std::vector<double>{1, 4, 0, 2, 2, 0, 3, 0, 2}));
  EXPECT_FALSE(math(Parse("\"m\""), m));
  EXPECT_EQ(Coefs(m), (std::vector<double>{1, 4, 0, 2, 2, 0, 3, 0, 2}));

  QORMathTransformation t(QORMathVector(5, 5, 5));
  // Nine numbers fill the matrix, but the translation is missing: the read fails and the old (5,
  // 5, 5) is replaced by zeros.
  EXPECT_FALSE(math(Parse("[1,0,0,0,1,0,0,0,1]"), t));
  EXPECT_EQ(Coefs(t), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_TRUE(math(Parse("[1,0,0,0,1,0,0,0,1,4,5,6]"), t));
  EXPECT_EQ(Coefs(t), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6}));
  // Without Position the translation is zero and the matrix the identity,
  // whatever Orientation says.
  EXPECT_FALSE(math(Parse(R"({"Orientation":[2,0,0,0,2,0,0,0,2]})"), t));
  EXPECT_EQ(Coefs(t), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  // Position may itself be an array inside the object. It is kept although the missing Orientation
  // makes the read fail and leaves the identity matrix.
  EXPECT_FALSE(math(Parse(R"({"Position":[1,2,3]})"), t));
  EXPECT_EQ(Coefs(t), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}));
  // A value that is neither object nor array leaves the transformation as the previous read left
  // it.
  EXPECT_FALSE(math(Parse("true"), t));
  EXPECT_EQ(Coefs(t), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}));

  // An axis is always overwritten: the canonical frame for a value of no shape.
  QORMathAxis a(QORMathPoint(1, 2, 3));
  EXPECT_FALSE(math(Parse("4"), a));
  EXPECT_EQ(Coords(a.GetOrigin()), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Coords(a.GetThirdDirection()), (std::vector<double>{0, 0, 1}));
  // Columns that make no frame: no error raised, the canonical directions.
  EXPECT_FALSE(math(Parse("[1,2,3,4,5,6,7,8,9,10,11,12]"), a));
  EXPECT_EQ(Coords(a.GetOrigin()), (std::vector<double>{10, 11, 12}));
  EXPECT_EQ(Coords(a.GetFirstDirection()), (std::vector<double>{1, 0, 0}));

  QORMathBox b(5, 6, 5, 6, 5, 6);
  // The two corners need not be ordered, nor have the same form. The box spans both points: X from
  // 0 to 1, Y from 1 to 2, Z from 0 to 1.
  EXPECT_TRUE(math(Parse(R"({"LowPoint":[1,1,1],"HighPoint":{"X":0,"Y":2,"Z":0}})"), b));
  EXPECT_FALSE(b.IsEmpty());
  EXPECT_EQ(Limits(b), (std::vector<double>{0, 1, 1, 2, 0, 1}));
  // A box is replaced as a whole or not at all. A missing corner, a corner with two coordinates
  // and an array of corners each leave the old limits.
  for (const char* bad : {R"({"LowPoint":[1,1,1]})", R"({"LowPoint":[1,1],"HighPoint":[2,2,2]})",
                          "[[1,1,1],[2,2,2]]"}) {
    QORMathBox kept(5, 6, 5, 6, 5, 6);
    EXPECT_FALSE(math(Parse(bad), kept)) << bad;
    EXPECT_EQ(Limits(kept), (std::vector<double>{5, 6, 5, 6, 5, 6})) << bad;
  }

  // The oriented box is rebuilt from what was read, zeros for the rest.
  QORMathOBBBase obb(QORMathBox(0, 1, 0, 1, 0, 1));
  // Reading stops at W, which is a string. U and V are kept, but C and D end as zeros although
  // their own values are valid.
  EXPECT_FALSE(math(Parse(R"({"U":[1,0,0],"V":[0,1,0],"W":"w","C":[1,1,1],"D":[1,1,1]})"), obb));
  EXPECT_EQ(Geometry(obb), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(math(Parse("[1,2,3]"), obb));
  EXPECT_EQ(Geometry(obb), std::vector<double>(15, 0.0));
}

TEST(QORMathJSONMap, BoundingVolumes) {
  const QORMathVector axes[3] = {QORMathVector(0, 1, 0), QORMathVector(0, 0, 1), QORMathVector(1, 0, 0)};
  QORMathOBB obb(axes, QORMathVector(1, 2, 3), QORMathPoint(4, 5, 6));
  obb.ForceDirection(1);
  // QORMathOBB follows the options and writes its vectors as arrays here, whereas QORMathOBBBase
  // writes objects in either case. That is why the next comparison holds even though its right
  // side is asked for arrays.
  EXPECT_EQ(Text(json(obb, kArrays)),
            R"({"U":[0.0,1.0,0.0],"V":[0.0,0.0,1.0],"W":[1.0,0.0,0.0],"C":[4.0,5.0,6.0],"D":[1.0,2.0,3.0]})");
  EXPECT_EQ(json(obb), json(QORMathOBBBase(axes, QORMathVector(1, 2, 3), QORMathPoint(4, 5, 6)), kArrays));
  for (const QORMathJSON::Options& o : {kObjects, kArrays}) {
    QORMathOBB back(QORMathBox(0, 1, 0, 1, 0, 1));
    back.ForceDirection(1);
    EXPECT_TRUE(math(json(obb, o), back));
    EXPECT_EQ(json(back), json(obb));
    // ForceDirection was called on the target before the read, yet the flags must be 0 afterwards;
    // the JSON form does not carry them.
    EXPECT_EQ(back.Flags(), 0);
  }
  QORMathOBB partial;
  // U is stored, the other four vectors become zero, and the result is false because the box is
  // incomplete.
  EXPECT_FALSE(math(Parse(R"({"U":[1,0,0]})"), partial));
  EXPECT_EQ(Text(json(partial, kArrays)),
            R"({"U":[1.0,0.0,0.0],"V":[0.0,0.0,0.0],"W":[0.0,0.0,0.0],"C":[0.0,0.0,0.0],"D":[0.0,0.0,0.0]})");

  const QORMathAABB aabb(QORMathBox(-1, 1, -2, 2, -3, 3));
  EXPECT_EQ(json(aabb, kArrays), json(QORMathBox(-1, 1, -2, 2, -3, 3)));
  QORMathAABB aabb2;
  EXPECT_TRUE(math(json(aabb), aabb2));
  QORMathBox box;
  aabb2.GetBox(box);
  EXPECT_EQ(Limits(box), (std::vector<double>{-1, 1, -2, 2, -3, 3}));
  // A failed read leaves the limits from the successful one before, as with QORMathBox.
  EXPECT_FALSE(math(Parse("[]"), aabb2));
  aabb2.GetBox(box);
  EXPECT_EQ(Limits(box), (std::vector<double>{-1, 1, -2, 2, -3, 3}));
  EXPECT_EQ(qortest::RaisedError<QORMathInternalError::ThrowSmartPtr>([] { json(QORMathAABB()); }).first,
            0x20001u);

  const QORMathOBB children[2] = {obb, QORMathOBB(QORMathBox(0, 2, 0, 2, 0, 2))};
  const QORMathOBBCloud cloud(children, 2);
  const KOBSysJSONValue cloudValue = json(cloud, kArrays);
  ASSERT_EQ(cloudValue.GetType(), KOBSysJSONArrayType);
  // The options reach the children: element 1 of the cloud is what writing that child alone with
  // arrays gives.
  EXPECT_EQ(cloudValue.GetArray().At(1), json(children[1], kArrays));
  QORMathOBBCloud cloud2;
  EXPECT_TRUE(math(cloudValue, cloud2));
  EXPECT_EQ(json(cloud2), json(cloud));
  EXPECT_EQ(Text(json(QORMathOBBCloud())), "[]");
  // A cloud must be an array. For an object the children already held stay untouched.
  EXPECT_FALSE(math(Parse("{}"), cloud2));
  EXPECT_EQ(json(cloud2), json(cloud));
  // Every element becomes a child, read as far as it goes.
  KOBSysJSONArray mixed;
  mixed.Push(json(children[1]));
  mixed.Push(Parse("3"));
  // The number 3 is no box, but it still takes a place as a child with all vectors zero. The
  // result is false, yet the old children have been replaced by these two.
  EXPECT_FALSE(math(KOBSysJSONValue(mixed), cloud2));
  const QORMathOBB* read = nullptr;
  unsigned int n = 0;
  cloud2.GetChildren(&read, &n);
  // The count must be certain before read[0] and read[1] are used, so a mismatch ends the test
  // here.
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(json(read[0]), json(children[1]));
  EXPECT_EQ(Text(json(read[1], kArrays)),
            R"({"U":[0.0,0.0,0.0],"V":[0.0,0.0,0.0],"W":[0.0,0.0,0.0],"C":[0.0,0.0,0.0],"D":[0.0,0.0,0.0]})");
}

TEST(QORMathJSONMap, ThroughTextAndBsonFiles) {
  const QORMathVector axes[3] = {QORMathVector(0, 0, 1), QORMathVector(1, 0, 0), QORMathVector(0, 1, 0)};
  // 1/3 and 1e-17 come back equal only if the text carries enough digits, since the geometry is
  // compared exactly after the files are read.
  const QORMathOBBBase obb(axes, QORMathVector(0.5, 1.0 / 3.0, 2), QORMathPoint(-1, 0, 1e-17));
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("box", json(QORMathBox(0, 1, 0, 2, 0, 3))));
  o.Push(KOBSysJSONPair("obb", json(obb)));
  // This entry is written as an array while the two above are objects; the reader tells them apart
  // by shape, so the forms can be mixed in one document.
  o.Push(KOBSysJSONPair("t", json(QORMathTransformation(kMatrix, QORMathVector(1, 2, 3)), kArrays)));
  const KOBSysJSONValue value(std::move(o));

  // The process number keeps test programs running at the same time from using the same files.
  const std::string base = std::string(::testing::TempDir()) + "qor_jsonmap_" + std::to_string(::getpid());
  std::string textPath = base + ".json", bsonPath = base + ".bson";
  ASSERT_TRUE(QORMathJSON::writeToFile(value, textPath.c_str()));
  ASSERT_TRUE(QORMathJSON::toBsonFile(value, bsonPath));
  // Both files must yield the same objects, so one set of checks serves the text and the BSON
  // form.
  for (const KOBSysJSONValue& back :
       {QORMathJSON::readFromFile(textPath.c_str()), QORMathJSON::fromBsonFile(bsonPath)}) {
    QORMathBox b;
    EXPECT_TRUE(math(back.GetObject()["box"], b));
    EXPECT_EQ(Limits(b), (std::vector<double>{0, 1, 0, 2, 0, 3}));
    QORMathOBBBase obb2;
    EXPECT_TRUE(math(back.GetObject()["obb"], obb2));
    EXPECT_EQ(Geometry(obb2), Geometry(obb));
    QORMathTransformation t;
    EXPECT_TRUE(math(back.GetObject()["t"], t));
    EXPECT_EQ(Coefs(t), Coefs(QORMathTransformation(kMatrix, QORMathVector(1, 2, 3))));
  }
  std::remove(textPath.c_str());
  std::remove(bsonPath.c_str());
}
