// Host error classes and their raise-and-catch services.
//
// An error is raised by Throw(file, line), which runs OnBeforeThrow and then
// the virtual raise(): raise throws the class's ThrowSmartPtr, a one-pointer
// object that holds one reference to the error. The smart-pointer classes
// mirror the error classes, so a handler of a base's ThrowSmartPtr catches
// the errors of every class below it. Catch by reference.
#ifndef QORMathematics_QORError_h
#define QORMathematics_QORError_h

#include <cstdint>
#include <string>
#include <vector>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORBaseUnknown.h"

// One message of an error-table row: the text without its parameters and the
// codes that rebuild it: 0x80 + n takes the next n characters of the text,
// '1' to '9' inserts that parameter.
struct QORMsgDsc {
  const char* text;
  int32_t count;
  unsigned char codes[12];
};

// A row of an error class's table: title, (empty), diagnostic, (empty).
struct QORErrDsc {
  uint32_t id;
  const char* key;
  QORMsgDsc msg[4];
};

// Typed parameters of an error. String parameters are owned copies.
class QOR_API QORErrParams {
 public:
  QORErrParams() = default;
  QORErrParams(const QORErrParams& o);
  QORErrParams& operator=(const QORErrParams& o);
  ~QORErrParams();

  void Set(int count, const int* values);
  void Set(int count, const double* values);
  void Set(int count, const char* const* values);

  int GetIntCount() const { return static_cast<int>(_Ints.size()); }
  int GetDoubleCount() const { return static_cast<int>(_Doubles.size()); }
  int GetStringCount() const { return static_cast<int>(_Strings.size()); }
  const int* GetInts() const { return _Ints.data(); }
  const double* GetDoubles() const { return _Doubles.data(); }
  // The string parameters as stored (array of GetStringCount() texts).
  const char* const* GetStrings() const { return _Strings.data(); }
  // Message parameters in order: strings, then doubles, then integers, as text.
  std::vector<std::string> AsTexts() const;

 private:
  void FreeStrings();
  std::vector<int> _Ints;
  std::vector<double> _Doubles;
  std::vector<char*> _Strings;
};

class QOR_API QORError : public QORBaseUnknown {
 public:
  class QOR_API ThrowSmartPtr {
   public:
    // Takes over one reference of the error (the raiser's).
    struct Adopt {};
    ThrowSmartPtr(QORError* error, Adopt) noexcept : _Error(error) {}
    ThrowSmartPtr(const ThrowSmartPtr& o) noexcept : _Error(o._Error) {
      if (_Error) _Error->AddRef();
    }
    ThrowSmartPtr& operator=(const ThrowSmartPtr&) = delete;
    ~ThrowSmartPtr() {
      if (_Error) _Error->Release();
    }
    QORError* operator->() const noexcept { return _Error; }
    QORError* Get() const noexcept { return _Error; }

   protected:
    QORError* _Error;
  };

  explicit QORError(uint32_t id);
  QORError(uint32_t id, const char* msgId, const char* catalog);
  QORError(const char* msgId, const char* catalog);
  QORError(const QORError& o);
  QORError& operator=(const QORError& o);
  ~QORError() override;

  QOR_DECLARE_META_OBJECT()

  virtual uint32_t GetId() const;
  virtual const char* GetMsgId() const;       // null when none
  virtual const char* GetMsgCatalog() const;  // null when none
  virtual const char* GetSourceFileName() const;
  virtual void SetSourceFileName(const char* file);
  virtual int GetSourceLineNumber() const;
  virtual void SetSourceLineNumber(int line);
  // The whole message: request, then diagnostic and advice when present.
  virtual std::string GetMessageText() const;
  virtual std::string GetNLSMessage() const;
  virtual std::string GetNLSRequest() const;
  virtual std::string GetNLSDiagnostic() const;
  virtual std::string GetNLSAdvice() const;
  virtual std::string GetNLSSource() const;
  virtual std::string GetNLSHelpFile() const;
  virtual int GetNLSHelpContext() const;
  // Writes the message to standard output.
  virtual void Display() const;
  virtual void PrintHistory() const;
  virtual void SetNLSParameters(int count, const char* const* texts);
  virtual void SetNLSRequestParams(int count, const char* const* texts);
  virtual void SetNLSDiagnosticParams(int count, const char* const* texts);
  virtual void SetNLSAdviceParams(int count, const char* const* texts);
  virtual void SetSourceContext(const char* context);
  virtual const char* GetSourceContext() const;
  virtual HRESULT GetReturnCode() const;
  virtual void SetReturnCode(HRESULT code);
  virtual int GetInformationOnErrorType() const;
  virtual void SetInformationOnErrorType(int info);
  // A new error of the same class (one reference), or null.
  virtual QORError* CloneSelf() const;
  // Throws this error as its class's ThrowSmartPtr, taking over one reference.
  [[noreturn]] virtual void raise();
  virtual void GetErrorTable(uint32_t* length, const QORErrDsc** table) const;
  // The step before every throw; the host's does nothing.
  virtual void OnBeforeThrow(const char* file, int line);

