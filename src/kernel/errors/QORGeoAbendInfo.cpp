#include "QORMathematics/QORGeoAbendInfo.h"

// Constant-initialised: counted from the first error on, whatever the load order.
constinit QORGeoAbendInfo::ZULError QORGeoAbendInfo::_ZULError{};
constinit QORGeoAbendInfo::ZULInterrupt QORGeoAbendInfo::_ZULInterrupt{};

// Least body: the singleton and its report come with the abend information.
void QORGeoAbendInfo::GenerateTheOnlyOneIfNecessary() {}
