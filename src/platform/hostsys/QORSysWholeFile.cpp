#include "platform/hostsys/QORSysWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace qor::hostsys {

namespace {

// The directory part (empty for a bare name, else ending with '/') and the
// last component.
void SplitAtLastSlash(const std::string& path, std::string& dir, std::string& base) {
  const std::string::size_type slash = path.rfind('/');
  dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  base = slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name nobody else uses: the process, a counter and the clock. O_EXCL
// settles the rare clash.
std::string TempName(const std::string& dir, const std::string& base) {
  static std::atomic<uint64_t> counter{0};
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  const uint64_t mix = (static_cast<uint64_t>(::getpid()) << 40) ^ (counter.fetch_add(1) << 24) ^
                       static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 30);
  char tail[32];
  std::snprintf(tail, sizeof tail, ".%016llx.new", static_cast<unsigned long long>(mix));
  // Long names are cut so that the new one still fits a directory entry.
  return dir + "." + base.substr(0, 200) + tail;
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int OpenRegularFile(const std::string& path) {
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

FileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& text) {
  text.clear();
  const int fd = OpenRegularFile(path);
  if (fd < 0) return errno == EINVAL ? FileRead::NotRegular : FileRead::Missing;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0)
    text.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
  char buf[65536];
  for (;;) {
    // One byte past the limit tells a file of exactly `limit` bytes from a longer one.
    const std::size_t room = limit - text.size() + 1;
    const ssize_t got = ::read(fd, buf, std::min(sizeof buf, room));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      text.clear();
      return FileRead::Failed;
    }
    if (got == 0) return FileRead::Read;
    const std::size_t n = static_cast<std::size_t>(got);
    if (n >= room) {
      text.append(buf, n - 1);
      return FileRead::TooLarge;
    }
    text.append(buf, n);
  }
}

bool FileReplacement::Begin(const std::string& path, unsigned mode) {
  Abandon();
  std::string dir, base;
  SplitAtLastSlash(path, dir, base);
  if (base.empty() || base == "." || base == "..") {
    errno = EISDIR;
    return false;
  }
  struct stat st;
  bool keepMode = false;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      // A file the caller may not write stays as it is, as it would for an
      // open that truncates.
      if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
      keepMode = true;
    } else if (!S_ISLNK(st.st_mode)) {
      errno = EINVAL;
      return false;
    }
  } else if (errno != ENOENT) {
    return false;
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string temp = TempName(dir, base);
    int fd;
    do fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    _Target = path;
    _Temp = temp;
    _Fd = fd;
    _OwnsFd = true;
    if (keepMode && ::fchmod(fd, st.st_mode & 0777) != 0) {
      Abandon();
      return false;
    }
    return true;
  }
  return false;
}

bool FileReplacement::WriteAll(const void* data, std::size_t bytes) {
  if (_Fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t w = ::write(_Fd, p, bytes);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    bytes -= static_cast<std::size_t>(w);
  }
  return true;
}

bool FileReplacement::Commit(bool replace) {
  if (_Fd < 0 || _Temp.empty()) return false;
  // A full disk may show only here.
  if (::fsync(_Fd) != 0) {
    Abandon();
    return false;
  }
  if (_OwnsFd) {
    const int fd = _Fd;
    _Fd = -1;
    if (::close(fd) != 0) {
      Abandon();
      return false;
    }
  }
  // A second name fails when the target exists, so nothing is replaced.
  const bool placed = replace ? ::rename(_Temp.c_str(), _Target.c_str()) == 0
                              : ::link(_Temp.c_str(), _Target.c_str()) == 0;
  if (!placed) {
    Abandon();
    return false;
  }
  if (!replace) ::unlink(_Temp.c_str());
  _Temp.clear();
  _Fd = -1;
  std::string dir, base;
  SplitAtLastSlash(_Target, dir, base);
  // The new file is in place once renamed; syncing the directory only makes
  // that last, and its failure cannot give the old file back.
  SyncDirectory(dir);
  return true;
}

void FileReplacement::CloseOwned() {
  if (_Fd >= 0 && _OwnsFd) ::close(_Fd);
  _Fd = -1;
}

void FileReplacement::Abandon() {
  const int saved = errno;
  CloseOwned();
  if (!_Temp.empty()) ::unlink(_Temp.c_str());
  _Temp.clear();
  errno = saved;
}

bool ReplaceFile(const std::string& path, const void* data, std::size_t bytes, unsigned mode) {
  FileReplacement file;
  return file.Begin(path, mode) && file.WriteAll(data, bytes) && file.Commit();
}

}  // namespace qor::hostsys
