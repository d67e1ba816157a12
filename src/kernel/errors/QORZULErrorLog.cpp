/*
 * Keeps a linked list of failed operations, each with its own clone of the error, and prints it
 * newest first. Open creates the single log and Close deletes it with its entries. Log adds at the
 * head, and Print walks from there without changing anything.
 */
#include "QORMathematics/QORZULErrorLog.h"

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "kernel/hooks/QORKernelHooks.h"
#include "kernel/memory/QORZULPooledNew.h"

namespace {
// Stands in when the operation is null or its copy cannot be allocated. The destructor recognises
// it by address, since it must not be freed.
char kUnnamed[] = "?";
const std::string kStars(58, '*');
}  // namespace

QORZUL_DEFINE_POOLED_NEW_N(QORZULErrorLogged, "TEMP", 3)

QORZULErrorLog* QORZULErrorLog::_Log = nullptr;

void QORZULErrorLog::Open() {
  if (!_Log) _Log = new QORZULErrorLog();
}

void QORZULErrorLog::Close() {
  delete _Log;
  _Log = nullptr;
}

void QORZULErrorLog::Log(const char* operation, QORError* error) {
  char* name = kUnnamed;
  if (operation) {
    std::size_t n = std::strlen(operation) + 1;
    if (char* copy = static_cast<char*>(std::malloc(n))) {
      std::memcpy(copy, operation, n);
      name = copy;
    }
  }
  // The log owns the clone, so the entry stays valid after the thrown error is released.
  _Newest = new Entry{name, error ? error->CloneSelf() : nullptr, _Newest};
}

void QORZULErrorLog::Print(QORZULOutput& output) const {
  if (std::ostream* os = qor::kernel::Upward().harnessConvert(output)) Print(*os);
}

void QORZULErrorLog::Print(std::ostream& os) const {
  for (const Entry* e = _Newest; e; e = e->next) {
    os << kStars << '\n';
    os << " Error in Operator : " << '"' << e->operation << '"' << '\n';
    if (e->error) {
      const char* file = e->error->GetSourceFileName();
      const int line = e->error->GetSourceLineNumber();
      if (file) {
        os << "    Fichier : " << '"' << file << '"' << '\n';
        os << "    Ligne   : " << line << "\n\n";
      }
      os << "    Message : \n--------------------------" << '\n';
      os << e->error->GetNLSMessage() << '\n';
    }
    os << kStars << '\n';
  }
  os.flush();
}

QORZULErrorLog::~QORZULErrorLog() {
  while (Entry* e = _Newest) {
    _Newest = e->next;
    if (e->operation != kUnnamed) std::free(e->operation);
    Flush(e->error);
    delete e;
  }
}
