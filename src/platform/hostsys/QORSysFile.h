// File services of the system layer. Files are known by number (0 means no
// file); numbers are never reused within a process, so a stale number finds
// nothing instead of another file. Paths may use '\' or '/' as separator:
// callers build Windows-style paths, and '\' is read as '/'.
#ifndef QOR_platform_hostsys_QORSysFile_h
#define QOR_platform_hostsys_QORSysFile_h

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORUnicodeString.h"
#include "platform/hostsys/QORSysWholeFile.h"

// mode: "r", "w", "a", "r+", "w+" or "a+", with an optional 'b' or 't'.
// S_OK and *fileNumber > 0 on success; a negative code and 0 otherwise.
// "r" takes regular files only: a FIFO, device or directory is refused at
// once.
HRESULT QORFOpen(const char* path, const char* mode, int* fileNumber);
HRESULT QORFClose(int fileNumber);
// Writes all bytes; *written (when given) receives the count written.
HRESULT QORFWrite(int fileNumber, const void* buffer, std::size_t bytes,
                  std::size_t* written = nullptr);
// Reads one line (line end kept) into buffer, at most size - 1 bytes, always
// null-terminated. S_OK when bytes were read; a negative code at the end of
// the file, on error, or for size < 2.
HRESULT QORFGets(int fileNumber, char* buffer, int size);
// Non-zero while the file can still be read: it is open and no read has yet
// found the end with nothing left. 0 for an unknown number.
int QORFEof(int fileNumber);
// origin: 0 from the start, 1 from the current position, 2 from the end.
HRESULT QORFSeek(int fileNumber, int64_t offset, int origin);
HRESULT QORFTell(int fileNumber, int64_t* position);
// Copies a regular file; an existing target is replaced only when overwrite
// is non-zero, and then as a whole (see FileReplacement). A copy that fails
// leaves no file of its own behind.
HRESULT QORFCopy(const char* from, const char* to, int overwrite);

// 0 when the path exists with the access asked (0 existence, 2 write, 4 read,
// 6 both); negative otherwise.
int _QORFileAccess(const char* path, int mode, int reserved);
// Creates the directory (its parent must exist); 0 also when it is already
// a directory, negative on failure.
int _QORCreateDirectory(const char* path);

// Directory (without its trailing separator; "/" for the root) and file name
// of a path. E_FAIL for an empty path or one that ends with a separator.
HRESULT QORSplitPath(const QORUnicodeString& path, QORUnicodeString& directory,
                     QORUnicodeString& file);
// The same into caller buffers of the given sizes (either may be null);
// E_FAIL when a part does not fit, with both buffers left empty.
HRESULT QORSplitPathEx(const char* path, char* directory, std::size_t directorySize, char* file,
                       std::size_t fileSize);

namespace qor::hostsys {
// The path as the system reads it: '\' becomes '/'.
std::string NativePath(const char* path);
// Gives an open stream a file number (the table then owns and closes it).
// With `replacing`, the stream writes that new file: QORFClose puts it in
// its target's place when everything was written, and fails otherwise.
HRESULT AdoptStream(std::FILE* stream, int* fileNumber,
                    std::unique_ptr<FileReplacement> replacing = nullptr);
}  // namespace qor::hostsys

#endif
