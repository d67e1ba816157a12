/*
 * Builds the ordered list of roots and finds the matching files of one sub-directory under each.
 * The sub-directory and pattern are set first; the first GetNext then collects every match at
 * once, and later calls only step through that list. A successful change of either setting drops
 * the collected state, so the next GetNext searches again from the first root. Until then, files
 * added or removed on disk do not change the list.
 */
#include "platform/hostsys/QORSysRTVWalker.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/os/QOROwnModule.h"

namespace {

std::string Parent(const std::string& dir) {
  std::string::size_type slash = dir.rfind('/');
  if (slash == std::string::npos) return "";
  // For "/lib" the parent is "/" and not an empty text, which would mean that there is none.
  return slash == 0 ? "/" : dir.substr(0, slash);
}

std::string BaseName(const std::string& dir) {
  std::string::size_type slash = dir.rfind('/');
  return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

// Works from the directory this module lies in: "/opt/q/lib" and "/opt/q/lib/x86_64-linux-gnu"
// both give "/opt/q", while a directory with some other name is taken as the root itself.
std::string InstallationRoot() {
  std::string dir = qor::os::OwnModuleDirectory();
  if (dir.empty()) return "";
  std::string base = BaseName(dir);
  if (base.find("-linux-") != std::string::npos && BaseName(Parent(dir)) == "lib")
    return Parent(Parent(dir));  // lib/x86_64-linux-gnu
  if (base == "lib" || base == "lib64" || base == "bin") return Parent(dir);
  return dir;
}

}  // namespace

QORSysRTVWalker::QORSysRTVWalker() = default;

std::vector<std::string> QORSysRTVWalker::Roots() {
  std::vector<std::string> roots;
  std::string own = InstallationRoot();
  if (!own.empty()) roots.push_back(own);
  if (const char* extra = QORGetEnv("QORRuntimeView")) {
    std::string list(extra);
    std::string::size_type start = 0;
    // With a trailing ':' start equals the size once more and yields an empty entry, which is
    // dropped below; start then passes the size and the loop ends.
    while (start <= list.size()) {
      std::string::size_type end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::string root = list.substr(start, end - start);
      while (root.size() > 1 && root.back() == '/') root.pop_back();
      // Relative roots would depend on the work directory: ignored.
      if (!root.empty() && root[0] == '/' && std::find(roots.begin(), roots.end(), root) == roots.end())
        roots.push_back(root);
      start = end + 1;
    }
  }
  return roots;
}

HRESULT QORSysRTVWalker::AppendRTVSubDir(const char* subDirectory) {
  if (!subDirectory || !*subDirectory) return E_INVALIDARG;
  std::string sub = qor::hostsys::NativePath(subDirectory);
  if (sub[0] == '/') return E_INVALIDARG;
  std::string::size_type start = 0;
  // Collected apart from _SubDirectory, so a path refused halfway leaves the walker as it was.
  // Empty parts and "." vanish: "code//./x" becomes "/code/x", with the leading slash that joins
  // it to a root.
  std::string clean;
  while (start <= sub.size()) {
    std::string::size_type end = sub.find('/', start);
    if (end == std::string::npos) end = sub.size();
    std::string part = sub.substr(start, end - start);
    if (part == "..") return E_INVALIDARG;
    if (!part.empty() && part != ".") clean += "/" + part;
    start = end + 1;
  }
  _SubDirectory += clean;
  _Collected = false;
  return S_OK;
}

HRESULT QORSysRTVWalker::SetPattern(const char* pattern) {
  if (!pattern || !*pattern || std::strchr(pattern, '/') || std::strchr(pattern, '\\'))
    return E_INVALIDARG;
  _Pattern = pattern;
  _Collected = false;
  return S_OK;
}

void QORSysRTVWalker::Collect() {
  _Matches.clear();
  _Next = 0;
  _Collected = true;
  if (_Pattern.empty()) return;
  for (const std::string& root : Roots()) {
    std::string dir = root + _SubDirectory;
    DIR* d = ::opendir(dir.c_str());
    // A root without this sub-directory is no error; the search goes on with the next one.
    if (!d) continue;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      // With a pattern such as ".*" the entries "." and ".." get past this test, but the
      // regular-file check below drops them.
      if (e->d_name[0] == '.' && _Pattern[0] != '.') continue;
      if (::fnmatch(_Pattern.c_str(), e->d_name, FNM_PERIOD) != 0) continue;
      std::string path = dir + "/" + e->d_name;
      struct stat st;
      // stat follows links, so a symbolic link to a regular file counts as a match.
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(path);
    }
    ::closedir(d);
    // readdir gives no fixed order. Sorting each directory by itself keeps the matches of an
    // earlier root ahead of those of a later one.
    std::sort(names.begin(), names.end());
    _Matches.insert(_Matches.end(), names.begin(), names.end());
  }
}

int QORSysRTVWalker::GetNext(QORUnicodeString& path) {
  if (!_Collected) Collect();
  // At the end the caller's path is left unchanged.
  if (_Next >= _Matches.size()) return 1;
  path = QORUnicodeString(_Matches[_Next++]);
  return 0;
}

int QORSysRTVWalker::GetNext() {
  QORUnicodeString ignored;
  return GetNext(ignored);
}
