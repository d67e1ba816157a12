// Out-of-line destructors: the one place the two classes' tables live.
#include "QORMathematics/QORSoftwareConfiguration.h"
#include "QORMathematics/QORZULProgressBar.h"

QORSoftwareConfiguration::~QORSoftwareConfiguration() = default;
QORZULProgressBar::~QORZULProgressBar() = default;
