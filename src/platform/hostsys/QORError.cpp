// Host error classes: ids, message ids, parameters, messages and the throw.
#include "QORMathematics/QORError.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/hostsys/QORErrorCatalog.h"
#include "platform/hostsys/QORMetaObjectDefine.h"

// ---- QORErrParams

namespace {

// The copy comes from malloc, so FreeStrings has to release it with free. Null stays null, and a
// failed allocation gives null too.
char* CopyText(const char* s) {
  if (!s) return nullptr;
  std::size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(std::malloc(n));
  if (c) std::memcpy(c, s, n);
  return c;
}

// Seventeen significant digits let a double be read back exactly, at the cost of texts such as
// 0.10000000000000001 for 0.1.
std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace

// The strings are owned raw pointers: each object needs its own copies, or two destructors would
// free the same memory.
QORErrParams::QORErrParams(const QORErrParams& o) : _Ints(o._Ints), _Doubles(o._Doubles) {
  _Strings.reserve(o._Strings.size());
  for (const char* s : o._Strings) _Strings.push_back(CopyText(s));
}

QORErrParams& QORErrParams::operator=(const QORErrParams& o) {
  if (this != &o) {
    _Ints = o._Ints;
    _Doubles = o._Doubles;
    Set(o.GetStringCount(), o.GetStrings());
  }
  return *this;
}

QORErrParams::~QORErrParams() { FreeStrings(); }

void QORErrParams::FreeStrings() {
  for (char* s : _Strings) std::free(s);
  _Strings.clear();
}

void QORErrParams::Set(int count, const int* values) {
  _Ints.clear();
  if (count > 0 && values) _Ints.assign(values, values + count);
}

void QORErrParams::Set(int count, const double* values) {
  _Doubles.clear();
  if (count > 0 && values) _Doubles.assign(values, values + count);
}

void QORErrParams::Set(int count, const char* const* values) {
  // The source may be our own array: copy before freeing.
  std::vector<char*> copies;
  // A null element keeps its place as null, so later parameters do not shift. A null array or a
  // count of 0 just empties the list.
  if (count > 0 && values)
    for (int i = 0; i < count; ++i) copies.push_back(CopyText(values[i]));
  FreeStrings();
  _Strings = std::move(copies);
}

std::vector<std::string> QORErrParams::AsTexts() const {
  std::vector<std::string> out;
  for (const char* s : _Strings) out.emplace_back(s ? s : "");
  for (double d : _Doubles) out.push_back(Number(d));
  for (int v : _Ints) out.push_back(std::to_string(v));
  return out;
}

// ---- QORError

QORError::QORError(uint32_t id)
    : _Id(id), _HasMsgId(false), _HasCatalog(false), _HasSourceFile(false), _HasSourceContext(false),
      _Line(0), _ReturnCode(E_FAIL), _ErrorTypeInfo(0) {}

// A null argument leaves its flag unset, which is how GetMsgId knows to fall back to the error
// table's key.
QORError::QORError(uint32_t id, const char* msgId, const char* catalog) : QORError(id) {
  if (msgId) _MsgId = msgId, _HasMsgId = true;
  if (catalog) _Catalog = catalog, _HasCatalog = true;
}

QORError::QORError(const char* msgId, const char* catalog) : QORError(0u, msgId, catalog) {}

QORError::QORError(const QORError& o) = default;
QORError& QORError::operator=(const QORError& o) = default;
QORError::~QORError() = default;

QOR_DEFINE_META_OBJECT(QORError, QORBaseUnknown::MetaObject(), "System")

uint32_t QORError::GetId() const { return _Id; }
const char* QORError::GetMsgId() const {
  if (_HasMsgId) return _MsgId.c_str();
  const QORErrDsc* row = FindRow();
  return row ? row->key : nullptr;
}
const char* QORError::GetMsgCatalog() const { return _HasCatalog ? _Catalog.c_str() : nullptr; }
const char* QORError::GetSourceFileName() const { return _HasSourceFile ? _SourceFile.c_str() : nullptr; }
// The flag keeps "no file" apart from an empty name: the getter answers null for the first and ""
// for the second.
void QORError::SetSourceFileName(const char* file) {
  _HasSourceFile = file != nullptr;
  _SourceFile = file ? file : "";
}
int QORError::GetSourceLineNumber() const { return _Line; }
void QORError::SetSourceLineNumber(int line) { _Line = line; }

// Id 0 stands for an error without a table row. The table defined for QORError itself is empty, so
// there the search ends with null and the texts come from the message catalog.
const QORErrDsc* QORError::FindRow() const {
  if (_Id == 0) return nullptr;
  uint32_t length = 0;
  const QORErrDsc* table = nullptr;
  GetErrorTable(&length, &table);
  for (uint32_t i = 0; table && i < length; ++i)
    if (table[i].id == _Id) return &table[i];
  return nullptr;
}

// Part 0 is the request, 1 the diagnostic, 2 the advice. The common parameters in _NLS[0] win over
// the part's own list in _NLS[1 + part]; for part 1 that is _NLS[2]. A table row is tried first,
// then the catalog entry, then the bare message id.
std::string QORError::CatalogPart(int part) const {
  const std::vector<std::string>& params = !_NLS[0].empty() ? _NLS[0] : _NLS[1 + part];
  if (const QORErrDsc* row = FindRow()) {
    if (part == 2) return std::string();
    // Parameters set through SetParameters replace the NLS lists altogether here; the two are not
    // merged. The catalog branch below uses the NLS lists only.
    std::vector<std::string> typed = _Params.AsTexts();
    return qor::hostsys::BuildFromSegments(row->msg[part == 0 ? 0 : 2], typed.empty() ? params : typed);
  }
  if (const auto* e = qor::hostsys::FindCatalogEntry(GetMsgCatalog(), GetMsgId())) {
    const char* text = part == 0 ? e->request : part == 1 ? e->diagnostic : e->advice;
    return qor::hostsys::SubstituteParams(text, params);
  }
  // Without any text the id stands in for the request alone, so a full message shows it once and
  // not three times.
  if (part == 0 && _HasMsgId) return _MsgId;
  return std::string();
}

std::string QORError::GetNLSRequest() const { return CatalogPart(0); }
std::string QORError::GetNLSDiagnostic() const { return CatalogPart(1); }
std::string QORError::GetNLSAdvice() const { return CatalogPart(2); }

std::string QORError::GetNLSMessage() const {
  std::string m = GetNLSRequest();
  for (const std::string& more : {GetNLSDiagnostic(), GetNLSAdvice()})
    if (!more.empty()) {
      // The separator goes only between texts: an empty request with the diagnostic "d" gives "d",
      // not a leading line break.
      if (!m.empty()) m += '\n';
      m += more;
    }
  return m;
}
std::string QORError::GetMessageText() const { return GetNLSMessage(); }

std::string QORError::GetNLSSource() const {
  if (!_HasSourceFile) return std::string();
  return _SourceFile + " line " + std::to_string(_Line);
}
std::string QORError::GetNLSHelpFile() const { return std::string(); }
int QORError::GetNLSHelpContext() const { return 0; }

void QORError::Display() const {
  std::printf("%s\n", GetNLSMessage().c_str());
  std::fflush(stdout);
}

void QORError::PrintHistory() const {
  std::printf("%s (%s) %s\n", IsA(), GetMsgId() ? GetMsgId() : "", GetNLSSource().c_str());
  std::fflush(stdout);
}

namespace {
std::vector<std::string> Texts(int count, const char* const* texts) {
  std::vector<std::string> v;
  for (int i = 0; texts && i < count; ++i) v.emplace_back(texts[i] ? texts[i] : "");
  return v;
}
}  // namespace

// While this list is not empty it hides the three part lists below; setting it with a count of 0
// brings them back into use.
void QORError::SetNLSParameters(int count, const char* const* texts) { _NLS[0] = Texts(count, texts); }
void QORError::SetNLSRequestParams(int count, const char* const* texts) { _NLS[1] = Texts(count, texts); }
void QORError::SetNLSDiagnosticParams(int count, const char* const* texts) { _NLS[2] = Texts(count, texts); }
void QORError::SetNLSAdviceParams(int count, const char* const* texts) { _NLS[3] = Texts(count, texts); }

void QORError::SetSourceContext(const char* context) {
  _HasSourceContext = context != nullptr;
  _SourceContext = context ? context : "";
}
const char* QORError::GetSourceContext() const { return _HasSourceContext ? _SourceContext.c_str() : nullptr; }
HRESULT QORError::GetReturnCode() const { return _ReturnCode; }
void QORError::SetReturnCode(HRESULT code) { _ReturnCode = code; }
int QORError::GetInformationOnErrorType() const { return _ErrorTypeInfo; }
void QORError::SetInformationOnErrorType(int info) { _ErrorTypeInfo = info; }

QORError* QORError::CloneSelf() const { return new QORError(*this); }

// The thrown pointer adopts this object, so it must live on the heap, and a caller that wants to
// keep using it needs a reference of its own.
void QORError::raise() { throw ThrowSmartPtr(this, ThrowSmartPtr::Adopt{}); }

void QORError::GetErrorTable(uint32_t* length, const QORErrDsc** table) const {
  if (length) *length = 0;
  if (table) *table = nullptr;
}

// Hook that Throw calls after the source location is settled and just before raise.
void QORError::OnBeforeThrow(const char*, int) {}

void QORError::Throw(const char* file, int line) {
  // A location set earlier, for instance by Setup, is kept; the arguments count only when none is
  // there.
  if (!_HasSourceFile) Setup(file, line);
  OnBeforeThrow(file, line);
  raise();
  std::abort();  // raise never returns
}

QORError* QORError::Setup(const char* file, int line) {
  SetSourceFileName(file);
  SetSourceLineNumber(line);
  return this;
}

void QORError::SetParameters(int count, const char* const* texts) { _Params.Set(count, texts); }
void QORError::SetParameters(int count, const double* values) { _Params.Set(count, values); }
void QORError::SetParameters(int count, const int* values) { _Params.Set(count, values); }

// ---- QORInputError, QORInternalError

#define QOR_DEFINE_HOST_ERROR(Class)                                      \
  Class::~Class() = default;                                              \
  QOR_DEFINE_META_OBJECT(Class, QORError::MetaObject(), "System")         \
  QORError* Class::CloneSelf() const { return new Class(*this); }         \
  void Class::raise() { throw ThrowSmartPtr(this, ThrowSmartPtr::Adopt{}); }

// Each class needs its own CloneSelf and raise: the QORError versions would copy only the base
// part and throw through a pointer to the base.
QOR_DEFINE_HOST_ERROR(QORInputError)
QOR_DEFINE_HOST_ERROR(QORInternalError)

// ---- catch services

QORError* QORXHContextCxx::CatchBlockProlog(QORXHContextCxx*, int, QORError::ThrowSmartPtr& caught) {
  QORError* e = caught.Get();
  // The extra reference keeps the error alive after the caught pointer is gone; Flush gives it
  // back.
  if (e) e->AddRef();
  return e;
}

ZULTkCompatCtx::ZULTkCompatCtx() = default;
ZULTkCompatCtx::~ZULTkCompatCtx() = default;

void ZULTkCompatCtx::Rethrow(QORError::ThrowSmartPtr& caught) {
  QORError* e = caught.Get();
  // QORFatalErrorSimple aborts, so the lines below run only with an error in hand.
  if (!e) QORFatalErrorSimple("caught error != NULL", "ZULTkCompatCtx", 0);
  // raise adopts a reference while the caught pointer still holds its own, so one more is taken
  // first.
  e->AddRef();
  e->raise();
  std::abort();  // raise never returns
}

void Flush(QORError* error) {
  if (error) error->Release();
}

// ---- process stops and reports

namespace {
void Report(const char* kind, const char* expression, const char* file, int line) {
  const char* e = expression ? expression : "";
  const char* f = file ? file : "";
  // Both streams get the line and are flushed at once, because abort, which may follow, need not
  // write out buffered output.
  std::fflush(stdout);
  std::printf("%s: %s, file %s, line %d\n", kind, e, f, line);
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s, file %s, line %d\n", kind, e, f, line);
  std::fflush(stderr);
}
}  // namespace

void QORFatalErrorSimple(const char* expression, const char* file, int line) {
  Report("Fatal error", expression, file, line);
  std::abort();
}

// Unlike QORFatalErrorSimple this returns, so the caller goes on after the report.
void QORSysCheckFailureSimple(const char* expression, const char* file, int line) {
  Report("Check failure", expression, file, line);
}

void QORSysLogAbend(const char* text) {
  std::fprintf(stderr, "QORSysLogAbend: %s\n", text ? text : "");
  std::fflush(stderr);
}
