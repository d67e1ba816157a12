// The standard library's out-of-memory exception turned into the library's
// out-of-memory error, for the search: its lists, maps and the reps' own
// containers allocate through the standard allocators.
#ifndef QOR_similarity_search_QORTrdOutOfMemory_h
#define QOR_similarity_search_QORTrdOutOfMemory_h

class QORError;
class QORXHContextCxx;

namespace qor::similarity {

// Raises the out-of-memory error from the source and line given.
[[noreturn]] void RaiseNoMoreMemory(const char* source, int line);
// The same error, caught through the context with one reference for the
// caller, as a protected region takes the errors it keeps.
QORError* CaughtNoMoreMemory(QORXHContextCxx& context, const char* source, int line);

}  // namespace qor::similarity

#endif
