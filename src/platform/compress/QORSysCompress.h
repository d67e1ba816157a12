// Byte compression for the streams that callers store compressed (the shape
// signature), over zlib: the zlib (RFC 1950) format, lengths in 64 bits.
#ifndef QOR_platform_compress_QORSysCompress_h
#define QOR_platform_compress_QORSysCompress_h

#include <cstdint>

// An upper bound of the compressed length of sourceLength bytes.
uint64_t QORSysCompressBound(uint64_t sourceLength);

// Compresses source into destination at level (-1 default, 0 to 9).
// *destinationLength holds the capacity on entry and the compressed size on
// success. 0 on success; negative on failure (a bad level, a destination too
// small, no memory), with nothing promised about the destination.
int QORSysCompress2(const unsigned char* source, uint64_t sourceLength, int level, unsigned char* destination,
                    uint64_t* destinationLength);

// Restores source into destination. *destinationLength holds the capacity on
// entry and the restored size on success. 0 only when source is exactly one
// complete compressed stream that fits; negative otherwise (damaged or cut
// data, bytes left over, a destination too small).
int QORSysUncompress(const unsigned char* source, uint64_t sourceLength, unsigned char* destination,
                     uint64_t* destinationLength);

#endif
