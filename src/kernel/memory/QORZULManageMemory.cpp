#include "QORMathematics/QORZULManageMemory.h"

#include "platform/hostsys/QORGetEnv.h"

bool QORZULManageMemory::NoReplayPurify() {
  static const bool none = QORGetEnv("ReplayPurify") == nullptr;
  return none;
}

bool QORZULManageMemory::Withqorzulmultirun() {
  static const bool on = QORGetEnv("qorzulmultirun") != nullptr;
  return on;
}
