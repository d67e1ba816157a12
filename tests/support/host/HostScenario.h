// Scenarios of the child-process host. Each is a function of the remaining
// command-line arguments that returns the process exit code.
#ifndef QOR_tests_support_host_HostScenario_h
#define QOR_tests_support_host_HostScenario_h

#include <map>
#include <string>
#include <vector>

namespace qorhost {

using Scenario = int (*)(const std::vector<std::string>& args);
std::map<std::string, Scenario>& Scenarios();

struct Register {
  Register(const char* name, Scenario fn) { Scenarios()[name] = fn; }
};

}  // namespace qorhost

#define QOR_HOST_SCENARIO(name)                                                  \
  static int qorhost_##name(const std::vector<std::string>& args);               \
  static ::qorhost::Register qorhost_reg_##name(#name, &qorhost_##name);         \
  static int qorhost_##name([[maybe_unused]] const std::vector<std::string>& args)

#endif
