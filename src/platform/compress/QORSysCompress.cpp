/*
 * Thin zlib wrappers that check their pointers, let zlib work on a local copy of the length and
 * write the caller's length only on success, so a failed call leaves *destinationLength as it was.
 */
#include "platform/compress/QORSysCompress.h"

#include <zlib.h>

static_assert(sizeof(uLong) == sizeof(uint64_t), "zlib lengths are 64-bit on this platform");

uint64_t QORSysCompressBound(uint64_t sourceLength) { return compressBound(static_cast<uLong>(sourceLength)); }

int QORSysCompress2(const unsigned char* source, uint64_t sourceLength, int level, unsigned char* destination,
                    uint64_t* destinationLength) {
  if (!destinationLength || !destination || (!source && sourceLength)) return Z_STREAM_ERROR;
  uLongf out = static_cast<uLongf>(*destinationLength);
  const int rc = compress2(destination, &out, source, static_cast<uLong>(sourceLength), level);
  if (rc != Z_OK) return rc < 0 ? rc : Z_STREAM_ERROR;
  *destinationLength = out;
  return Z_OK;
}

int QORSysUncompress(const unsigned char* source, uint64_t sourceLength, unsigned char* destination,
                     uint64_t* destinationLength) {
  if (!destinationLength || !source || (!destination && *destinationLength)) return Z_STREAM_ERROR;
  uLongf out = static_cast<uLongf>(*destinationLength);
  uLong in = static_cast<uLong>(sourceLength);
  // uncompress2 also says how much input it used: trailing bytes are damage.
  const int rc = uncompress2(destination, &out, source, &in);
  // Failure must be negative to the caller, so a positive zlib code such as Z_NEED_DICT becomes
  // Z_DATA_ERROR.
  if (rc != Z_OK) return rc < 0 ? rc : Z_DATA_ERROR;
  // A 50-byte stream followed by 2 more bytes gives in = 50 against a sourceLength of 52 and is
  // refused.
  if (in != sourceLength) return Z_DATA_ERROR;
  *destinationLength = out;
  return Z_OK;
}
