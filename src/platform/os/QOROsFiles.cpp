/*
 * Creates or empties a file through a raw descriptor, closed again at once; a null path fails.
 */
#include "platform/os/QOROsFiles.h"

#include <fcntl.h>
#include <unistd.h>

namespace qor::os {

bool TruncateForWriting(const char* path) {
  if (!path) return false;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace qor::os
