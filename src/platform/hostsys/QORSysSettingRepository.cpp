/*
 * Loads named settings files into maps from attribute to a list of words and converts those words
 * to int or double on request. GetRepository goes through GetOrLoad, which checks the name, looks
 * in the cache for that kind of repository and otherwise reads and parses the file. ReadAttr and
 * ReadSetting then use the loaded values without taking the lock; the registry mutex guards the
 * directory and the caches. A cached repository does not follow later edits of its file.
 */
#include "platform/hostsys/QORSysSettingRepository.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORSysNames.h"
#include "platform/hostsys/QORSysWholeFile.h"

namespace qor::hostsys {

namespace {

constexpr std::size_t kMaxFileBytes = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Repositories stay alive for the process; a reset by the seam moves them
// aside rather than freeing what a caller may still hold.
struct Registry {
  std::mutex lock;
  bool overridden = false;
  std::string directory;
  std::map<std::string, std::unique_ptr<QORSysSettingRepository>> sys;
  std::map<std::string, std::unique_ptr<QORSettingRepository>> settings;
  std::vector<std::unique_ptr<QORSysSettingRepository>> oldSys;
  std::vector<std::unique_ptr<QORSettingRepository>> oldSettings;
};

// Never destroyed, so repository pointers held by callers stay valid while static objects are torn
// down at exit.
Registry& TheRegistry() {
  static Registry* r = new Registry;
  return *r;
}

// Only absolute values count; a relative one falls through to the next variable. With just HOME
// set to "/home/u" the result is "/home/u/.config/QORMathematics". An empty result makes Load find
// nothing.
std::string DirectoryFromEnvironment() {
  const char* v = QORGetEnv("QORSettingsDirectory");
  if (v && v[0] == '/') return v;
  v = QORGetEnv("XDG_CONFIG_HOME");
  if (v && v[0] == '/') return std::string(v) + "/QORMathematics";
  v = QORGetEnv("HOME");
  if (v && v[0] == '/') return std::string(v) + "/.config/QORMathematics";
  return "";
}

// The caller holds the registry lock. GetOrLoad must use this and not SettingsDirectory, which
// would lock the same non-recursive mutex a second time.
std::string DirectoryLocked(Registry& r) { return r.overridden ? r.directory : DirectoryFromEnvironment(); }

// Null when the repository's file is missing or unreadable.
std::shared_ptr<const SettingValues> Load(const std::string& directory, const std::string& name) {
  if (directory.empty()) return nullptr;
  // A FIFO or device in the repository's place must not block the read.
  std::string text;
  if (ReadRegularFile(directory + "/" + name + ".settings", kMaxFileBytes, text) != FileRead::Read) return nullptr;
  auto values = std::make_shared<SettingValues>();
  if (!ParseSettings(text, *values)) return nullptr;
  return values;
}

// Spare words are accepted, missing ones are not: an attribute with three words serves a count of
// 2 but gives null for 4.
const std::vector<std::string>* Find(const SettingValues& v, const char* attribute, int count) {
  if (!attribute || count < 1) return nullptr;
  auto it = v.find(attribute);
  if (it == v.end() || it->second.size() < static_cast<std::size_t>(count)) return nullptr;
  return &it->second;
}

}  // namespace

// A line splits at its first '=', and the rest becomes words: "size = 3 4" stores 3 and 4 under
// size, and "size =" stores an empty list. '#' starts a comment only at the beginning of a line;
// after the '=' it is an ordinary word. Lines without '=' or without a name are skipped, and a
// repeated name keeps its last line. Entries already in out stay unless a line names them.
bool ParseSettings(const std::string& text, SettingValues& out) {
  if (text.size() > kMaxFileBytes || text.find('\0') != std::string::npos) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string name = Trim(t.substr(0, eq));
    if (name.empty()) continue;
    std::vector<std::string> values;
    std::istringstream rest(t.substr(eq + 1));
    std::string v;
    while (rest >> v) values.push_back(v);
    out[name] = std::move(values);
  }
  return true;
}

