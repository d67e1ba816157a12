// The dense layer's words that the kernels read: written by the layer's
// set-up before any kernel runs, read-only to the kernels.
#ifndef QOR_linalg_kernels_QORKernelState_h
#define QOR_linalg_kernels_QORKernelState_h

#include <cstdint>

extern "C" {
// Prefetch distance in bytes of the dot products and the product's streams.
extern int QORLinearPrefetch;
// Seven 4-lane masks: lanes k..3 for k = 1..3, none, lanes 0..r-1 for r = 1..3.
extern uint64_t QORAvxTailMasks[7][4];
}

#endif
