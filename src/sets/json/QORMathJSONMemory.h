// Memory running out while JSON text or BSON is read or written is the
// library's out-of-memory error, never a value cut short.
#ifndef QOR_sets_json_QORMathJSONMemory_h
#define QOR_sets_json_QORMathJSONMemory_h

#include <cstdint>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathInNoMoreMemory.h"
#include "QORMathematics/QORZULError.h"

namespace qor::sets {

[[noreturn]] inline void RaiseNoMoreMemory(uint64_t bytes, const char* source, int line) {
  QORZULThrowFunction(QORZULNoMoreMemoryError(bytes), nullptr, 0)->Throw(source, line);
}

}  // namespace qor::sets

#endif
