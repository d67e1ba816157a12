// Progress of a long operation: an interruption flag, current and total
// progress, and an error holding one reference.
#ifndef QORMathematics_QORZULProgressData_h
#define QORMathematics_QORZULProgressData_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORError;

class QOR_API QORZULProgressData {
 public:
  QORZULProgressData() = default;
  QORZULProgressData(const QORZULProgressData&) = delete;
  QORZULProgressData& operator=(const QORZULProgressData&) = delete;
  // Releases the stored error.
  virtual ~QORZULProgressData();

  // S_OK with the stored error, S_FALSE when there is none.
  HRESULT GetError(QORError*& error) const;
  // Stores the error with one reference of its own and releases the old one;
  // S_FALSE when the stored error is now null, else S_OK.
  HRESULT SetError(QORError* error);
  HRESULT GetInterruption(unsigned char& flag) const;
  HRESULT SetInterruption(unsigned char flag);
  HRESULT GetProgressValues(uint32_t& current, uint32_t& total) const;
  HRESULT SetProgressValues(uint32_t current, uint32_t total);

 protected:
  // Back to the constructed state; the stored error is released.
  HRESULT Init();

 private:
  unsigned char _Interruption = 0;
  uint32_t _Current = 0;
  uint32_t _Total = 0;
  QORError* _Error = nullptr;
};

#endif
