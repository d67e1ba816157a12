// Settings repository files are outside text: any bytes must parse or be
// refused, and reading values must stay whole-token and in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/hostsys/QORSysSettingRepository.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto values = std::make_shared<qor::hostsys::SettingValues>();
  if (!qor::hostsys::ParseSettings(std::string(reinterpret_cast<const char*>(data), size), *values))
    return 0;
  QORSysSettingRepository ints(values);
  QORSettingRepository doubles(values);
  for (const auto& [name, list] : *values) {
    if (name.empty() || name.find('=') != std::string::npos) std::abort();
    int iv[4];
    double dv[4];
    int n = static_cast<int>(list.size() < 4 ? list.size() : 4);
    ints.ReadAttr(name.c_str(), iv, n);
    doubles.ReadSetting(name.c_str(), dv, n);
  }
  return 0;
}
