// Carving and freeing cells, per strategy, for qorzulnew and qorzuldel.
#ifndef QOR_kernel_memory_QORZULSmallBlock_h
#define QOR_kernel_memory_QORZULSmallBlock_h

#include <cstdint>

#include "QORMathematics/QORZULNewMetaBloc.h"

namespace qor::memory {

// Page strategy (44).
void* PageCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, uint32_t slot);
void PageCellDel(QORZULNewMetaBloc& cls, void* cell, uint32_t slot);
// Frees a page cell into its owner's record (records: slot 0 of its size).
void PageCellFreeLocal(QORZULPoolRecord* records, uint32_t slots, void* cell);

// Called by the task runner once every worker of a run has finished: frees
// every cell that one thread gave back to another during the run.
void EndOfParallelRun();
// By the slot's own thread (at its end): frees every cell that other threads
// gave back to the slot's records.
void DrainPendingOf(uint32_t slot);
// The pool that owns the records [lo, hi) goes away: they leave the pending lists.
void ForgetPendingRecords(const void* lo, const void* hi);

// Block strategy (13): blocks of N cells of one class.
void* BlockCellNew(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec);
void BlockCellDel(QORZULNewMetaBloc& cls, QORZULPoolRecord& rec, void* cell);

}  // namespace qor::memory

#endif
