// A private pool of the system services: small blocks carved from chunks of
// one size, kept on free lists by size class; larger blocks come from the C
// heap and are tracked. Flushing releases everything the pool holds,
// together with the pool itself. A pool may be used from several threads.
#ifndef QOR_platform_hostsys_QORSysPool_h
#define QOR_platform_hostsys_QORSysPool_h

#include <cstddef>

struct QORSysPool;

// chunkSize: bytes per chunk (clamped to 4 KiB .. 1 MiB). Null when out of
// memory. `flags` and `reserved` are accepted and change nothing here.
QORSysPool* QORSysCreatePool(int flags, int chunkSize, void* reserved);

// A block of at least size bytes, 16-byte aligned; null for a null pool or
// when memory runs out.
void* QORSpecializedNew(std::size_t size, QORSysPool* pool, void* reserved, int, int);

// Gives a block back to its pool. A block of another pool, or no block of a
// pool at all, is reported and left alone.
void QORSpecializedDelete(void* block, QORSysPool* pool, int);

// Releases every chunk and large block of the pool, and the pool: the handle
// must not be used again.
void QORSysFlushPool(QORSysPool* pool, int);

namespace qor::hostsys {
// Blocks handed out and not yet given back (for tests and checks).
std::size_t PoolOutstanding(const QORSysPool* pool);
}  // namespace qor::hostsys

#endif
