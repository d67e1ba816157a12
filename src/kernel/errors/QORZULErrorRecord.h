// The error lock, the per-thread creation records and the once-read settings
// shared by the kernel error classes and the throw path.
#ifndef QOR_kernel_errors_QORZULErrorRecord_h
#define QOR_kernel_errors_QORZULErrorRecord_h

#include <cstdint>
#include <mutex>

class QORError;

namespace qor::errors {

// The process-wide error lock. Recursive, so that an error built while the
// lock is held on the same thread (the out-of-memory error raised from inside
// a dump) does not deadlock.
std::recursive_mutex& ErrorLock();

struct ErrorLockHold {
  ErrorLockHold() { ErrorLock().lock(); }
  ~ErrorLockHold() { ErrorLock().unlock(); }
  ErrorLockHold(const ErrorLockHold&) = delete;
  ErrorLockHold& operator=(const ErrorLockHold&) = delete;
};

// Last step of every kernel error constructor / first step of its destructor.
void RecordCreation(QORError* error);
void RecordRelease(QORError* error);

// Creation and root numbers of an error still recorded on the calling
// thread's record; false when it is not there.
bool FindInRecord(QORError* error, int32_t* number, int32_t* root);
// True when any thread's record still holds the error.
bool RecordedInAnySlot(QORError* error);
// Nested count of the calling thread's record.
uint32_t NestedCount();

// Suspends recording on the calling thread's record while it lives.
class SuspendRecording {
 public:
  SuspendRecording();
  ~SuspendRecording();
  SuspendRecording(const SuspendRecording&) = delete;
  SuspendRecording& operator=(const SuspendRecording&) = delete;

 private:
  uint32_t _Saved;
};

// Load step: the error lock, the creation records with room for the first
// errors of every slot, the settings and the abend information, so that the
// out-of-memory error needs no memory to be raised.
void LoadStep();

// The depth a "QORZULErrorCreationStackDepth" value asks for: 1..256, larger
// values cut to 256, null or other values 0.
int ParseCreationStackDepth(const char* value);

// "qorzulthrow" equals "QORSysLogAbend".
bool ThrowLogsAbend();

// The secured and unsecured catch counts.
int32_t CatchCount(bool secured, bool increment);

}  // namespace qor::errors

#endif
