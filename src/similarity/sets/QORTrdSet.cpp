/*
 * Represents one rep as an owned list of trihedra with a surface type, and decides whether two
 * such sets match under a transformation. Two values are derived from the trihedra on first use
 * and cached: the size, the largest distance between two origins, and the anisotropy trihedron, a
 * frame built from the spread of the origins. IsIsometric uses both to reject early and to seed
 * the search for transformations, while IsEqual checks one given transformation and treats
 * cylindrical holes separately. Streams replace the content as a whole or, on failure, not at all.
 */
#include "QORMathematics/QORTrdSet.h"

#include <cfloat>
#include <cmath>
#include <iostream>
#include <new>

#include "QORMathematics/QORMath3x3Matrix.h"
#include "QORMathematics/QORTolerance.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdDic.h"
#include "kernel/memory/QORZULPooledNew.h"

QORZUL_DEFINE_POOLED_NEW_N(QORTrdSet, "TEMP", 3)

QORTrdRep::~QORTrdRep() = default;
QORTrdSet* QORTrdRep::GetAsTrdSet() { return nullptr; }
QORPrRep* QORTrdRep::GetAsPrRep() { return nullptr; }
void QORTrdRep::PutColor(int, int, int) {}

// --- anisotropy trihedron ---------------------------------------------------

QORTrdAnisotropy::QORTrdAnisotropy(const QORMathPoint& origin, const QORMathVector& I, const QORMathVector& J,
                                   const QORMathVector& K, double smallRatio, double middleRatio)
    : QORTrd(origin, I, J, K, VertexAnisotropy), _SmallRatio(smallRatio), _MiddleRatio(middleRatio) {}

QORTrdAnisotropy::~QORTrdAnisotropy() = default;

// A class-level operator new is inherited, so this pair makes the anisotropy trihedron use the
// global heap whatever QORTrd defines.
void* QORTrdAnisotropy::operator new(std::size_t bytes) { return ::operator new(bytes); }
void QORTrdAnisotropy::operator delete(void* p) noexcept { ::operator delete(p); }

// --- set ----------------------------------------------------------------------

namespace {

bool RatiosAgree(const QORTrdAnisotropy& a, const QORTrdAnisotropy& b, double angleTol) {
  auto agree = [angleTol](double r, double s) {
    // The ratios have no unit, so the angle tolerance serves as their absolute margin: with 0.01,
    // the ratios 0.30 and 0.305 agree, 0.30 and 0.32 do not.
    return std::fabs(r - s) <= std::fmax(std::fabs(r), std::fabs(s)) * 1e-12 + angleTol;
  };
  return agree(a.GetSmallRatio(), b.GetSmallRatio()) && agree(a.GetMiddleRatio(), b.GetMiddleRatio());
}

// Surface type 0 matches every type.
bool SurfacesMatch(unsigned char a, unsigned char b) { return a == b || a == 0 || b == 0; }

}  // namespace

// A size of -1 means not computed yet, and state 0 means that the anisotropy has not been tried.
QORTrdSet::QORTrdSet(unsigned char surfaceType)
    : _Tag(0), _Size(-1.0), _SurfaceType(surfaceType), _Anisotropy(nullptr), _AnisotropyState(0) {}

QORTrdSet::QORTrdSet(const QORTrdSet& o)
    : QORTrdRep(o),
      _Tag(o._Tag),
      _Size(o._Size),
      _SurfaceType(o._SurfaceType),
      _Anisotropy(o._Anisotropy ? new QORTrdAnisotropy(*o._Anisotropy) : nullptr),
      _AnisotropyState(o._AnisotropyState) {
  // The trihedra are copied one level down, as both sets delete their own. The cast is needed
  // because Trd() is not const.
  QORTrd::Copy(const_cast<QORTrdSet&>(o).Trd(), _Trd);
}

QORTrdSet::~QORTrdSet() { DeleteContents(); }

// Clears only what is owned. The cached size and the anisotropy state stay, so whoever refills the
// set must reset them, as ReadStream does.
void QORTrdSet::DeleteContents() {
  for (int i = _Trd.Size(); i >= 1; --i) delete _Trd[i];
  _Trd.RemoveAll(QORCollec::ReleaseAllocation);
  delete _Anisotropy;
  _Anisotropy = nullptr;
}

