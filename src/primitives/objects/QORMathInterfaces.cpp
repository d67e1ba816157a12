// The four math interfaces of the host object model: identifiers, meta
// objects made on first use and the registration functions of the library's
// registration table.
#include "QORMathematics/QORIGetScale3D.h"
#include "QORMathematics/QORIMathLine.h"
#include "QORMathematics/QORIMathPlane.h"
#include "QORMathematics/QORIMathPoint.h"
#include "QORMathematics/QORZULSessionScale.h"
#include "kernel/objects/QORZULHostItfDefine.h"
#include "kernel/objects/QORZULItfRegistration.h"

const IID IID_QORIGetScale3D = {0x63437ABB, 0x70B0, 0x4CFD, {0xA9, 0x2A, 0xC7, 0x78, 0x33, 0x13, 0xFB, 0x41}};
const IID IID_QORIMathLine = {0xAC71A887, 0x41B2, 0x4806, {0x8A, 0x10, 0x58, 0xF8, 0xA1, 0x9D, 0x7A, 0xA1}};
const IID IID_QORIMathPlane = {0x2EB7077A, 0x8827, 0x460D, {0xBA, 0x53, 0xDC, 0x9F, 0x28, 0xFA, 0xF4, 0xE8}};
const IID IID_QORIMathPoint = {0x74A9C6A4, 0xF854, 0x43CA, {0xB0, 0x03, 0xDD, 0x9F, 0x08, 0x09, 0x26, 0x89}};

QORZUL_DEFINE_HOST_ITF(QORIGetScale3D, IID_QORIGetScale3D)
QORZUL_DEFINE_HOST_ITF(QORIMathLine, IID_QORIMathLine)
QORZUL_DEFINE_HOST_ITF(QORIMathPlane, IID_QORIMathPlane)
QORZUL_DEFINE_HOST_ITF(QORIMathPoint, IID_QORIMathPoint)

HRESULT QORSessionGetScale3D(double& scale) {
  scale = QORZULSessionScale::GetSessionScale();
  return S_OK;
}
