// Least body until the out-of-memory error has its own class and its
// preallocated storage: a math input error with its message id, known by it.
#include "kernel/memory/QORZULNoMoreMemoryError.h"

#include <cstring>
#include <new>
#include <string>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathError.h"

QORError* QORZULNoMoreMemoryError(uint64_t bytes) {
  QORMathInError* e = nullptr;
  try {
    e = new QORMathInError("MathInNoMoreMemory_ERR_106", "QORMathematics");
  } catch (...) {
    return nullptr;  // the caller's throw path replaces it by the null-pointer error
  }
  const std::string text = std::to_string(bytes);
  const char* params[] = {text.c_str()};
  e->SetNLSRequestParams(1, params);
  e->SetNLSDiagnosticParams(1, params);
  return e;
}

bool QORZULIsANoMoreMemoryError(QORError* error) {
  const char* id = error ? error->GetMsgId() : nullptr;
  return id && std::strcmp(id, "MathInNoMoreMemory_ERR_106") == 0;
}
