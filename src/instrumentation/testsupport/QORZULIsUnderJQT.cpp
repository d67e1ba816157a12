// Least bodies until the test-driver detection lands: no output prefix, so
// the memory session never takes the driver's log name.
#include "QORMathematics/QORZULIsUnderJQT.h"

void QORZULIsUnderJQT::InitIfNecessary() {}
const char* QORZULIsUnderJQT::GetOutput() { return nullptr; }
unsigned char QORZULIsUnderJQT::IsPerfOnly() { return 0; }

// Least body until the check modes land.
int QORZULIsUnderJQT::IsUnderXScale() { return 0; }
