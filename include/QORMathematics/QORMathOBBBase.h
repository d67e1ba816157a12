// Oriented bounding box of 3D space: axes U, V, W, a centre and half extents
// (hu, hv, hw). Fitted to points by principal components, or built from an
// axis-aligned box or explicit data; plain value, no virtual table.
//
// The box holds C + u.U + v.V + w.W for |u| <= hu, |v| <= hv, |w| <= hw. It is
// defined while hu >= 0 (a NaN counts as undefined). Nothing raises: failures
// are result codes or the undefined box. With the developer switch
// "QOROBBBase_StreamMode" non-zero, every operation traces itself on
// standard output.
#ifndef QORMathematics_QORMathOBBBase_h
#define QORMathematics_QORMathOBBBase_h

#include <cstdint>
#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathPoint.h"

class QORMathBox;
class QORMathTransformation;
class QORListValQORMathPoint;

class QOR_API QORMathOBBBase {
 public:
  // Undefined: every field 0 except the half extents (-1, 0, 0).
  QORMathOBBBase();
  // Copies every field, the trace mode included.
  QORMathOBBBase(const QORMathOBBBase& other);
  // The fit of DefineElements; a failed fit leaves the box undefined.
  QORMathOBBBase(const QORMathPoint* points, int n);
  // Canonical axes; an empty box gives a defined box of zero extent at the
  // origin.
  explicit QORMathOBBBase(const QORMathBox& box);
  // Canonical axes; a reversed pair gives a negative half extent.
  QORMathOBBBase(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
  // Differences and sums in single precision.
  QORMathOBBBase(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
  // Stored as given, nothing normalised or checked.
  QORMathOBBBase(const QORMathVector axes[3], const QORMathVector& halfExtents, const QORMathPoint& centre);
  // Copies every field, the trace mode included; no trace.
  QORMathOBBBase& operator=(const QORMathOBBBase& other) = default;
  ~QORMathOBBBase() = default;

  // Fits the box to n points. E_FAIL with the box unchanged for a null
  // array, fewer than 2 points or no usable principal axis.
  HRESULT DefineElements(const QORMathPoint* points, int n);
  // Grows this box to hold other (a refit on both corner sets).
  // E_INVALIDARG when other is undefined; E_FAIL, this box kept, when the
  // refit fails.
  HRESULT Absorb(QORMathOBBBase& other);
  // Adds d to each half extent of a defined box.
  void Inflate(double d);
  // The axis-aligned box of the eight corners.
  void GetBox(QORMathBox& box) const;
  // E_FAIL, list untouched, when undefined.
  HRESULT GetCorners(QORListValQORMathPoint& corners) const;
  // The box in its own frame and the map from that frame to the world.
  HRESULT ConvertToBoxAndTransformation(QORMathBox& box, QORMathTransformation& t) const;
  // other expressed in this box's frame.
  void ConvertIn(const QORMathOBBBase& other, QORMathOBBBase& result) const;
  // A local point of other in this box's local coordinates.
  void ConvertIn(const QORMathPoint& p, const QORMathOBBBase& other, QORMathPoint& result) const;
  void ConvertCenterIn(const QORMathOBBBase& other, QORMathPoint& result) const;
  // other.UVWtoXYZ(q) - UVWtoXYZ(p), in world coordinates.
  void GetVectorBetween(const QORMathPoint& p, const QORMathPoint& q, const QORMathOBBBase& other,
                        QORMathVector& result) const;

  // Local (u, v, w) to world and back; exact inverses only for orthonormal
  // axes.
  QORMathPoint UVWtoXYZ(const QORMathPoint& p) const;
  QORMathVector UVWtoXYZv(const QORMathVector& v) const;
  QORMathPoint XYZtoUVW(const QORMathPoint& p) const;
  QORMathVector XYZtoUVWv(const QORMathVector& v) const;

  QORMathVector UDir() const { return _Dir[0]; }
  QORMathVector VDir() const { return _Dir[1]; }
  QORMathVector WDir() const { return _Dir[2]; }
  QORMathPoint CenterPoint() const { return _Center; }
  QORMathVector BoxDiagonal() const { return _Diag; }
  unsigned char IsDefined() const { return _Diag.GetX() >= 0.0; }

  // The box data and the corners on standard output, whatever the mode.
  void PrintBoxData() const;
  void PrintBoxCorners() const;

  // Queries. None checks that the boxes are defined except the box
  // containment; none raises.
  int IsContaining(const QORMathPoint& p, double tol) const;
  unsigned char IsContaining(const QORMathOBBBase& other, double tol) const;
  // Separating-axis test; touching boxes meet.
  int IsIntersecting(const QORMathOBBBase& other) const;
  // Both boxes grown by tol / 2 first.
  int IsIntersecting(const QORMathOBBBase& other, double tol) const;
  double SquareDistanceTo(const QORMathPoint& p) const;
  // 0 when the boxes overlap.
  double SquareDistanceTo(const QORMathOBBBase& other) const;
  // Squared distance to the farthest corner.
  double MaxSquareDistanceTo(const QORMathPoint& p) const;
  double MaxSquareDistanceTo(const QORMathOBBBase& other) const;
  double Volume() const;

  // The box data, as PrintBoxData, to s (standard output when null).
  void Dump(std::ostream* s = nullptr) const;

 private:
  friend QOR_API QORMathOBBBase operator*(const QORMathTransformation& t, const QORMathOBBBase& b);

  // The corner of signs (su, sv, sw), in the shared corner order k = 0..7.
  QORMathPoint Corner(int k) const;
  static double SquareDistancePoint2BoxPart(const double P[3], const int axes[3], const double half[3],
                                            int separated, const double R[3][3], int mode);
  static double SquareDistanceEdge2Edge_NoBorder(const double P[3], const int axesA[3], const double halfA[3],
                                                 const int axesB[3], const double halfB[3], const double R[3][3]);

  QORMathVector _Dir[3];
  QORMathPoint _Center;
  QORMathVector _Diag;
  int32_t _StreamMode = 0;
};

// The image by a similitude; the undefined box for any other map or an
// undefined box.
QOR_API QORMathOBBBase operator*(const QORMathTransformation& t, const QORMathOBBBase& b);

// Raw records of two oriented boxes (U, V, W, half extents, centre; four
// elements each, the fourth reserved and +0.0): 1 when no separating axis is
// found, else 0. The double records are 160 bytes, the float ones 80.
QOR_EXTERN_C int QOROBBCollideD(const double* a, const double* b);
QOR_EXTERN_C int QOROBBCollideF(const float* a, const float* b);

#endif
