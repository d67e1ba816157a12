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

// Opens a report file by path ('\' read as '/'). "w+" writes a new file
// that replaces the old one (a symbolic link there included) only when
// QORFClose finds it written whole; "a" appends to a regular file, never
// through a link, as several processes may append to the same file. Anything
// else in the file's place (a FIFO, device, directory) is refused, and a new
// file is created 0644 in a directory that must exist. S_OK with *fileNumber
// (close with QORFClose); a negative code and 0 otherwise.
HRESULT OpenReportFile(const char* path, const char* mode, int* fileNumber);

}  // namespace qor::hostsys

#endif
