/*
 * Explicitly instantiates the pointer list of QORTrdRep in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORTrdRep, QORListPtrQORTrdRep_Src>;
