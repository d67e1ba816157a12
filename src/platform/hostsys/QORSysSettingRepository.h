// Settings repositories of the host: one plain text file per repository,
// "<directory>/<Name>.settings", in the settings directory:
//   the value of "QORSettingsDirectory" when it is an absolute path, else
//   $XDG_CONFIG_HOME/QORMathematics, else $HOME/.config/QORMathematics.
// Each line is "Attribute = value [value ...]"; blank lines and lines whose
// first non-blank character is '#' are skipped; when an attribute appears
// twice the last line counts. A repository is read once, on its first use.
#ifndef QOR_platform_hostsys_QORSysSettingRepository_h
#define QOR_platform_hostsys_QORSysSettingRepository_h

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QORMathematics/QORBase.h"

namespace qor::hostsys {

using SettingValues = std::map<std::string, std::vector<std::string>>;

// Parses the text of a repository file; false when it is not text the
// repository can hold (a NUL byte, or more than 1 MiB).
bool ParseSettings(const std::string& text, SettingValues& out);

// The directory repositories are read from, empty when there is none.
std::string SettingsDirectory();

// Test seam: read repositories from `directory` from now on (empty: back to
// the environment) and forget those read so far. Repositories handed out
// before stay valid with their old values.
void SetSettingsDirectoryForTests(const std::string& directory);

}  // namespace qor::hostsys

// The repository of system settings, read as integers.
class QORSysSettingRepository {
 public:
  // The repository, owned by the library (never delete it); null when its
  // file is missing or unreadable, or the name is not a plain file name.
  static QORSysSettingRepository* GetRepository(const char* name);

  // S_OK with values[0 .. count-1] when the attribute holds at least count
  // 32-bit integers; E_FAIL (values untouched) when it is absent or another
  // value stands there.
  HRESULT ReadAttr(const char* attribute, int* values, int count) const;

  explicit QORSysSettingRepository(std::shared_ptr<const qor::hostsys::SettingValues> values)
      : _Values(std::move(values)) {}

 private:
  std::shared_ptr<const qor::hostsys::SettingValues> _Values;
};

// The repository of the modeller's settings, read as doubles.
class QORSettingRepository {
 public:
  // As above; the three further arguments of the host form are accepted and
  // change nothing here.
  static QORSettingRepository* GetRepository(const char* name, int = 0, int = 1, void* = nullptr);

  // S_OK with values[0 .. count-1] when the attribute holds at least count
  // finite numbers; E_FAIL (values untouched) otherwise.
  HRESULT ReadSetting(const char* attribute, double* values, int count) const;

  explicit QORSettingRepository(std::shared_ptr<const qor::hostsys::SettingValues> values)
      : _Values(std::move(values)) {}

 private:
  std::shared_ptr<const qor::hostsys::SettingValues> _Values;
};

#endif
