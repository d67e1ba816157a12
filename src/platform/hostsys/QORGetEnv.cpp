/*
 * Reads environment variables through getenv or, for the secure variant, secure_getenv; a null or
 * empty name gives null without asking the C library.
 */
#include "platform/hostsys/QORGetEnv.h"

#include <cstdlib>
#include <cstring>

const char* QORGetEnv(const char* name) {
  if (!name || !*name) return nullptr;
  return std::getenv(name);
}

const char* QORGetSecureEnv(const char* name) {
  if (!name || !*name) return nullptr;
  return secure_getenv(name);
}

HRESULT QORGetEnvValue(const char* name, char** value) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  const char* v = QORGetEnv(name);
  if (!v) return E_FAIL;
  *value = ::strdup(v);
  // A failed copy is told apart from an undefined variable, which gives E_FAIL.
  return *value ? S_OK : E_OUTOFMEMORY;
}

int QORDevelopmentStage(int) {
  const char* v = QORGetEnv("QORDevelopmentStage");
  return v && (v[0] == 'T' || v[0] == 't' || v[0] == '1') ? 1 : 0;
}
