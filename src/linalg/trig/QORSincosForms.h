// State of the sine and cosine forms, written once by QORSincosInit.
#ifndef QOR_linalg_trig_QORSincosForms_h
#define QOR_linalg_trig_QORSincosForms_h

#include "linalg/kernels/QORSincosBlock.h"

extern "C" {
extern int QORSincosUseAvx;    // QORMathAvx(): 6 or 0
extern int QORSincosHasSSE41;  // CPUID 1 ECX bit 19 in place: 0x80000 or 0
extern const qor::linalg::SincosBlock* QORSincosBlock;
}

#endif
