// Least body until the out-of-memory error has its own class: known by its
// message id.
#include "kernel/memory/QORZULNoMoreMemoryError.h"

#include <cstring>

#include "QORMathematics/QORError.h"

bool QORZULIsANoMoreMemoryError(QORError* error) {
  const char* id = error ? error->GetMsgId() : nullptr;
  return id && std::strcmp(id, "MathInNoMoreMemory_ERR_106") == 0;
}