QORTrdSet::QORTrdSet(const unsigned char* buffer, int& position, QORTrdDic* dictionary, unsigned char version)
    : QORTrdSet(static_cast<unsigned char>(0)) {
  QORTrdByteReader reader(buffer, position, -1);
  ReadStream(reader, dictionary, version);
  position = reader.Position();
}

HRESULT QORTrdSet::ReadStream(QORTrdByteReader& reader, QORTrdDic* dictionary, unsigned char version) {
  const unsigned char surface = reader.ReadUChar();
  const int n = reader.ReadInt();
  // Streams before version 3 carry no size. The 1.0 is then stored as the size, and since it is
  // not negative, GetSize returns it without measuring.
  double size = 1.0;
  if (version >= 3) reader.ReadDoubles(&size, 1);
  // The count comes from the stream: its records must all be there before
  // any trihedron is made for them.
  const int record = QORTrd::GetStreamSize(version >= 4 && dictionary ? 4 : 3);
  if (reader.Failed() || !reader.HasRecords(n, record)) {
    reader.Fail();
    return E_FAIL;
  }
  QORListPtrQORTrd read;
  for (int i = 0; i < n; ++i) {
    QORTrd* t = new QORTrd;
    if (t->ReadStream(reader, dictionary, version) != S_OK) {
      // The failed trihedron is not in the list yet and needs its own delete. The set itself has
      // not been touched so far.
      delete t;
      for (int k = read.Size(); k >= 1; --k) delete read[k];
      return E_FAIL;
    }
    read.Append(t);
  }
  // The old trihedra must go before the list is overwritten, or nothing would point to them any
  // more. The pointers in the local list then belong to the set.
  DeleteContents();
  _Tag = 0;
  _SurfaceType = surface;
  _Size = size;
  _AnisotropyState = 0;
  _Trd = read;
  ComputeAnisotropy();
  return S_OK;
}

int QORTrdSet::GetStreamSize(int version) {
  // Nulls are removed here as they are in Stream, so that the size counts exactly the records
  // written. The fixed part is one byte of surface type and a 4-byte count, plus 8 bytes of size
  // from version 3 on.
  _Trd.RemoveNulls();
  return (version < 3 ? 5 : 13) + _Trd.Size() * QORTrd::GetStreamSize(version);
}

void QORTrdSet::Stream(unsigned char*& buffer, int& position, int version) {
  QORTrd::WriteUChar(buffer, position, _SurfaceType);
  _Trd.RemoveNulls();
  QORTrd::WriteInt(buffer, position, _Trd.Size());
  if (version >= 3) {
    const double size = GetSize();
    QORTrd::WriteDoubles(buffer, position, &size, 1);
  }
  // Versions past 255 write like 4: the indexed record.
  const unsigned char v = static_cast<unsigned char>(version < 0 ? 0 : version > 255 ? 255 : version);
  // The version is clamped before it is narrowed, since a plain cast would turn 256 into 0. Nulls
  // were removed above, so each entry can be used untested.
  for (int i = 1; i <= _Trd.Size(); ++i) _Trd[i]->Stream(buffer, position, v);
}

double QORTrdSet::GetSize() {
  // Compares squared distances and takes one root at the end: origins at x = 0, 3 and 10 give 100,
  // then 10. Coinciding origins give 0. With fewer than two trihedra the value stays -1 and is
  // returned as such.
  if (_Size < 0.0) {
    for (int i = _Trd.Size(); i >= 2; --i) {
      const QORTrd* a = _Trd[i];
      if (!a) continue;
      for (int j = i - 1; j >= 1; --j) {
        const QORTrd* b = _Trd[j];
        if (!b) continue;
        const double d2 = a->GetOrigin().SquareDistanceTo(b->GetOrigin());
        if (d2 > _Size) _Size = d2;
      }
    }
    if (_Size > 0.0) _Size = std::sqrt(_Size);
  }
  return _Size;
}

QORTrd* QORTrdSet::GetAnisotropy() {
  ComputeAnisotropy();
  return _Anisotropy;
}

