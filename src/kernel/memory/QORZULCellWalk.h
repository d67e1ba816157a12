// Walks over the blocks of a block-strategy cell class, for the diagnostics
// that look at every cell handed out (the end-of-process leak watchdog).
#ifndef QOR_kernel_memory_QORZULCellWalk_h
#define QOR_kernel_memory_QORZULCellWalk_h

#include <functional>

#include "QORMathematics/QORZULNewMetaBloc.h"

namespace qor::memory {

// For each block of the record, newest first: the cells handed out lie in
// [first, end), one every cell-words x 8 bytes. fn returns false to stop.
// Nothing for a class of another strategy.
void ForEachBlock(const QORZULNewMetaBloc& cls, const QORZULPoolRecord& rec,
                  const std::function<bool(char* first, char* end)>& fn);

}  // namespace qor::memory

#endif
