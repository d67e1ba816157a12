// Environment lookup of the system services.
#ifndef QOR_platform_hostsys_QORGetEnv_h
#define QOR_platform_hostsys_QORGetEnv_h

#include "QORMathematics/QORBase.h"

// The value of the variable, or null when it is undefined (or name is null).
// The text belongs to the process environment: never free or keep it across
// a change of that variable.
const char* QORGetEnv(const char* name);

// As QORGetEnv, but null in a secure-execution process (set-user-ID and the
// like), where the environment must not name code to run.
const char* QORGetSecureEnv(const char* name);

// S_OK with *value a copy of the value when the variable is defined; E_FAIL
// with *value null otherwise. The caller releases the copy with free().
HRESULT QORGetEnvValue(const char* name, char** value);

// Non-zero when the process runs in a development stage: the variable
// "QORDevelopmentStage" begins with 'T', 't' or '1'. Read at every call.
int QORDevelopmentStage(int reserved);

#endif
