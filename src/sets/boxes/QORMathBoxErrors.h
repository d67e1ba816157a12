// The empty-box error that the boxes and the box query raise.
#ifndef QOR_sets_boxes_QORMathBoxErrors_h
#define QOR_sets_boxes_QORMathBoxErrors_h

namespace qor::sets {

// Raises QORMathInternalError 0x20001 ("An empty box has no limits.") with
// the method and class names as its two parameters.
[[noreturn]] void RaiseEmptyBox(const char* method, const char* className, const char* source, int line);

}  // namespace qor::sets

#endif
