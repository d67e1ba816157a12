// The dense kernels' own processor probe: 256-bit double arithmetic is there
// and the system saves its registers. The exported flags (QORIsAVX, ...) keep
// the values their users rely on and are not read here.
#ifndef QOR_linalg_kernels_QORAvxProbe_h
#define QOR_linalg_kernels_QORAvxProbe_h

namespace qor::linalg {

bool HasAvx256();
// 512-bit double arithmetic (AVX-512 F) with the system saving the opmask and
// upper registers too.
bool HasAvx512();

}  // namespace qor::linalg

#endif
