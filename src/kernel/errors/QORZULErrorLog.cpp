#include "kernel/errors/QORZULErrorLog.h"

#include <cstdlib>
#include <cstring>

namespace {
char kUnnamed[] = "?";
}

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
  _Newest = new Entry{name, error ? error->CloneSelf() : nullptr, _Newest};
}

QORZULErrorLog::~QORZULErrorLog() {
  while (Entry* e = _Newest) {
    _Newest = e->next;
    if (e->operation != kUnnamed) std::free(e->operation);
    Flush(e->error);
    delete e;
  }
}