void QORTrdSet::ComputeAnisotropy() {
  if (_AnisotropyState != 0) return;
  // Set before any of the returns below, so a set without a usable frame is not analysed again on
  // every call.
  _AnisotropyState = 1;
  if (_Trd.Size() < 3 || _Anisotropy) return;
  double cx = 0.0, cy = 0.0, cz = 0.0;
  int used = 0;
  for (int i = 1; i <= _Trd.Size(); ++i) {
    if (const QORTrd* t = _Trd[i]) {
      cx += t->GetOrigin().GetX(), cy += t->GetOrigin().GetY(), cz += t->GetOrigin().GetZ();
      ++used;
    }
  }
  if (!used) return;
  cx /= used, cy /= used, cz /= used;
  // Sums of products of the offsets from the centroid. The eigenvectors of this symmetric matrix
  // are the main directions of the spread, and its eigenvalues say how strong each one is.
  double c11 = 0, c12 = 0, c13 = 0, c22 = 0, c23 = 0, c33 = 0;
  for (int i = 1; i <= _Trd.Size(); ++i) {
    const QORTrd* t = _Trd[i];
    if (!t) continue;
    const double x = t->GetOrigin().GetX() - cx, y = t->GetOrigin().GetY() - cy, z = t->GetOrigin().GetZ() - cz;
    c11 += x * x, c12 += x * y, c13 += x * z;
    c22 += y * y, c23 += y * z, c33 += z * z;
  }
  QORMath3x3Matrix C(c11, c12, c13, c12, c22, c23, c13, c23, c33);
  // The norm brings the matrix to a scale near 1, which leaves the eigenvalue ratios unchanged.
  // For m = 1e-310 the reciprocal would overflow, and m * DBL_MAX, about 0.018, shows this
  // beforehand.
  const double m = C.InfiniteNorm();
  // A scatter that is null, not finite or whose scale has no reciprocal
  // gives no frame.
  if (!(m > 0.0) || !std::isfinite(m) || (m < 1.0 && m * DBL_MAX < 1.0)) return;
  C = C * (1.0 / m);
  int count = 0;
  double l[3] = {0, 0, 0};
  unsigned char independent[3] = {0, 0, 0};
  QORMathVector e[3];
  unsigned char done = 0;
  C.EigenVectors(count, l, independent, e, done);
  if (!done || count != 3 || !independent[0] || !independent[1] || !independent[2]) return;
  const QORTolerance& tol = QORGetDefaultTolerance();
  auto apart = [&tol](double a, double b) {
    return b - a > std::fmax(std::fabs(a), std::fabs(b)) * tol.EpsgForRelativeTest() + tol.EpsilonForRelativeTest();
  };
  // The eigenvalues must rise strictly, as equal ones leave their axes undetermined. Corners at
  // (±1, ±1, 0) scale to 0, 1, 1 and get no frame. Corners at (±2, ±1, 0) scale to 0, 0.25, 1 and
  // get the ratios 0 and 0.25.
  if (!apart(l[0], l[1]) || !apart(l[1], l[2])) return;
  // The first axis follows the strongest spread and the third the weakest. The second is their
  // vector product, taken in the order that makes the frame right-handed.
  _Anisotropy = new QORTrdAnisotropy(QORMathPoint(cx, cy, cz), e[2], e[0] ^ e[2], e[0], l[0] / l[2], l[1] / l[2]);
}

unsigned char QORTrdSet::IsACylindricalHole() const {
  if ((_SurfaceType != 3 && _SurfaceType != 255) || _Trd.Size() != 2) return 0;
  const QORTrd *a = _Trd[1], *b = _Trd[2];
  return a && b && a->GetVertexType() == QORTrd::VertexHoleEnd && b->GetVertexType() == QORTrd::VertexHoleEnd;
}

unsigned char QORTrdSet::IsIsometric(const QORMathTransformation& T0, QORTrdRep& other, const double& angleTol,
                                     const double& squareLengthTol, QORTrdChk* checker, QORTrd::SimilarityType kind,
                                     unsigned char, QORListValQORMathTransformation& result) {
  result.RemoveAll(QORCollec::ReleaseAllocation);
  QORTrdSet* o = other.GetAsTrdSet();
  if (!o || !SurfacesMatch(_SurfaceType, o->_SurfaceType)) return 0;
  // Called for their effect: the comparisons below read _Anisotropy directly, which is null until
  // it has been computed.
  GetAnisotropy();
  o->GetAnisotropy();
  if (!_Anisotropy != !o->_Anisotropy) return 0;
  // The two similarity kinds are exempt from the size check. Otherwise the squared difference is
  // held against the squared tolerance: sizes 10 and 10.05 give 0.0025, which passes for a
  // tolerance of 0.1 squared.
  if (kind != QORTrd::DirectSimilarity && kind != QORTrd::IndirectSimilarity) {
    const double d = GetSize() - o->GetSize();
    if (d * d > squareLengthTol) return 0;
  }
  QORTrd *seed1 = nullptr, *seed2 = nullptr;
  // The frames serve as seeds only when their ratios agree. If they do not, the search still runs,
  // with null seeds, whereas IsEqual rejects such a pair.
  if (_Anisotropy && RatiosAgree(*_Anisotropy, *o->_Anisotropy, angleTol)) seed1 = _Anisotropy, seed2 = o->_Anisotropy;
  return QORTrd::AreSimilar(Trd(), seed1, GetSize(), T0, o->Trd(), seed2, o->GetSize(), angleTol, squareLengthTol,
                            checker, kind, result);
}

