/*
 * Extracts one kB figure from the line-based texts of /proc and returns it in bytes. A file is
 * read into a fixed stack buffer, then searched line by line for the key, and the digits after the
 * colon are parsed; a failure at any step gives 0.
 */
#include "platform/os/QOROsProcFigures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qor::os {

namespace {

// Enough for every /proc text read here; a longer one is cut, not grown.
constexpr size_t kMaxText = 16 * 1024;

int64_t ParseKilobytes(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i == s.size() || s[i] < '0' || s[i] > '9') return 0;
  int64_t kb = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Tested before multiplying, so neither the next digit nor the final factor of 1024 can
    // overflow.
    if (kb > (INT64_MAX / 1024 - (s[i] - '0')) / 10) return 0;
    kb = kb * 10 + (s[i] - '0');
  }
  return kb * 1024;
}

}  // namespace

int64_t ProcFigureBytes(std::string_view text, std::string_view key) {
  if (key.empty()) return 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // Requiring the colon right after the key keeps "Vm" from matching a "VmRSS:" line.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':')
      return ParseKilobytes(line.substr(key.size() + 1));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return 0;
}

int64_t ProcFileFigureBytes(const char* path, std::string_view key) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[kMaxText];
  size_t n = 0;
  while (n < sizeof text) {
    // A read may return less than asked, so it repeats until end of file, an error or a full
    // buffer.
    const ssize_t r = ::read(fd, text + n, sizeof text - n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    n += static_cast<size_t>(r);
  }
  ::close(fd);
  return ProcFigureBytes(std::string_view(text, n), key);
}

int64_t CommittedBytes() { return ProcFileFigureBytes("/proc/meminfo", "Committed_AS"); }

}  // namespace qor::os
