// Carving and freeing cells, per strategy, for qorzulnew and qorzuldel.
#ifndef QOR_kernel_memory_QORZULSmallBlock_h
#define QOR_kernel_memory_QORZULSmallBlock_h

#include <cstdint>

#include "QORMathematics/QORZULNewMetaBloc.h"

namespace qor::memory {

// Page strategy (44).
void* PageCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, uint32_t slot);
void PageCellDel(QORZULNewMetaBloc& cls, void* cell, uint32_t slot);

// Block strategy (13): blocks of N cells of one class.
void* BlockCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec);
void BlockCellDel(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, void* cell);

}  // namespace qor::memory

#endif
