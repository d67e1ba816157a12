// A runtime-view root holding the internal marker that opens the developer
// gate (with the development stage): pass it in "QORRuntimeView".
#ifndef QOR_tests_support_InternalMarkerRoot_h
#define QOR_tests_support_InternalMarkerRoot_h

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "HostRunner.h"

namespace qortest {

inline std::string InternalMarkerRoot() {
  static const std::string root = [] {
    std::string dir = MakeTempDir("marker");
    ::mkdir((dir + "/code").c_str(), 0755);
    ::mkdir((dir + "/code/QORInternalVQ").c_str(), 0755);
    if (std::FILE* f = std::fopen((dir + "/code/QORInternalVQ/GVQTST.vq").c_str(), "w")) std::fclose(f);
    return dir;
  }();
  return root;
}

}  // namespace qortest

#endif
