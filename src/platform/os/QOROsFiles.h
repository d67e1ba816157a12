// Files as the kernel needs them beneath its own streams.
#ifndef QOR_platform_os_QOROsFiles_h
#define QOR_platform_os_QOROsFiles_h

namespace qor::os {

// Creates the file or truncates it to nothing; a symbolic link planted at its
// place is not followed. False when it cannot be opened for writing.
bool TruncateForWriting(const char* path);

}  // namespace qor::os

#endif
