#include "QORMathematics/QORZULProgressData.h"

#include "QORMathematics/QORError.h"

QORZULProgressData::~QORZULProgressData() { Flush(_Error); }

HRESULT QORZULProgressData::GetError(QORError*& error) const {
  error = _Error;
  return _Error ? S_OK : S_FALSE;
}

HRESULT QORZULProgressData::SetError(QORError* error) {
  // The new reference first: storing the error already held must not free it.
  if (error) error->AddRef();
  QORError* old = _Error;
  _Error = error;
  Flush(old);
  return _Error ? S_OK : S_FALSE;
}

HRESULT QORZULProgressData::GetInterruption(unsigned char& flag) const {
  flag = _Interruption;
  return S_OK;
}

HRESULT QORZULProgressData::SetInterruption(unsigned char flag) {
  _Interruption = flag;
  return S_OK;
}

HRESULT QORZULProgressData::GetProgressValues(uint32_t& current, uint32_t& total) const {
  current = _Current;
  total = _Total;
  return S_OK;
}

HRESULT QORZULProgressData::SetProgressValues(uint32_t current, uint32_t total) {
  _Current = current;
  _Total = total;
  return S_OK;
}

HRESULT QORZULProgressData::Init() {
  // Released, not dropped: a dropped error would never be destroyed.
  Flush(_Error);
  _Error = nullptr;
  _Interruption = 0;
  _Current = _Total = 0;
  return S_OK;
}
