// The dense kernels' own processor probe: 256-bit double arithmetic is there
// and the system saves its registers. The exported flags (QORIsAVX, ...) keep
// the values their users rely on and are not read here.
#ifndef QOR_linalg_kernels_QORAvxProbe_h
#define QOR_linalg_kernels_QORAvxProbe_h

namespace qor::linalg {

bool HasAvx256();

}  // namespace qor::linalg

#endif
