/*
 * Explicitly instantiates the pointer list of QORZULCockpit in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORZULCockpit, QORListPtrQORZULCockpit_Src>;
