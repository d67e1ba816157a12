// JSON values as BSON documents: one document per file, read back into an
// object value.
//
// Written: doubles (0x01), strings (0x02, up to their first zero byte),
// objects (0x03), arrays (0x04, keys "0", "1", ... in the order written),
// booleans (0x08) and integers (0x12, always 64-bit); empty values are left
// out. Read: every element type; numbers, strings, code and symbols,
// documents, arrays and booleans keep their content, int32, date-times and
// timestamps become 64-bit integers, code with scope becomes its scope,
// binary, undefined, object ids, null, regular expressions, pointers and
// decimal128 become empty values, min and max keys are dropped.
//
// A string is taken by its declared length and kept up to its first zero
// byte. Reading stops, keeping the members read so far, at the end of the
// input, at an element that is cut short or damaged, at an unknown element
// type and at documents nested more than kMaxBsonDepth deep. A document whose
// size field disagrees with its bytes (below 5, above kMaxBsonBytes, not
// ending in a zero byte, or ending early) is refused: the outermost one gives
// an empty object, a nested one stops the read. Exactly the bytes of one
// document are taken from the stream. Memory running out raises the
// library's out-of-memory error (QORMathInNoMoreMemory); no value is then
// handed back.
#ifndef QORMathematics_QORMathJSONBson_h
#define QORMathematics_QORMathJSONBson_h

#include <cstddef>
#include <iosfwd>
#include <string>

#include "QORMathematics/KOBSysJSON.h"
#include "QORMathematics/QORBase.h"

namespace QORMathJSON {

constexpr std::size_t kMaxBsonBytes = std::size_t(64) << 20;
constexpr int kMaxBsonDepth = 512;

// Replaces the file by the object value as one document: a new file beside
// it, synced, then renamed over it, so that the old file stays as it was
// when anything fails (a symbolic link there is replaced, not followed).
// False, without touching the file, when the value is not an object or nests
// more than kMaxBsonDepth deep or exceeds kMaxBsonBytes, or when something
// other than a regular file or a link stands at `path`; false when the new
// file cannot be made, written or synced.
QOR_API bool toBsonFile(const KOBSysJSONValue& value, std::string path);

// The object value of the document read from `in`.
QOR_API KOBSysJSONValue fromBson(std::istream& in);

// The object value of the file's document, read from its first
// kMaxBsonBytes bytes; an empty object when the file cannot be opened or is
// not a regular file (a FIFO, device or directory is refused at once).
QOR_API KOBSysJSONValue fromBsonFile(std::string& path);

// Writes one element (type, key, payload), or with `top` only the document of
// an object or array value. A value with no BSON form writes nothing. False
// when the value cannot be written (see toBsonFile) or the stream fails.
QOR_API bool writeBsonElement(std::ostream& out, const char* key, const KOBSysJSONValue& value,
                              bool top);

// Reads one document from `in` into `target`: an object takes the members,
// an array their values, any other value drops them. True when the whole
// document was read.
QOR_API bool readBsonDocument(std::istream& in, KOBSysJSONValue& target);

}  // namespace QORMathJSON

#endif
