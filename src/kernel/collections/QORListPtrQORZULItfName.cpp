/*
 * Explicitly instantiates the pointer list of QORZULItfName in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORZULItfName, QORListPtrQORZULItfName_Src>;
