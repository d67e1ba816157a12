// Files that callers name, read and written whole. Reading never blocks and
// takes regular files only, up to a limit the caller states; writing puts a
// complete new file in the old one's place or leaves the old one as it was.
#ifndef QOR_platform_hostsys_QORSysWholeFile_h
#define QOR_platform_hostsys_QORSysWholeFile_h

#include <cstddef>
#include <string>

namespace qor::hostsys {

// Opens a file for reading without blocking (a FIFO without a writer would
// hold the open for ever). -1 with errno set when it cannot be opened or is
// not a regular file (EINVAL then): FIFOs, devices, directories and sockets
// are refused at once. The descriptor is closed on exec.
int OpenRegularFile(const std::string& path);

enum class FileRead {
  Read,        // the whole file is in the text
  Missing,     // it cannot be opened
  NotRegular,  // a FIFO, a device, a directory, ...
  TooLarge,    // more than the limit: the text holds its first `limit` bytes
  Failed,      // a read failed; the text is empty
};

// Reads the file into `text`, at most `limit` bytes (below SIZE_MAX).
// Memory running out raises std::bad_alloc.
FileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& text);

// A new file created beside `path` that takes its place only when committed.
// What stands at `path` until then is never opened: a symbolic link there is
// replaced, not followed; a FIFO, device, directory or socket is refused.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the new file, exclusively and never through a link, with the
  // permissions a new file gets from `mode` and the umask, or those of the
  // regular file it will replace. False (errno set) when it cannot.
  bool Begin(const std::string& path, unsigned mode);
  // The new file's descriptor, open for reading and writing.
  int Descriptor() const { return _Fd; }
  // The descriptor now belongs to a stream, which closes it; it must stay
  // open until Commit or Abandon.
  void GiveDescriptorAway() { _OwnsFd = false; }
  // Writes all bytes at the current position.
  bool WriteAll(const void* data, std::size_t bytes);
  // Flushes the new file to the disk and renames it over the target; with
  // `replace` false it takes the target's name only when nothing stands
  // there. False (the new file removed, the target untouched) when any step
  // fails.
  bool Commit(bool replace = true);
  // Removes the new file; the target stays as it was.
  void Abandon();

 private:
  void CloseOwned();

  std::string _Target, _Temp;
  int _Fd = -1;
  bool _OwnsFd = true;
};

// The whole replacement in one call: the bytes become the file at `path`.
bool ReplaceFile(const std::string& path, const void* data, std::size_t bytes, unsigned mode = 0666);

}  // namespace qor::hostsys

#endif
