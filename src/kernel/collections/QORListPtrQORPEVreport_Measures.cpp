/*
 * Explicitly instantiates the pointer list of QORPEVreport_Measures in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORPEVreport_Measures, QORListPtrQORPEVreport_Measures_Src>;
