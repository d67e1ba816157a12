/*
 * Explicitly instantiates the pointer list of QORZULCockOperationContext in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORZULCockOperationContext, QORListPtrQORZULCockOperationContext_Src>;
