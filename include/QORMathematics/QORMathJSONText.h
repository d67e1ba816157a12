// JSON values as text and files: the value model's own text in two layouts,
// and the library's indented layout with one object member per line.
#ifndef QORMathematics_QORMathJSONText_h
#define QORMathematics_QORMathJSONText_h

#include <string>

#include "QORMathematics/KOBSysJSON.h"
#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORUnicodeString.h"

namespace QORMathJSON {

enum JSONTextFormatEnum : int {
  JSONTextCompact = 0,   // Stringify, compact
  JSONTextPretty = 1,    // Stringify, one member or element per line
  JSONTextIndented = 2,  // the indented layout (so is any other value)
};

// Only values whose objects and arrays nest at most KOBSysJSON::kMaxDepth
// deep are written, as only those read back: deeper ones give the writers'
// failure (an empty text, nothing appended, false). Memory running out
// raises the library's out-of-memory error (QORMathInNoMoreMemory).

// The text of the value in the given format, cut at its first zero byte.
QOR_API std::string toString(const KOBSysJSONValue& value, JSONTextFormatEnum format);

// Appends the indented layout of the value at nesting level `depth`, each
// level indented by `unit`; `inArray` tells that the value is an array
// element. Objects start on a line of their own. Keys holding '"', '\' or
// control characters are escaped so that the text stays JSON; other keys are
// written as stored.
QOR_API void writeIndentedText(const KOBSysJSONValue& value, QORUnicodeString& text,
                               const QORUnicodeString& unit, int depth, bool inArray);

// Replaces the file by the indented layout (unit one space) and a line
// break: a new file beside it, synced, then renamed over it, so that the old
// file stays as it was when anything fails (a symbolic link there is
// replaced, not followed). False when something other than a regular file
// or a link stands at `path`, or the new file cannot be made, written or
// synced.
QOR_API bool writeToFile(const KOBSysJSONValue& value, const char* path);

// The value read from the JSON file; the empty value when the file cannot be
// opened, is not a regular file (a FIFO, device or directory is refused at
// once), does not parse or exceeds KOBSysJSON::kMaxTextBytes. Memory running
// out raises the library's out-of-memory error.
QOR_API KOBSysJSONValue readFromFile(const char* path);

}  // namespace QORMathJSON

#endif
