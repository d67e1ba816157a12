// The math interfaces of the host object model: identifiers, meta objects
// registered at load, casts of host objects, and the session scale.
#include <gtest/gtest.h>

#include <cstring>

#include "QORMathematics/QORIGetScale3D.h"
#include "QORMathematics/QORIMathLine.h"
#include "QORMathematics/QORIMathPlane.h"
#include "QORMathematics/QORIMathPoint.h"
#include "QORMathematics/QORZULSessionScale.h"
#include "kernel/objects/QORZULItfRegistration.h"

namespace {

// One row per interface, so a single loop can put all four through the same checks. The members
// hold addresses of static functions and free functions, since no object of these classes is
// needed for them.
struct ItfCase {
  const char* name;
  const IID& (*classId)();
  QORMetaClass* (*meta)();
  const char* (*className)();
  void* (*registration)();
  // A reference, not a copy: the test compares its address with the one ClassId returns, which a
  // copied member could never match.
  const IID& exported;
  IID literal;
};

const ItfCase kCases[] = {
    {"QORIGetScale3D", &QORIGetScale3D::ClassId, &QORIGetScale3D::MetaObject, &QORIGetScale3D::ClassName,
     &QORIGetScale3D_Registration, IID_QORIGetScale3D,
     {0x63437ABB, 0x70B0, 0x4CFD, {0xA9, 0x2A, 0xC7, 0x78, 0x33, 0x13, 0xFB, 0x41}}},
    {"QORIMathLine", &QORIMathLine::ClassId, &QORIMathLine::MetaObject, &QORIMathLine::ClassName,
     &QORIMathLine_Registration, IID_QORIMathLine,
     {0xAC71A887, 0x41B2, 0x4806, {0x8A, 0x10, 0x58, 0xF8, 0xA1, 0x9D, 0x7A, 0xA1}}},
    {"QORIMathPlane", &QORIMathPlane::ClassId, &QORIMathPlane::MetaObject, &QORIMathPlane::ClassName,
     &QORIMathPlane_Registration, IID_QORIMathPlane,
     {0x2EB7077A, 0x8827, 0x460D, {0xBA, 0x53, 0xDC, 0x9F, 0x28, 0xFA, 0xF4, 0xE8}}},
    {"QORIMathPoint", &QORIMathPoint::ClassId, &QORIMathPoint::MetaObject, &QORIMathPoint::ClassName,
     &QORIMathPoint_Registration, IID_QORIMathPoint,
     {0x74A9C6A4, 0xF854, 0x43CA, {0xB0, 0x03, 0xDD, 0x9F, 0x08, 0x09, 0x26, 0x89}}},
};

TEST(MathInterfaces, IdentifiersMetaObjectsAndRegistration) {
  for (const ItfCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Compares addresses, so ClassId has to hand out the exported identifier itself; an equal copy
    // elsewhere fails here.
    EXPECT_EQ(&c.classId(), &c.exported);
    EXPECT_EQ(std::memcmp(&c.exported, &c.literal, sizeof(IID)), 0);
    QORMetaClass* meta = c.meta();
    ASSERT_NE(meta, nullptr);
    // A second call must give the same pointer: the dictionary checks below compare meta objects
    // by address.
    EXPECT_EQ(c.meta(), meta);
    EXPECT_STREQ(c.className(), c.name);
    EXPECT_EQ(meta->GetParent(), QORBaseUnknown::MetaObject());
    // The module ran the registration at load: the dictionary already knows it.
    EXPECT_EQ(QORFillDictionary::Find(c.literal), meta);
    // Running the registration again by hand must not replace the entry. It returns the kernel
    // module, and the lookup still finds the same meta object.
    EXPECT_EQ(c.registration(), QORZULKernelModule());
    EXPECT_EQ(QORFillDictionary::Find(c.exported), meta);
  }
}

TEST(MathInterfaces, AHostObjectWithoutTheInterfaceCastsToAnEmptyHolder) {
  QORBaseUnknown* plain = new QORBaseUnknown;
  EXPECT_EQ(QORIGetScale3D_var(plain).Get(), nullptr);
  EXPECT_EQ(QORIMathLine_var(plain).Get(), nullptr);
  EXPECT_EQ(QORIMathPlane_var(plain).Get(), nullptr);
  EXPECT_EQ(QORIMathPoint_var(plain).Get(), nullptr);
  EXPECT_EQ(QORIMathPoint_var(nullptr).Get(), nullptr);
  plain->Release();
}

// An implementation as another library would write it.
struct PointSource : QORIMathPoint {
  HRESULT QueryInterface(const IID& iid, void** out) override {
    // A null out skips this branch and goes to the base class.
    if (out && iid == IID_QORIMathPoint) {
      // The pointer handed out carries its own reference, which the receiver releases.
      AddRef();
      *out = static_cast<QORIMathPoint*>(this);
      return S_OK;
    }
    return QORBaseUnknown::QueryInterface(iid, out);
  }
  // The argument is untyped; this implementation needs it to point to an int, which it counts up
  // by one.
  HRESULT PointOperation(void* arguments) override {
    *static_cast<int*>(arguments) += 1;
    return S_OK;
  }
};

TEST(MathInterfaces, AnImplementingObjectCastsThroughItsIdentifier) {
  PointSource* source = new PointSource;
  {
    QORIMathPoint_var point(source);
    ASSERT_EQ(point.Get(), source);
    // One reference from new and one held by point. The inner block ends point's life, so the
    // count is back to 1 before the final Release.
    EXPECT_EQ(source->GetRefCount(), 2u);
    int calls = 0;
    EXPECT_EQ(point->PointOperation(&calls), S_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(QORIMathLine_var(source).Get(), nullptr);
  }
  EXPECT_EQ(source->GetRefCount(), 1u);
  source->Release();
}

TEST(MathInterfaces, SessionScaleInTheInterfaceForm) {
  // A start value that would remain visible if the call returned S_OK without writing its output.
  double scale = -1.0;
  EXPECT_EQ(QORSessionGetScale3D(scale), S_OK);
  EXPECT_EQ(scale, QORZULSessionScale::GetSessionScale());
}

}  // namespace
