/*
 * Runs the scenario named by the first argument, found in a map that static Register objects fill
 * before main, and returns its result as the exit code.
 */
#include <cstdio>
#include <cstdlib>

#include "HostScenario.h"

namespace qorhost {
std::map<std::string, Scenario>& Scenarios() {
  // Built on first call, so registration works whatever order the files' static objects are
  // initialised in.
  static std::map<std::string, Scenario> all;
  return all;
}
}  // namespace qorhost

QOR_HOST_SCENARIO(noop) { return 0; }

QOR_HOST_SCENARIO(exit_with) { return args.empty() ? 0 : std::atoi(args[0].c_str()); }

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qor_host <scenario> [args...]\n");
    return 125;
  }
  auto& all = qorhost::Scenarios();
  auto it = all.find(argv[1]);
  if (it == all.end()) {
    std::fprintf(stderr, "qor_host: unknown scenario %s\n", argv[1]);
    return 125;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  return it->second(args);
}
