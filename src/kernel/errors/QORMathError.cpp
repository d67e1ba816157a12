// The four math error classes and their error tables.
#include "QORMathematics/QORMathError.h"

#include <string>

#include "kernel/memory/QORZULPooledNew.h"
#include "platform/hostsys/QORMetaObjectDefine.h"

QORZUL_DEFINE_POOLED_NEW(QORMathInputError, "TEMP")
QORZUL_DEFINE_POOLED_NEW(QORMathInternalError, "TEMP")
QORZUL_DEFINE_POOLED_NEW(QORMathInError, "TEMP")
QORZUL_DEFINE_POOLED_NEW(QORMathIntError, "TEMP")

namespace {

// Code for a run of n literal characters: 0x80 plus the length, so Chars(17) is 0x91. A run must
// stay at 127 characters or fewer, since 128 would wrap to 0. Parameter codes are plain digits
// such as '1' (0x31), below 0x80, so the two kinds cannot be confused.
constexpr unsigned char Chars(std::size_t n) { return static_cast<unsigned char>(0x80 + n); }
// A message without parameters: one segment, the whole text.
constexpr QORMsgDsc Whole(const char* t) { return {t, 1, {Chars(std::char_traits<char>::length(t))}}; }
// Fills a message position that has no text: null pointer, no segments.
constexpr QORMsgDsc kNone = {nullptr, 0, {}};

}  // namespace

// Each entry holds an id, a name and four messages, of which the first is a short title and the
// third the detailed text. Segment lengths must add up to the text, and parameters take no
// characters in it. InvalidDimension has runs of 17, 11, 15 and 1, which make its 44 characters;
// with three parameters between them that gives 7 segments. After rewording a text, recount its
// runs, or the parameters land in the wrong place.
const QORErrDsc QORMathInputError::errorTable[] = {
    {0x20001, "NulDeterminant", {Whole("Nul Determinant"), kNone, Whole("Matrix is not invertable."), kNone}},
    {0x20002, "BadTransformationType",
     {Whole("Bad Transformation Type"), kNone, Whole("The transformation is of the wrong type."), kNone}},
    {0x20003, "ColinearDirections",
     {Whole("Colinear Directions"), kNone, Whole("Colinear directions : cannot build a plane or an axis."),
      kNone}},
    {0x20004, "NulValue",
     {Whole("Nul Value"), kNone,
      Whole("A nul value cannot be used there, since some functions may divide by this value."), kNone}},
    {0x20005, "SingularPoint",
     {Whole("Singular Point"), kNone, Whole("The funtion requested cannot be calculated at a singular point."),
      kNone}},
    {0x20006, "InvalidDimension",
     {Whole("Invalid Dimension"), kNone,
      {"The dimension of  should be  in the method .", 7,
       {Chars(17), '1', Chars(11), '2', Chars(15), '3', Chars(1)}},
      kNone}},
    {0x20007, "InvalidIndex",
     {Whole("Invalid index in a Get method."), kNone,
      {"The  method should be called with an index in the interval .", 5, {Chars(4), '1', Chars(55), '2', Chars(1)}},
      kNone}},
    {0x20008, "InvalidGetUse",
     {Whole("Invalid use of a Get method."), kNone,
      {"The  method should be tested before calling the  method.", 5, {Chars(4), '1', Chars(44), '2', Chars(8)}},
      kNone}},
    {0x20009, "InvalidFunctionCall",
     {Whole("Invalid function or method call."), kNone,
      {" should be called .", 4, {'1', Chars(18), '2', Chars(1)}}, kNone}},
    {0x2000a, "InvalidStartingPoint",
     {Whole("Invalid Starting Point"), kNone, Whole("The funtion is not null at the starting point."), kNone}},
    {0x2000b, "InvalidDomain", {Whole("Invalid Domain"), kNone, Whole("The domain is empty."), kNone}},
    {0x2000c, "InvalidPoint", {Whole("Invalid Point"), kNone, Whole("The point is not in the domain."), kNone}},
    {0x2000d, "IllConditionnedSystem",
     {Whole("Ill Conditionned System"), kNone, Whole("The system is ill-conditionned."), kNone}},
    {0x2000e, "IdenticalPoints",
     {Whole("Identical Points"), kNone, Whole("Two points are identical. The tangents cannot be computed."),
      kNone}},
};
// Kept by hand: it must change with the table, whose ids run from 0x20001 to 0x2000e, 14 entries.
const uint32_t QORMathInputError::errorTableLength = 14;

