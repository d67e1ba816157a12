// The runtime view: the ordered list of installation roots where the host
// finds its resources. The first root is this library's installation root
// (the directory above the lib/ or bin/ directory it was loaded from); then
// come the absolute directories listed, ':'-separated, in the environment
// variable "QORRuntimeView" (tests use it to add a root of their own).
//
// A walker looks for files named by a pattern in one sub-directory of every
// root, root after root, names in byte order within a directory.
#ifndef QOR_platform_hostsys_QORSysRTVWalker_h
#define QOR_platform_hostsys_QORSysRTVWalker_h

#include <string>
#include <vector>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORUnicodeString.h"

class QORSysRTVWalker {
 public:
  QORSysRTVWalker();

  // Adds a relative sub-directory below the ones added before ("code", then
  // "QORPEVMeasure" searches root/code/QORPEVMeasure). E_INVALIDARG for an
  // absolute path or one with a ".." component.
  HRESULT AppendRTVSubDir(const char* subDirectory);
  // The file-name pattern: '*' and '?' wildcards, '[...]' sets; no '/'.
  HRESULT SetPattern(const char* pattern);

  // 0 while a matching regular file is left, with its full path; 1 at the
  // end (and when no pattern is set).
  int GetNext(QORUnicodeString& path);
  int GetNext();

  // The roots, in search order.
  static std::vector<std::string> Roots();

 private:
  void Collect();
  std::string _SubDirectory;
  std::string _Pattern;
  std::vector<std::string> _Matches;
  std::size_t _Next = 0;
  bool _Collected = false;
};

#endif
