/*
 * Gives callers numbered files, plus copying, access tests, directory creation and path splitting,
 * on top of the C library and POSIX calls. QORFOpen and AdoptStream enter a stream in one locked
 * table and hand out its number; reading, writing and seeking find the stream by that number until
 * QORFClose takes it out and closes it. A stream adopted with a FileReplacement takes its target's
 * place at that close. Paths pass through NativePath, so backslashes work as separators.
 */
#include "platform/hostsys/QORSysFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/hostsys/QORSysWholeFile.h"

namespace qor::hostsys {

std::string NativePath(const char* path) {
  std::string p(path ? path : "");
  // One character replaces one, so positions stay the same, which Split relies on.
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

}  // namespace qor::hostsys

namespace {

struct OpenFile {
  FILE* stream;
  bool exhausted;  // a read found the end with nothing left
  // Set for a new file that takes its target's place when closed whole.
  std::unique_ptr<qor::hostsys::FileReplacement> replacing;
};

// The table is never destroyed: reports are written during unload.
struct FileTable {
  std::mutex lock;
  std::map<int, OpenFile> files;
  int last = 0;
};

FileTable& Table() {
  static FileTable* t = new FileTable;
  return *t;
}

OpenFile* Find(int number) {
  FileTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  // The pointer outlives the lock because map nodes do not move, but it holds only until QORFClose
  // erases that number.
  auto it = t.files.find(number);
  return it == t.files.end() ? nullptr : &it->second;
}

// The C library's mode for ours; empty when the mode is not one we accept.
std::string CheckedMode(const char* mode) {
  if (!mode) return "";
  std::string m;
  char kind = mode[0];
  if (kind != 'r' && kind != 'w' && kind != 'a') return "";
  m += kind;
  bool plus = false, binary = false;
  // '+' and one of 'b' or 't' may follow, once each and in either order: "rb+" gives "r+e", "rt"
  // gives "re", and "rw" is refused.
  for (const char* p = mode + 1; *p; ++p) {
    if (*p == '+' && !plus) plus = true;
    else if ((*p == 'b' || *p == 't') && !binary) binary = true;  // no text mode on Linux
    else return "";
  }
  if (plus) m += '+';
  return m + "e";  // close on exec
}

// Must run before another call can change errno. A missing file gives E_FAIL; other errors go into
// the low 16 bits, so EACCES, 13 on Linux, gives 0x8007000D.
HRESULT FromErrno() { return errno == ENOENT ? E_FAIL : static_cast<HRESULT>(0x80070000u | (errno & 0xFFFF)); }

}  // namespace

HRESULT QORFOpen(const char* path, const char* mode, int* fileNumber) {
  if (fileNumber) *fileNumber = 0;
  std::string m = CheckedMode(mode);
  if (!path || !*path || !fileNumber || m.empty()) return E_INVALIDARG;
  std::string native = qor::hostsys::NativePath(path);
  FILE* f = nullptr;
  if (m == "re") {
    // A reader never waits on a FIFO nor reads a device without end.
    const int fd = qor::hostsys::OpenRegularFile(native);
    if (fd < 0) return FromErrno();
    f = ::fdopen(fd, "r");
    if (!f) {
      // Taken before close, which may overwrite errno.
      const HRESULT hr = FromErrno();
      ::close(fd);
      return hr;
    }
  } else {
    f = std::fopen(native.c_str(), m.c_str());
  }
  if (!f) return FromErrno();
  FileTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  *fileNumber = ++t.last;
  // Numbers count up from 1 and are not reused after a close, so 0 can stand for no file.
  t.files[*fileNumber] = {f, false, nullptr};
  return S_OK;
}

namespace qor::hostsys {

HRESULT AdoptStream(std::FILE* stream, int* fileNumber, std::unique_ptr<FileReplacement> replacing) {
  if (fileNumber) *fileNumber = 0;
  if (!stream || !fileNumber) return E_INVALIDARG;
  FileTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  *fileNumber = ++t.last;
  t.files[*fileNumber] = {stream, false, std::move(replacing)};
  return S_OK;
}

}  // namespace qor::hostsys

HRESULT QORFClose(int fileNumber) {
  FILE* f = nullptr;
  std::unique_ptr<qor::hostsys::FileReplacement> replacing;
  {
    // The entry leaves the table under the lock, so a second close of the number gets
    // E_INVALIDARG, and the flush and commit run without holding up other files.
    FileTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.files.find(fileNumber);
    if (it == t.files.end()) return E_INVALIDARG;
    f = it->second.stream;
    replacing = std::move(it->second.replacing);
    t.files.erase(it);
  }
  bool ok = true;
  if (replacing) {
    // Only a file written whole takes the target's place.
    ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = ok && replacing->Commit();
    if (!ok) replacing->Abandon();
  }
  // fclose stands first in the test so that it runs even after an earlier failure; otherwise the
  // stream would leak.
  ok = std::fclose(f) == 0 && ok;
  return ok ? S_OK : E_FAIL;
}

HRESULT QORFWrite(int fileNumber, const void* buffer, std::size_t bytes, std::size_t* written) {
  if (written) *written = 0;
  OpenFile* f = Find(fileNumber);
  if (!f || (!buffer && bytes)) return E_INVALIDARG;
  std::size_t n = bytes ? std::fwrite(buffer, 1, bytes, f->stream) : 0;
  if (written) *written = n;
  return n == bytes ? S_OK : E_FAIL;
}

HRESULT QORFGets(int fileNumber, char* buffer, int size) {
  OpenFile* f = Find(fileNumber);
  if (!f || !buffer || size < 2) {
    if (buffer && size > 0) buffer[0] = '\0';
    return E_INVALIDARG;
  }
  buffer[0] = '\0';
  // fgets takes at most size - 1 characters and keeps the newline, so a longer line arrives in
  // pieces over several calls.
  if (!std::fgets(buffer, size, f->stream)) {
    buffer[0] = '\0';
    f->exhausted = true;
    return E_FAIL;
  }
  return S_OK;
}

int QORFEof(int fileNumber) {
  OpenFile* f = Find(fileNumber);
  // The answer is 1 while reading may go on, and 0 after a failed QORFGets, a stream error or for
  // an unknown number. Just after the last line it is still 1, until the next QORFGets finds
  // nothing.
  return f && !f->exhausted && !std::ferror(f->stream) ? 1 : 0;
}

HRESULT QORFSeek(int fileNumber, int64_t offset, int origin) {
  OpenFile* f = Find(fileNumber);
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (!f || origin < 0 || origin > 2) return E_INVALIDARG;
  if (::fseeko(f->stream, static_cast<off_t>(offset), kWhence[origin]) != 0) return E_FAIL;
  f->exhausted = false;
  return S_OK;
}

HRESULT QORFTell(int fileNumber, int64_t* position) {
  OpenFile* f = Find(fileNumber);
  if (!f || !position) return E_INVALIDARG;
  off_t at = ::ftello(f->stream);
  if (at < 0) return E_FAIL;
  *position = static_cast<int64_t>(at);
  return S_OK;
}

HRESULT QORFCopy(const char* from, const char* to, int overwrite) {
  if (!from || !to || !*from || !*to) return E_INVALIDARG;
  std::string src = qor::hostsys::NativePath(from), dst = qor::hostsys::NativePath(to);
  const int in = qor::hostsys::OpenRegularFile(src);
  if (in < 0) return FromErrno();
  qor::hostsys::FileReplacement copy;
  if (!copy.Begin(dst, 0644)) {
    const HRESULT hr = FromErrno();
    ::close(in);
    return hr;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    // A signal that interrupts the read is no error, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!copy.WriteAll(buf, static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(in);
  // Commit is reached only when the source was read to its end and all of it written, so a partial
  // copy is not committed.
  return ok && copy.Commit(overwrite != 0) ? S_OK : E_FAIL;
}

int _QORFileAccess(const char* path, int mode, int) {
  if (!path || !*path) return -1;
  int how = F_OK;
  // The value 2 asks for write access and 4 for read access; 6 asks for both, and 0 only whether
  // the path exists.
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return ::access(qor::hostsys::NativePath(path).c_str(), how) == 0 ? 0 : -1;
}

int _QORCreateDirectory(const char* path) {
  if (!path || !*path) return -1;
  std::string p = qor::hostsys::NativePath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (::mkdir(p.c_str(), 0777) == 0) return 0;
  struct stat st;
  // A directory that already exists counts as success, a plain file of that name does not. errno
  // is tested before stat can change it.
  return errno == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

namespace {

bool Split(const std::string& path, std::string& dir, std::string& file) {
  std::string p = qor::hostsys::NativePath(path.c_str());
  if (p.empty() || p.back() == '/') return false;
  // Found in the converted copy but used to cut the original: "a\b/c.txt" gives "a\b" and "c.txt",
  // and "/f" gives "/" and "f".
  std::string::size_type slash = p.rfind('/');
  if (slash == std::string::npos) {
    dir.clear();
    file = p;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);  // the caller's separators are kept
    file = path.substr(slash + 1);
  }
  return true;
}

}  // namespace

HRESULT QORSplitPath(const QORUnicodeString& path, QORUnicodeString& directory,
                     QORUnicodeString& file) {
  std::string d, f;
  // The parts go to locals first, so a failure leaves both outputs as they were.
  if (!Split(path.GetString(), d, f)) return E_FAIL;
  directory = QORUnicodeString(d);
  file = QORUnicodeString(f);
  return S_OK;
}

HRESULT QORSplitPathEx(const char* path, char* directory, std::size_t directorySize, char* file,
                       std::size_t fileSize) {
  if (directory && directorySize) directory[0] = '\0';
  if (file && fileSize) file[0] = '\0';
  std::string d, f;
  if (!path || !Split(path, d, f)) return E_FAIL;
  // Both sizes are tested before either copy, so no single part is delivered alone. The terminator
  // needs room too: "c.txt" takes 6 bytes. A null buffer skips that part.
  if ((directory && d.size() >= directorySize) || (file && f.size() >= fileSize)) return E_FAIL;
  if (directory) std::memcpy(directory, d.c_str(), d.size() + 1);
  if (file) std::memcpy(file, f.c_str(), f.size() + 1);
  return S_OK;
}
