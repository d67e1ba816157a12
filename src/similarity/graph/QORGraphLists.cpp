/*
 * Explicitly instantiates the pointer list template for the graph, map and BSV element types,
 * emitting its member code here.
 */
#include "kernel/collections/QORZULPointerPListImpl.h"

template class QORZULPointerPList<QORVNode, QORListPtrQORVNode_Src>;
template class QORZULPointerPList<QORVLink, QORListPtrQORVLink_Src>;
template class QORZULPointerPList<QORVGraphMap, QORListPtrQORVGraphMap_Src>;
template class QORZULPointerPList<QORBSVNode, QORListPtrQORBSVNode_Src>;
template class QORZULPointerPList<QORBSVLink, QORListPtrQORBSVLink_Src>;
