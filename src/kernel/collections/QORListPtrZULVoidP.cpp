/*
 * Explicitly instantiates the pointer list of untyped pointers in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<void, QORListPtrZULVoidP_Src>;
