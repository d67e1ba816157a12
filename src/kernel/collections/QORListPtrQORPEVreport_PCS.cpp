/*
 * Explicitly instantiates the pointer list of QORPEVreport_PCS in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORPEVreport_PCS, QORListPtrQORPEVreport_PCS_Src>;
