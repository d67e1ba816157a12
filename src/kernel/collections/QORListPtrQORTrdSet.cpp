/*
 * Explicitly instantiates the pointer list of QORTrdSet in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORTrdSet, QORListPtrQORTrdSet_Src>;
