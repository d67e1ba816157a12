// What the matrix product's kernels see of the engine: the kernel and packer
// signatures and one thread's parameter block. The engine builds on these;
// nothing here knows the engine.
#ifndef QOR_linalg_kernels_QORMatrixBlock_h
#define QOR_linalg_kernels_QORMatrixBlock_h

#include <cstdint>

struct QORMatrixThreadBlock;
class QORMatrixKernelPatch;

// Block kernel: (A block, B block, C block, mb, nb, kb, lda, ldb, ldc, block).
typedef void (*QORMatrixKernelFunction)(const double* A, const double* B, double* C, int64_t mb, int64_t nb,
                                        int64_t kb, int64_t lda, int64_t ldb, int64_t ldc,
                                        QORMatrixThreadBlock* block);
// Packing routine: (destination, source, panel count p, depth q, source ld).
typedef void (*QORMatrixPackFunction)(double* dst, const double* src, int64_t p, int64_t q, int64_t ld);

// One thread's parameter block, 16 words; kernels read words 0 to 6.
struct alignas(128) QORMatrixThreadBlock {
  int64_t accumulate;               // 0: the kernel overwrites its C block
  double* area[4];                  // 0: packed A, 1: packed B, 2 and 3: C-block sized
  QORMatrixPackFunction pack1;      // pair packer of op(A)
  QORMatrixPackFunction pack2;      // quad packer of op(A)
  QORMatrixKernelPatch* copies[3];  // the thread's objects of copy kinds 0, 1, 2
  int64_t spare[6];
};
static_assert(sizeof(QORMatrixThreadBlock) == 128, "records lie 16 words apart");
using QORMatrixKernelContext = QORMatrixThreadBlock;

#endif
