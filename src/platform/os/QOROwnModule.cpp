#include "platform/os/QOROwnModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

namespace qor::os {
namespace {

std::string Resolve(const char* path) {
  char buf[PATH_MAX];
  if (path && *path && ::realpath(path, buf)) return buf;
  return path && path[0] == '/' ? path : "";
}

std::string ComputeOwnPath() {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&OwnModulePath), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) &&
      map && map->l_name && map->l_name[0])
    return Resolve(map->l_name);
  // The program itself has an empty link-map name (and dladdr would answer
  // argv[0], which may be relative to a directory we have since left).
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return buf;
}

}  // namespace

const std::string& OwnModulePath() {
  static const std::string* path = new std::string(ComputeOwnPath());
  return *path;
}

const std::string& OwnModuleDirectory() {
  static const std::string* dir = [] {
    const std::string& p = OwnModulePath();
    std::string::size_type slash = p.rfind('/');
    return new std::string(slash == std::string::npos ? "" : p.substr(0, slash ? slash : 1));
  }();
  return *dir;
}

}  // namespace qor::os
