#include "QORMathematics/QORZULManageMemory.h"

#include "platform/hostsys/QORGetEnv.h"

bool QORZULManageMemory::NoReplayPurify() {
  static const bool none = QORGetEnv("ReplayPurify") == nullptr;
  return none;
}
