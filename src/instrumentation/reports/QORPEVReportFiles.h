// Process-wide state of the report files, shared by the writers of the
// reports and the exit-time pool memory file.
#ifndef QOR_instrumentation_reports_QORPEVReportFiles_h
#define QOR_instrumentation_reports_QORPEVReportFiles_h

#include <cstdint>
#include <string>

#include "QORMathematics/QORTime.h"

namespace qor::reports {

// Made on first use and never destroyed: the end of process writes with it.
struct ReportFiles {
  std::string _TheComputer;
  std::string _ExeName;
  char _uuidChar[72] = {};
  QORTime _tLocalTime;
  std::string _TheHome;
  std::string _LineFileName;
  std::string _PostMotermFileName;
  bool _WithPostMotermFileName = false;
  bool _ComputedGetComputerAndMain = false;
  bool _ComputedGetPrimayKEY = false;
  bool _OnceHome = false;
  bool _OkayHome = false;
  bool _GetFlushFileName = false;
  bool _LineReportInit = false;
  bool _FirstLineTime = false;
  bool _FirstTimeInSession = true;
};
ReportFiles& Files();

// The run key of a 16-byte UUID, at most 60 characters.
void FormatRunKey(const unsigned char uuid[16], char key[72]);

// Text from outside made fit to be part of a file name (separators become
// '_'); empty for "." and "..".
std::string NamePart(const char* text);
std::string NamePart(const std::string& text);

// Creates the directory when it does not exist; false when that fails.
bool EnsureDirectory(const std::string& directory);

}  // namespace qor::reports

#endif
