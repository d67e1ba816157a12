// Lines of outside files reach callers through QORFGets: whatever the bytes,
// each read stays inside the caller's buffer, is terminated, and the reads
// give back the whole file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/hostsys/QORSysFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = ::memfd_create("qor-fgets", 0);
  if (fd < 0) return 0;
  if (size && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  int f = 0;
  if (QORFOpen(path.c_str(), "rb", &f) != S_OK) {
    ::close(fd);
    return 0;
  }
  int bufSize = 2 + (size ? data[0] % 30 : 0);
  char guard[64];
  std::memset(guard, 0x5A, sizeof guard);
  std::string back;
  while (QORFEof(f)) {
    if (QORFGets(f, guard, bufSize) != S_OK) break;
    std::size_t n = ::strnlen(guard, static_cast<std::size_t>(bufSize));
    if (n >= static_cast<std::size_t>(bufSize)) std::abort();  // not terminated inside
    for (int i = bufSize; i < 64; ++i)
      if (guard[i] != 0x5A) std::abort();  // written past the buffer
    back.append(guard, n);
  }
  QORFClose(f);
  ::close(fd);
  // NUL bytes in the file cut what a line shows; without them all comes back.
  std::string all = size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  if (all.find('\0') == std::string::npos && back != all) std::abort();
  return 0;
}
