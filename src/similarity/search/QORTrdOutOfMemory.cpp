/*
 * Throws the library's out-of-memory error, either out to the caller or into a handler right here
 * that returns it as a pointer through the given context.
 */
#include "similarity/search/QORTrdOutOfMemory.h"

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace qor::similarity {

void RaiseNoMoreMemory(const char* source, int line) {
  // The standard exception does not tell the size that failed.
  QORZULThrowFunction(QORZULNoMoreMemoryError(0), nullptr, 0)->Throw(source, line);
}

QORError* CaughtNoMoreMemory(QORXHContextCxx& context, const char* source, int line) {
  try {
    // RaiseNoMoreMemory does not return, so no value is needed after the catch.
    RaiseNoMoreMemory(source, line);
  } catch (QORError::ThrowSmartPtr& e) {
    return QORXHContextCxx::CatchBlockProlog(&context, 0, e);
  }
}

}  // namespace qor::similarity
