/*
 * Explicitly instantiates the pointer list of QORZULCockOperation in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORZULCockOperation, QORListPtrQORZULCockOperation_Src>;
