// The history service's file writer.
#ifndef QOR_kernel_objects_QORDUFHistoryFile_h
#define QOR_kernel_objects_QORDUFHistoryFile_h

class QORechSetOfChar;

namespace qor::kernel {

// Opens path ("wb" on the first write of the process, then "ab"), writes the
// buffer and closes it; false when it cannot be opened.
bool AppendHistoryFile(const char* path, const QORechSetOfChar& buffer);

}  // namespace qor::kernel

#endif