std::string SettingsDirectory() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  return DirectoryLocked(r);
}

void SetSettingsDirectoryForTests(const std::string& directory) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  // An empty directory ends the override, and the environment decides again.
  r.overridden = !directory.empty();
  r.directory = directory;
  // The move leaves null pointers behind in the maps, so they are cleared below; otherwise
  // GetOrLoad would find the name and return null.
  for (auto& [k, v] : r.sys) r.oldSys.push_back(std::move(v));
  for (auto& [k, v] : r.settings) r.oldSettings.push_back(std::move(v));
  r.sys.clear();
  r.settings.clear();
}

}  // namespace qor::hostsys

namespace qor::hostsys {
namespace {

// The member pointer selects one of the two caches, so both kinds of repository share this code
// and the map is reached only under the lock.
template <class Repository>
Repository* GetOrLoad(std::map<std::string, std::unique_ptr<Repository>> Registry::*cache,
                      const char* name) {
  // The name becomes part of a path in Load, so it is checked before anything else; this also
  // refuses null.
  if (!IsPlainName(name)) return nullptr;
  Registry& r = TheRegistry();
  // Held through the load as well, so two threads asking for the same new name get the same
  // object.
  std::lock_guard<std::mutex> g(r.lock);
  auto& repositories = r.*cache;
  auto it = repositories.find(name);
  if (it != repositories.end()) return it->second.get();
  auto values = Load(DirectoryLocked(r), name);
  if (!values) return nullptr;  // not remembered: the file may appear later
  return (repositories[name] = std::make_unique<Repository>(values)).get();
}

// Converts the first count values with parse (false for a value that is not
// a whole valid number); the output is written only when all convert.
template <class T, class Parse>
HRESULT ReadValues(const SettingValues& all, const char* attribute, T* values, int count, Parse parse) {
  const std::vector<std::string>* found = Find(all, attribute, count);
  if (!found || !values) return E_FAIL;
  std::vector<T> parsed(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const std::string& s = (*found)[i];
    // strtoll and strtod set errno on overflow but never reset it, so it is cleared before each
    // word. A word such as "12x" fails because end stops at the 'x'.
    errno = 0;
    char* end = nullptr;
    if (!parse(s.c_str(), &end, parsed[i]) || errno || *end || end == s.c_str()) return E_FAIL;
  }
  std::copy(parsed.begin(), parsed.end(), values);
  return S_OK;
}

}  // namespace
}  // namespace qor::hostsys

QORSysSettingRepository* QORSysSettingRepository::GetRepository(const char* name) {
  return qor::hostsys::GetOrLoad(&qor::hostsys::Registry::sys, name);
}

QORSettingRepository* QORSettingRepository::GetRepository(const char* name, int, int, void*) {
  return qor::hostsys::GetOrLoad(&qor::hostsys::Registry::settings, name);
}

HRESULT QORSysSettingRepository::ReadAttr(const char* attribute, int* values, int count) const {
  return qor::hostsys::ReadValues(*_Values, attribute, values, count,
                                  [](const char* s, char** end, int& out) {
                                    // Parsed wider than int so that the range can be tested:
                                    // 3000000000 fits in long long but is refused here, and the
                                    // narrowed value is never handed out.
                                    long long v = std::strtoll(s, end, 10);
                                    out = static_cast<int>(v);
                                    return v >= INT_MIN && v <= INT_MAX;
                                  });
}

HRESULT QORSettingRepository::ReadSetting(const char* attribute, double* values, int count) const {
  return qor::hostsys::ReadValues(*_Values, attribute, values, count,
                                  [](const char* s, char** end, double& out) {
                                    out = std::strtod(s, end);
                                    // strtod accepts "inf" and "nan" without setting errno, so
                                    // they are refused here.
                                    return std::isfinite(out);
                                  });
}
