#include "platform/hostsys/QORSysReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/hostsys/QORSysFile.h"

namespace qor::hostsys {

bool SafeFileName(const std::string& text, std::string& out) {
  out.clear();
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    out += (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) ? '_' : c;
  }
  if (out.empty() || out == "." || out == "..") {
    out.clear();
    return false;
  }
  return true;
}

HRESULT OpenReportFile(const char* path, const char* mode, int* fileNumber) {
  if (fileNumber) *fileNumber = 0;
  if (!path || !*path || !mode || !fileNumber) return E_INVALIDARG;
  const bool truncate = std::strcmp(mode, "w+") == 0;
  if (!truncate && std::strcmp(mode, "a") != 0) return E_INVALIDARG;
  const std::string native = NativePath(path);
  // No O_TRUNC here: the file is cut only once it is known to be ours to cut.
  const int flags = O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (truncate ? O_RDWR : (O_WRONLY | O_APPEND));
  int fd;
  do fd = ::open(native.c_str(), flags, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return static_cast<HRESULT>(0x80070000u | (errno & 0xFFFF));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return E_FAIL;
  }
  std::FILE* f = ::fdopen(fd, truncate ? "w+" : "a");
  if (!f) {
    ::close(fd);
    return E_FAIL;
  }
  const HRESULT hr = AdoptStream(f, fileNumber);
  if (hr != S_OK) std::fclose(f);
  return hr;
}

}  // namespace qor::hostsys
