/*
 * Turns geometric objects into JSON values and back: a json overload builds the value, and the
 * math overload for the same type reads one into an existing object, returning false when the
 * input does not fit. Larger types are assembled from smaller ones, down to Numbers and
 * ReadNumbers for arrays and VectorValue and ReadVector for coordinates. Where a type has both an
 * array and an object form, its reader picks by the JSON type it finds, so it needs no Options. A
 * false result does not promise an unchanged target: several readers store what they managed to
 * read.
 */
#include "QORMathematics/QORMathJSON.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace QORMathJSON {

namespace {

bool IsNumber(const KOBSysJSONValue& v) {
  return v.GetType() == KOBSysJSONDouble || v.GetType() == KOBSysJSONInteger;
}

// Call this only after IsNumber, since whatever is not a double is read as an integer. An integer
// beyond 2^53 in magnitude can be rounded on the way.
double Number(const KOBSysJSONValue& v) {
  return v.GetType() == KOBSysJSONDouble ? v.GetDouble() : static_cast<double>(v.GetInteger());
}

KOBSysJSONValue Numbers(const double* c, int n) {
  KOBSysJSONArray a;
  for (int i = 0; i < n; ++i) {
    KOBSysJSONValue e;
    e.Set(c[i]);
    a.Push(std::move(e));
  }
  return KOBSysJSONValue(std::move(a));
}

KOBSysJSONValue VectorValue(double x, double y, double z, bool arrayForm) {
  if (arrayForm) {
    const double c[3] = {x, y, z};
    return Numbers(c, 3);
  }
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("X", x));
  o.Push(KOBSysJSONPair("Y", y));
  o.Push(KOBSysJSONPair("Z", z));
  return KOBSysJSONValue(std::move(o));
}

KOBSysJSONValue VectorValue(const QORMathCoord3D& c, bool arrayForm) {
  return VectorValue(c.GetX(), c.GetY(), c.GetZ(), arrayForm);
}

// The leading numbers of an array, padded with zeros or cut to n; true when
// the array is exactly n numbers.
bool ReadNumbers(const KOBSysJSONArray& a, double* out, int n) {
  int read = 0;
  while (read < a.Count() && IsNumber(a.At(read))) {
    if (read < n) out[read] = Number(a.At(read));
    ++read;
  }
  for (int i = read; i < n; ++i) out[i] = 0.0;
  // Both tests are needed. With n = 3, [1, 2, 3, "a"] stops with read at 3 and only the array's
  // own count of 4 shows the surplus, while [1, "a", 3] stops at 1, fills 1, 0, 0 and fails the
  // first test.
  return read == n && a.Count() == n;
}

// Reads into c from its current components; see the header.
bool ReadVector(const KOBSysJSONValue& v, double c[3]) {
  // Members are written as they are read, in X, Y, Z order. Reading {"X": 5, "Y": "a", "Z": 7}
  // over (1, 2, 3) returns false and leaves (5, 2, 3). The array form keeps no old components:
  // missing ones become zero.
  if (v.GetType() == KOBSysJSONObjectType) {
    static const char* const keys[3] = {"X", "Y", "Z"};
    const KOBSysJSONObject& o = v.GetObject();
    for (int i = 0; i < 3; ++i) {
      const KOBSysJSONValue& m = o[keys[i]];
      if (!IsNumber(m)) return false;
      c[i] = Number(m);
    }
    return true;
  }
  if (v.GetType() == KOBSysJSONArrayType) return ReadNumbers(v.GetArray(), c, 3);
  return false;
}

bool ReadVector(const KOBSysJSONValue& v, QORMathCoord3D& out) {
  double c[3];
  // The current coordinates go in first because ReadVector can fail before writing all three;
  // otherwise SetCoord would store uninitialised doubles.
  out.GetCoord(c);
  const bool ok = ReadVector(v, c);
  out.SetCoord(c);
  return ok;
}

}  // namespace

KOBSysJSONValue json(const QORMathVector& v, const Options& options) {
  return VectorValue(v, options.arrayForm);
}

KOBSysJSONValue json(const QORMathPoint& p, const Options& options) {
  return VectorValue(p, options.arrayForm);
}

