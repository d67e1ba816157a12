// Report files written from names that partly come from outside text (test
// names, data file names, the environment): names are made fit to be one path
// component, and files are opened so that a link or a foreign file is never
// written through.
#ifndef QOR_platform_hostsys_QORSysReportFile_h
#define QOR_platform_hostsys_QORSysReportFile_h

#include <string>

#include "QORMathematics/QORBase.h"

namespace qor::hostsys {

// The text as one file-name component: '/', '\', NUL and control characters
// become '_'. False (and out empty) for an empty text, "." and "..".
bool SafeFileName(const std::string& text, std::string& out);

// Opens a report file by path ('\' read as '/'): "w+" truncates it, "a"
// appends. The last component is never followed as a symbolic link, only a
// regular file is accepted, and a new file is created 0644 in a directory
// that must exist. S_OK with *fileNumber (close with QORFClose); a negative
// code and 0 otherwise.
HRESULT OpenReportFile(const char* path, const char* mode, int* fileNumber);

}  // namespace qor::hostsys

#endif