  // Calls OnBeforeThrow, then raise; an error that does not know its source
  // yet takes the file and line.
  [[noreturn]] void Throw(const char* file, int line);
  QORError* Setup(const char* file, int line);

  void SetParameters(int count, const char* const* texts);
  void SetParameters(int count, const double* values);
  void SetParameters(int count, const int* values);
  QORErrParams& GetErrParams() { return _Params; }
  const QORErrParams& GetErrParams() const { return _Params; }

  // The NLS lists as set (general, request, diagnostic, advice).
  const std::vector<std::string>& GetNLSParameters() const { return _NLS[0]; }
  const std::vector<std::string>& GetNLSRequestParams() const { return _NLS[1]; }
  const std::vector<std::string>& GetNLSDiagnosticParams() const { return _NLS[2]; }
  const std::vector<std::string>& GetNLSAdviceParams() const { return _NLS[3]; }

 private:
  // The row of the error table for the id, or null.
  const QORErrDsc* FindRow() const;
  // Text of one catalogue part (0 request, 1 diagnostic, 2 advice).
  std::string CatalogPart(int part) const;

  uint32_t _Id;
  std::string _MsgId, _Catalog, _SourceFile, _SourceContext;
  bool _HasMsgId, _HasCatalog, _HasSourceFile, _HasSourceContext;
  int _Line;
  HRESULT _ReturnCode;
  int _ErrorTypeInfo;
  std::vector<std::string> _NLS[4];
  QORErrParams _Params;
};

// The smart pointer of an error class, derived from its base class's.
#define QOR_DECLARE_THROW_SMART_PTR(SmartBase)                \
 public:                                                      \
  class QOR_API ThrowSmartPtr : public SmartBase::ThrowSmartPtr { \
   public:                                                    \
    using SmartBase::ThrowSmartPtr::ThrowSmartPtr;            \
  };

// The members the two host subclasses add to QORError.
#define QOR_HOST_ERROR_MEMBERS(Class)          \
  QOR_DECLARE_THROW_SMART_PTR(QORError)        \
  using QORError::QORError;                    \
  Class(const Class&) = default;               \
  Class& operator=(const Class&) = default;    \
  ~Class() override;                           \
  QOR_DECLARE_META_OBJECT()                    \
  QORError* CloneSelf() const override;        \
  [[noreturn]] void raise() override;

class QOR_API QORInputError : public QORError {
  QOR_HOST_ERROR_MEMBERS(QORInputError)
};

class QOR_API QORInternalError : public QORError {
  QOR_HOST_ERROR_MEMBERS(QORInternalError)
};

// Catch-block services. A protected region is a ZULTkCompatCtx; in a handler
// CatchBlockProlog hands over the caught error with one reference that the
// block owns: Flush releases it, or it is kept or raised again.
class QOR_API QORXHContextCxx {
 public:
  QORXHContextCxx() = default;
  QORXHContextCxx(const QORXHContextCxx&) = delete;
  QORXHContextCxx& operator=(const QORXHContextCxx&) = delete;
  static QORError* CatchBlockProlog(QORXHContextCxx* context, int kind, QORError::ThrowSmartPtr& caught);
};

class QOR_API ZULTkCompatCtx : public QORXHContextCxx {
 public:
  ZULTkCompatCtx();
  ~ZULTkCompatCtx();
  // Raises the caught error again with its own class's smart pointer.
  [[noreturn]] static void Rethrow(QORError::ThrowSmartPtr& caught);
};

// Releases an error handed over by CatchBlockProlog (null is accepted).
QOR_API void Flush(QORError* error);

// Broken invariant: prints the expression, file and line and stops the process.
[[noreturn]] QOR_API void QORFatalErrorSimple(const char* expression, const char* file, int line);
// Broken chain: prints the same report and returns.
QOR_API void QORSysCheckFailureSimple(const char* expression, const char* file, int line);
// Appends an entry to the abend log.
QOR_API void QORSysLogAbend(const char* text);

#endif