KOBSysJSONValue json(const QORMath3x3Matrix& m, const Options& options) {
  if (options.arrayForm) {
    double c[9];
    // The numbers keep the argument order of GetCoef, and the reader passes them to SetCoef in the
    // same order; change both together.
    m.GetCoef(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
    return Numbers(c, 9);
  }
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("I", VectorValue(m.GetFirstColumn(), false)));
  o.Push(KOBSysJSONPair("J", VectorValue(m.GetSecondColumn(), false)));
  o.Push(KOBSysJSONPair("K", VectorValue(m.GetThirdColumn(), false)));
  return KOBSysJSONValue(std::move(o));
}

KOBSysJSONValue json(const QORMathTransformation& t, const Options& options) {
  if (options.arrayForm) {
    double c[12];
    t.GetCoef(c, 12);
    return Numbers(c, 12);
  }
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("Position", VectorValue(t.GetVector(), false)));
  o.Push(KOBSysJSONPair("Orientation", json(t.GetMatrix(), Options(false))));
  return KOBSysJSONValue(std::move(o));
}

// An axis is written as the transformation that carries the canonical frame onto it, in object
// form whatever the options say.
KOBSysJSONValue json(const QORMathAxis& a, const Options&) {
  QORMathTransformation t;
  t.SetFromOIJKToAxis(a);
  return json(t, Options(false));
}

KOBSysJSONValue json(const QORMathBox& b, const Options&) {
  QORMathPoint low, high;
  b.GetLow(low);
  b.GetHigh(high);
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("LowPoint", VectorValue(low, false)));
  o.Push(KOBSysJSONPair("HighPoint", VectorValue(high, false)));
  return KOBSysJSONValue(std::move(o));
}

KOBSysJSONValue json(const QORMathOBB& b, const Options& options) {
  KOBSysJSONObject o;
  o.Push(KOBSysJSONPair("U", VectorValue(b.UDir(), options.arrayForm)));
  o.Push(KOBSysJSONPair("V", VectorValue(b.VDir(), options.arrayForm)));
  o.Push(KOBSysJSONPair("W", VectorValue(b.WDir(), options.arrayForm)));
  o.Push(KOBSysJSONPair("C", VectorValue(b.CenterPoint(), options.arrayForm)));
  o.Push(KOBSysJSONPair("D", VectorValue(b.BoxDiagonal(), options.arrayForm)));
  return KOBSysJSONValue(std::move(o));
}

KOBSysJSONValue json(const QORMathOBBBase& b, const Options&) {
  // The QORMathOBB temporary selects the overload above; passing b itself would call this function
  // again without end.
  return json(QORMathOBB(b), Options(false));
}

KOBSysJSONValue json(const QORMathAABB& b, const Options& options) {
  QORMathBox box;
  b.GetBox(box);
  return json(box, options);
}

KOBSysJSONValue json(const QORMathOBBCloud& c, const Options& options) {
  const QORMathOBB* children = nullptr;
  unsigned int n = 0;
  c.GetChildren(&children, &n);
  KOBSysJSONArray a;
  for (unsigned int i = 0; i < n; ++i) a.Push(json(children[i], options));
  return KOBSysJSONValue(std::move(a));
}

KOBSysJSONValue json(const KOBSysJSONValue& v, const Options&) { return v; }

bool math(const KOBSysJSONValue& v, int& out) {
  if (v.GetType() != KOBSysJSONInteger) return false;
  // Only the low 32 bits are kept: -1 stays -1, while 2^32 + 1 comes out as 1. A double is refused
  // even when it is whole.
  out = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v.GetInteger())));
  return true;
}

bool math(const KOBSysJSONValue& v, double& out) {
  if (!IsNumber(v)) return false;
  out = Number(v);
  return true;
}

bool math(const KOBSysJSONValue& v, bool& out) {
  if (v.GetType() != KOBSysJSONBool) return false;
  out = v.GetBool();
  return true;
}

bool math(const KOBSysJSONValue& v, std::string& out) {
  if (v.GetType() != KOBSysJSONString) return false;
  out = v.GetString().ConvertToChar();
  return true;
}

bool math(const KOBSysJSONValue& v, KOBSysJSONValue& out) {
  out = v;
  return true;
}

bool math(const KOBSysJSONValue& v, QORMathVector& out) { return ReadVector(v, out); }

bool math(const KOBSysJSONValue& v, QORMathPoint& out) { return ReadVector(v, out); }

