// Scenarios for the system services: behaviour that depends on the process's
// environment, work directory or exit.
#include <cstdio>
#include <cstdlib>

#include "HostScenario.h"
#include "platform/hostsys/QORGetFunctionAddress.h"

// late_bind <library> : exit 0 and print the answer when the companion's
// entry point is found, exit 1 when it is not.
QOR_HOST_SCENARIO(late_bind) {
  if (args.empty()) return 125;
  QORFunctionHandle* h =
      QORGetFunctionAddress(args[0].c_str(), "QORTestCompanion_Answer", nullptr, 0, 1, 0);
  if (!h) {
    std::printf("missing\n");
    return 1;
  }
  std::printf("answer %d\n", reinterpret_cast<int (*)()>(h->address)());
  return 0;
}
