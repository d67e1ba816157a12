// Count scaling of the range coder, apart so it can be checked against the
// one-round-at-a-time rule it shortcuts.
#ifndef QOR_wavelet_coders_QORRangeScaling_h
#define QOR_wavelet_coders_QORRangeScaling_h

#include <cstdint>
#include <vector>

namespace qor::wavelet {

// Raises the smallest counts (in ascending order) until the first is worth at
// least 1/32768 of the total: while c_0 * 32768 < T, take the smallest
// j >= 1 with c_j * 32768 >= T + j, add 1 to c_0..c_(j-1) and j to T.
// False when no such j exists (the table cannot be coded).
bool ScaleRangeCounts(std::vector<uint64_t>& counts, uint64_t& total);

}  // namespace qor::wavelet

#endif
