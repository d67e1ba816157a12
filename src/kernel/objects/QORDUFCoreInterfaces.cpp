/*
 * Defines the identifiers of two host interfaces and expands, for each, the macro that supplies
 * its destructor, class identifier, meta object, class name and registration function.
 */
#include "QORMathematics/QORDUFCoreIContent.h"
#include "QORMathematics/QORDUFCoreIDomain.h"
#include "kernel/objects/QORZULHostItfDefine.h"
#include "kernel/objects/QORZULItfRegistration.h"

const IID IID_QORDUFCoreIContent = {0x9D927C3C, 0x6758, 0x48CB, {0x81, 0x67, 0xE4, 0x31, 0x53, 0xE7, 0x71, 0xF5}};
const IID IID_QORDUFCoreIDomain = {0xDB30394A, 0x42FE, 0x438E, {0x89, 0xF6, 0xD0, 0xE9, 0xF7, 0xF0, 0xD2, 0x14}};

QORZUL_DEFINE_HOST_ITF(QORDUFCoreIContent, IID_QORDUFCoreIContent)
QORZUL_DEFINE_HOST_ITF(QORDUFCoreIDomain, IID_QORDUFCoreIDomain)
