/*
 * Flushes stdout before the report goes to stderr, so output still buffered is not lost when abort
 * ends the process.
 */
#include "platform/hostsys/QORSysStop.h"

#include <cstdio>
#include <cstdlib>

namespace qor::hostsys {

void Stop(const char* expression, const char* file, int line) {
  std::fflush(stdout);
  std::fprintf(stderr, "<** fatal: %s (%s, line %d)\n", expression ? expression : "", file ? file : "",
               line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace qor::hostsys