unsigned char QORTrdSet::IsEqual(const QORMathTransformation& T, QORTrdRep& other, const double& angleTol,
                                 const double& squareLengthTol, QORTrdRep*, QORTrdRep*) {
  QORTrdSet* o = other.GetAsTrdSet();
  if (!o || !SurfacesMatch(_SurfaceType, o->_SurfaceType)) return 0;
  GetAnisotropy();
  o->GetAnisotropy();
  if (!_Anisotropy != !o->_Anisotropy) return 0;
  if (_Anisotropy && !RatiosAgree(*_Anisotropy, *o->_Anisotropy, angleTol)) return 0;
  const bool hole = IsACylindricalHole(), otherHole = o->IsACylindricalHole();
  if (hole != otherHole) return 0;
  // Holes are compared by axis and extent, not trihedron by trihedron, so two holes whose ends
  // differ along the same axis can still be equal. The helper takes a plain length, hence the
  // root.
  if (hole) return AreCylindricalHoleSimilar(Trd(), T, o->Trd(), std::sqrt(squareLengthTol));
  if (_Trd.Size() != o->_Trd.Size()) return 0;
  // CompareTrds reports a difference with a nonzero value, so its result is negated.
  return !QORTrd::CompareTrds(Trd(), GetSize(), T, o->Trd(), o->GetSize(), angleTol, squareLengthTol, _Trd.Size(), 0);
}

// Two holes match when their ends lie on one line and their extents along it meet, all within the
// tolerance. The second list is moved by T first.
unsigned char QORTrdSet::AreCylindricalHoleSimilar(QORListPtrQORTrd& list1, const QORMathTransformation& T,
                                                   QORListPtrQORTrd& list2, const double& lengthTol) {
  if (list1.Size() != 2 || list2.Size() != 2) return 0;
  if (!list1[1] || !list1[2] || !list2[1] || !list2[2]) return 0;
  const QORMathPoint P0 = list1[1]->GetOrigin(), P1 = list1[2]->GetOrigin();
  const QORMathPoint Q0 = T * list2[1]->GetOrigin(), Q1 = T * list2[2]->GetOrigin();
  QORMathPoint A;
  QORMathVector d;
  const QORMathPoint* others[2];
  // The axis comes from the first hole whose ends are far enough apart to give a direction. If
  // both are shorter than the tolerance there is no axis, and the answer is 0.
  if ((P1 - P0).Norm() > lengthTol) {
    A = P0, d = P1 - P0, others[0] = &Q0, others[1] = &Q1;
  } else if ((Q1 - Q0).Norm() > lengthTol) {
    A = Q0, d = Q1 - Q0, others[0] = &P0, others[1] = &P1;
  } else {
    return 0;
  }
  const double L = d.Norm();
  double s[2];
  for (int i = 0; i < 2; ++i) {
    const QORMathVector v = *others[i] - A;
    s[i] = (d * v) / L;
    // Written as a negated comparison, so that a result that is not a number is rejected as well.
    if (!((v - d * (s[i] / L)).Norm() <= lengthTol)) return 0;  // off the axis line
  }
  // The axis segment runs from 0 to L and the other ends may come in either order. With L = 10,
  // ends at 8 and 15 overlap it, while ends at 12 and 15 do not for a tolerance of 0.1.
  return std::fmax(s[0], s[1]) >= -lengthTol && std::fmin(s[0], s[1]) <= L + lengthTol;
}

void QORTrdSet::Dump(std::ostream& os) const {
  // Prints the cached size without computing it, so -1 appears here until GetSize has measured the
  // set.
  os << "Size=" << _Size << " _SurfaceType=" << static_cast<char>(_SurfaceType) << std::endl;
  for (int i = 1; i <= _Trd.Size(); ++i)
    if (const QORTrd* t = _Trd[i]) t->Dump(os);
  os << std::endl;
}
