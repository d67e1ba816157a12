/*
 * Explicitly instantiates the pointer list of QORZULItfNames in this object file.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORZULItfNames, QORListPtrQORZULItfNames_Src>;
