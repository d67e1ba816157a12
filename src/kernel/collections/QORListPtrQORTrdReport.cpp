/*
 * Explicitly instantiates the pointer list of QORTrdReport in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORTrdReport, QORListPtrQORTrdReport_Src>;
