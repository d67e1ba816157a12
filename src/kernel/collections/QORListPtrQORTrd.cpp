/*
 * Explicitly instantiates the pointer list of QORTrd in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORTrd, QORListPtrQORTrd_Src>;