// The ids start again at 0x20001, so an id identifies an error only together with its class.
const QORErrDsc QORMathInternalError::errorTable[] = {
    {0x20001, "GetLimitEmptyBox",
     {Whole("An empty box has no limits."), kNone,
      {"The method  on an empty  has no mean.", 5, {Chars(11), '1', Chars(13), '2', Chars(13)}}, kNone}},
    {0x20002, "GetAffineSpace",
     {Whole("No result was found when computing the affine space of the QORMathSetOfPoints"), kNone,
      {"The eigen values of the matrix are =  , , .", 7,
       {Chars(37), '1', Chars(3), '2', Chars(2), '3', Chars(1)}},
      kNone}},
    {0x20003, "EigenVectors",
     {Whole(" The eigenValues are not in order"), kNone,
      {" First eigen value = , Second eigen value = , Third eigen value =  . ", 7,
       {Chars(21), '1', Chars(23), '2', Chars(22), '3', Chars(3)}},
      kNone}},
};
// Must match the number of entries above, as GetErrorTable hands out both.
const uint32_t QORMathInternalError::errorTableLength = 3;

// C++ allows no array of size zero, so one blank entry stands here and the length of 0 tells
// readers to take none.
const QORErrDsc QORMathInError::errorTable[] = {{0, nullptr, {kNone, kNone, kNone, kNone}}};
const uint32_t QORMathInError::errorTableLength = 0;
// Blank entry with length 0, as for QORMathInError: these errors are described by message id and
// catalog instead.
const QORErrDsc QORMathIntError::errorTable[] = {{0, nullptr, {kNone, kNone, kNone, kNone}}};
const uint32_t QORMathIntError::errorTableLength = 0;

// The members every math error class has, on its own meta object, table and
// smart pointer.
#define QORMATH_DEFINE_ERROR_CLASS(Class, KernelBase)                                                  \
  Class::Class(const Class& o) : KernelBase(o) {}                                                      \
  Class::~Class() = default;                                                                           \
  QOR_DEFINE_META_OBJECT(Class, KernelBase::MetaObject(), "Mathematics")                              \
  QORError* Class::CloneSelf() const { return new Class(*this); }                                      \
  void Class::raise() { throw ThrowSmartPtr(this, ThrowSmartPtr::Adopt{}); }                           \
  void Class::GetErrorTable(uint32_t* length, const QORErrDsc** table) const {                         \
    if (length) *length = errorTableLength;                                                            \
    if (table) *table = errorTable;                                                                    \
  }                                                                                                    \
  Class* Class::Setup(const char* file, int line) {                                                    \
    QORError::Setup(file, line);                                                                       \
    return this;                                                                                       \
  }

// The second argument is the base for both copying and the meta object, so the two must agree.
// CloneSelf goes through the kernel copy constructor, so a clone takes the error lock, counts as a
// creation and later as a release. raise throws a smart pointer that adopts this object, so the
// object must be on the heap and not be released by the caller afterwards. GetErrorTable skips a
// null output pointer.
QORMATH_DEFINE_ERROR_CLASS(QORMathInputError, QORZULInputError)
QORMATH_DEFINE_ERROR_CLASS(QORMathInternalError, QORZULInternalError)
QORMATH_DEFINE_ERROR_CLASS(QORMathInError, QORZULInputError)
QORMATH_DEFINE_ERROR_CLASS(QORMathIntError, QORZULInternalError)

QORMathInputError::QORMathInputError(uint32_t id) : QORZULInputError(id) {}
// The kernel base records the creation before this constructor's own level is complete, so the
// record already holds the error when control arrives here.
QORMathInputError::QORMathInputError(uint32_t id, const char* msgId, const char* catalog)
    : QORZULInputError(id, msgId, catalog) {}

QORMathInternalError::QORMathInternalError(uint32_t id) : QORZULInternalError(id) {}
QORMathInternalError::QORMathInternalError(uint32_t id, const char* msgId, const char* catalog)
    : QORZULInternalError(id, msgId, catalog) {}

QORMathInError::QORMathInError(uint32_t id) : QORZULInputError(id) {}
QORMathInError::QORMathInError(uint32_t id, const char* msgId, const char* catalog)
    : QORZULInputError(id, msgId, catalog) {}
// Without a numeric id the kernel base passes 0, and the message id with its catalog identifies
// the error.
QORMathInError::QORMathInError(const char* msgId, const char* catalog) : QORZULInputError(msgId, catalog) {}

QORMathIntError::QORMathIntError(uint32_t id) : QORZULInternalError(id) {}
QORMathIntError::QORMathIntError(uint32_t id, const char* msgId, const char* catalog)
    : QORZULInternalError(id, msgId, catalog) {}
// Used for null pointer errors, which are known by message id alone; the numeric id is 0.
QORMathIntError::QORMathIntError(const char* msgId, const char* catalog) : QORZULInternalError(msgId, catalog) {}
