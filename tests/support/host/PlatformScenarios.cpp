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

#include <cstdlib>

#include "platform/hostsys/QORSysProcess.h"

namespace {
void ExitAgainFromHandler() {
  int code = -1;
  HRESULT hr = QORGetExitCode(&code);
  std::printf("handler, pending %d %d\n", hr, code);
  QORExit(7);  // inside exit(): must end with _exit, not exit()
}
void SayHandlerRan() { std::printf("handler ran\n"); }
}  // namespace

// QORExit(3), whose exit handler asks QORExit(7): the process ends with 7 and
// nothing written before is lost.
QOR_HOST_SCENARIO(exit_inside_exit) {
  std::atexit(ExitAgainFromHandler);
  int code = -1;
  std::printf("before, pending %d\n", QORGetExitCode(&code));  // stays buffered
  QORExit(3);
}

// A plain QORExit runs the exit handlers.
QOR_HOST_SCENARIO(exit_plain) {
  std::atexit(SayHandlerRan);
  QORExit(5);
}

// Once the process is marked exiting, QORExit flushes and skips the handlers.
QOR_HOST_SCENARIO(exit_when_exiting) {
  std::atexit(SayHandlerRan);
  std::printf("before\n");
  qor::hostsys::MarkProcessExiting();
  QORExit(4);
}
