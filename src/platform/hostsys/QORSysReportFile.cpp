/*
 * Makes file names from outside text and opens report files as numbered streams. Both modes finish
 * in AdoptStream, which owns the stream once it succeeds. Mode "w+" hands over the pending
 * replacement as well, while "a" writes straight into the file in place.
 */
#include "platform/hostsys/QORSysReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysWholeFile.h"

namespace qor::hostsys {

bool SafeFileName(const std::string& text, std::string& out) {
  out.clear();
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up, as in UTF-8 text, would otherwise compare below
    // 0x20 and be replaced.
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
  const bool replace = std::strcmp(mode, "w+") == 0;
  if (!replace && std::strcmp(mode, "a") != 0) return E_INVALIDARG;
  const std::string native = NativePath(path);
  // Puts errno in the low 16 bits: 2 gives 0x80070002. It must run before another call can change
  // errno.
  auto errorCode = [] { return static_cast<HRESULT>(0x80070000u | (errno & 0xFFFF)); };
  if (replace) {
    // A new file that takes the old one's place at QORFClose: a report cut
    // short never replaces the previous one.
    auto file = std::make_unique<FileReplacement>();
    if (!file->Begin(native, 0644)) return errorCode();
    std::FILE* f = ::fdopen(file->Descriptor(), "w+");
    if (!f) return E_FAIL;
    file->GiveDescriptorAway();
    const HRESULT hr = AdoptStream(f, fileNumber, std::move(file));
    if (hr != S_OK) std::fclose(f);
    return hr;
  }
  int fd;
  // O_NONBLOCK keeps a FIFO without a reader from holding up the open; the fstat below then
  // refuses whatever is not a regular file.
  do fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errorCode();
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return E_FAIL;
  }
  std::FILE* f = ::fdopen(fd, "a");
  if (!f) {
    ::close(fd);
    return E_FAIL;
  }
  const HRESULT hr = AdoptStream(f, fileNumber);
  if (hr != S_OK) std::fclose(f);
  return hr;
}

}  // namespace qor::hostsys
