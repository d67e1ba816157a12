/*
 * Holds the kernels' shared words, zero until set-up.
 */
#include "linalg/kernels/QORKernelState.h"

extern "C" {
int QORLinearPrefetch = 0;
// Alignment lets each row load as one aligned 256-bit vector.
alignas(32) uint64_t QORAvxTailMasks[7][4] = {};
}