bool math(const KOBSysJSONValue& v, QORMath3x3Matrix& out) {
  if (v.GetType() == KOBSysJSONArrayType) {
    double c[9];
    const bool ok = ReadNumbers(v.GetArray(), c, 9);
    out.SetCoef(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
    return ok;
  }
  if (v.GetType() != KOBSysJSONObjectType) return false;
  const KOBSysJSONObject& o = v.GetObject();
  QORMathVector columns[3] = {out.GetFirstColumn(), out.GetSecondColumn(), out.GetThirdColumn()};
  static const char* const keys[3] = {"I", "J", "K"};
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) ok = ReadVector(o[keys[i]], columns[i]);
  out.SetFirstColumn(columns[0]);
  out.SetSecondColumn(columns[1]);
  out.SetThirdColumn(columns[2]);
  return ok;
}

bool math(const KOBSysJSONValue& v, QORMathTransformation& out) {
  if (v.GetType() == KOBSysJSONArrayType) {
    double c[12];
    const bool ok = ReadNumbers(v.GetArray(), c, 12);
    out.SetCoef(c, 12);
    return ok;
  }
  if (v.GetType() != KOBSysJSONObjectType) return false;
  const KOBSysJSONObject& o = v.GetObject();
  // These locals, not the target's present values, are the starting point, so a failed object read
  // still replaces the whole transformation. A bad Position also skips Orientation, leaving m as
  // constructed.
  QORMathVector t(0.0, 0.0, 0.0);
  QORMath3x3Matrix m;
  bool ok = ReadVector(o["Position"], t);
  if (ok) ok = math(o["Orientation"], m);
  out.SetVector(t);
  out.SetMatrix(m);
  return ok;
}

bool math(const KOBSysJSONValue& v, QORMathAxis& out) {
  QORMathTransformation t;
  const bool ok = math(v, t);
  // The image of the canonical frame, set without the axis constructor, which
  // raises for matrix columns that make no frame: those keep the canonical
  // directions and give false.
  QORMathAxis image = QORMathOIJK;
  const QORMathVector o = t.GetVector();
  const bool framed = image.Set(QORMathPoint(o.GetX(), o.GetY(), o.GetZ()), t.GetMatrix()) == S_OK;
  out = image;
  return ok && framed;
}

bool math(const KOBSysJSONValue& v, QORMathBox& out) {
  if (v.GetType() != KOBSysJSONObjectType) return false;
  const KOBSysJSONObject& o = v.GetObject();
  QORMathPoint low, high;
  // Both corners are read into locals first, so a failure leaves the target box untouched, unlike
  // the vector and matrix readers.
  if (!ReadVector(o["LowPoint"], low) || !ReadVector(o["HighPoint"], high)) return false;
  out = QORMathBox(low, high, 1);
  return true;
}

bool math(const KOBSysJSONValue& v, QORMathOBBBase& out) {
  const KOBSysJSONObject& o = v.GetObject();
  static const char* const keys[5] = {"U", "V", "W", "C", "D"};
  QORMathVector read[5];
  bool ok = true;
  for (int i = 0; i < 5 && ok; ++i) ok = ReadVector(o[keys[i]], read[i]);
  const QORMathVector axes[3] = {read[0], read[1], read[2]};
  const QORMathPoint centre(read[3].GetX(), read[3].GetY(), read[3].GetZ());
  out = QORMathOBBBase(axes, read[4], centre);
  return ok;
}

bool math(const KOBSysJSONValue& v, QORMathOBB& out) {
  QORMathOBBBase base;
  const bool ok = math(v, base);
  out = QORMathOBB(base);
  return ok;
}

bool math(const KOBSysJSONValue& v, QORMathAABB& out) {
  QORMathBox box;
  // A failed read leaves this local alone, so SetBox then puts back the limits the object already
  // had.
  out.GetBox(box);
  const bool ok = math(v, box);
  out.SetBox(box);
  return ok;
}

bool math(const KOBSysJSONValue& v, QORMathOBBCloud& out) {
  if (v.GetType() != KOBSysJSONArrayType) return false;
  const KOBSysJSONArray& a = v.GetArray();
  std::vector<QORMathOBB> children(static_cast<std::size_t>(a.Count()));
  bool ok = true;
  // The call stands left of && so that later children are still read after one fails; with ok
  // first, they would stay as constructed.
  for (int i = 0; i < a.Count(); ++i) ok = math(a.At(i), children[static_cast<std::size_t>(i)]) && ok;
  out.SetChildren(children.data(), static_cast<unsigned int>(children.size()));
  return ok;
}

}  // namespace QORMathJSON
