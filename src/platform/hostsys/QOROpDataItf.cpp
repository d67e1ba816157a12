/*
 * Does nothing: all three buffers keep what the caller put there.
 */
#include "platform/hostsys/QOROpDataItf.h"

void QOROpModuleToFwTreeResp(const char*, char[64], char[64], char[64]) {}
