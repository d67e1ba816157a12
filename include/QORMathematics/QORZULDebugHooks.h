// Debug hooks: stable places for breakpoints at notable events. A counting
// hook increments the process count of breakpoints reached, its own count in
// the calling thread, the hook call count, and records itself as the last
// hook reached.
#ifndef QORMathematics_QORZULDebugHooks_h
#define QORMathematics_QORZULDebugHooks_h

#include <atomic>
#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORUnicodeString;
class QORZULOperator;

// Tag decoders of other libraries: the hooks read only their 16-bit tag.
struct QORIZULObjectK21TagDecoder {
  uint16_t _Tag;
};
struct QORIZULObjectK17TagDecoder {
  uint16_t _Tag;
};

// Set by other libraries; null at load.
QOR_API extern QORIZULObjectK21TagDecoder* _FreeQORIZULObjectTagDecoder;
QOR_API extern QORIZULObjectK17TagDecoder* _FreeQORIZULObjectTagDecoderK17;

// Stream position from "QORMathStream" (read once at load), -1 when unset.
QOR_API extern int32_t _QORMathStream;

// Counters fed by particular hooks.
QOR_API extern std::atomic<int32_t> QORCXIO_NUMBER;
QOR_API extern std::atomic<int64_t> QORCXTOPO_ACTIVATE;
QOR_API extern std::atomic<int64_t> QORZUL_InitTransactionBit;
QOR_API extern std::atomic<int64_t> QORCXListMembers_Containers;
QOR_API extern std::atomic<int64_t> QORCXListMembers_Objects;

// Catches and flushes.
QOR_EXTERN_C void qorzulcatch(void);
QOR_EXTERN_C void qorzulcatchsecured(void);
QOR_EXTERN_C void qorzulcatchunsecured(void);
// Fired on every throw; returns the thread's previous catch state.
QOR_EXTERN_C int32_t qorzulthrow(void);
// The number of qorzulthrow calls (does not count itself).
QOR_EXTERN_C int32_t qorzulthrow_number(void);
// Fired when an error is released: closes a pending throw as unsecured.
QOR_EXTERN_C int32_t qorzulflush(void);
// Fired before the null-pointer error is thrown.
QOR_EXTERN_C int32_t qorzulnull(void);
// Fired when an interruption error is made.
QOR_EXTERN_C int32_t qorzulinterrupt(void);

// Errors.
// Fired on every modeller error; returns the new error count.
QOR_EXTERN_C int32_t qorzulerror(void);
QOR_EXTERN_C void qorzulerrordebug(void);
// State -1: nothing more; 0: becomes -1 and fires qorzulerror; else fires it.
QOR_EXTERN_C void qorzulerrordebugoneshotormore(int32_t* state);
QOR_EXTERN_C void qorzulerrorreached(void);
QOR_EXTERN_C void qorzulerrortarget(void);
QOR_EXTERN_C void qorzulerrortracked(void);
// Sets the error-tracking flag (no counting).
QOR_EXTERN_C void qorzulerrortrack(int32_t flag);

// An empty function (no counting): a fixed place for a breakpoint.
QOR_EXTERN_C void qorzulem(void);
// Fired at load and by library declarations; returns 0.
QOR_EXTERN_C int32_t qorzulload(void);
QOR_EXTERN_C void qorzulfollowtag(void);
QOR_EXTERN_C void qorzullog(void);
QOR_EXTERN_C void qorzulnotyetdefined(void);
QOR_EXTERN_C void qorzulrunoperator(void);
QOR_EXTERN_C void qorzulstream(void);
QOR_EXTERN_C void qorzulg8(void);
// Reads the byte behind a guard against machine faults when flag is 0 or a
// memory checker runs; 0 when the read faulted, else 1 (no counting).
QOR_EXTERN_C int32_t qorzulforcesafeIPR(const unsigned char* address, int32_t flag);
// Multi-run mode of the memory tools: hands the arguments to the test support.
QOR_EXTERN_C void qorzulmultirun(const QORUnicodeString& name, QORZULOperator* op, int32_t value);
// Prints the bad-operator notice and the call stack.
QOR_EXTERN_C void qorzuloperatorid(void);

// Allocation, tags and following.
QOR_EXTERN_C void qorcxactivate(int32_t n);
QOR_EXTERN_C void qorcxbadnew(void);
QOR_EXTERN_C void qorcxbreakpoints(void* hook, int32_t* increment, int32_t* decrement);
QOR_EXTERN_C void qorcxcheckcleantag(void);
QOR_EXTERN_C void qorcxclosedlevel(void);
QOR_EXTERN_C uint32_t qorcxcurtag(void);
QOR_EXTERN_C uint16_t qorcxdecodetag(QORIZULObjectK21TagDecoder** first, QORIZULObjectK17TagDecoder** second);
// Then ends the test run with harness exit 33.
QOR_EXTERN_C void qorcxdel(void);
// Fired before every late-bound lookup.
QOR_EXTERN_C int32_t qorcxdynamic(void);
QOR_EXTERN_C void qorcxfactory(void);
QOR_EXTERN_C void qorcxfollow(void);
QOR_EXTERN_C void qorcxfollowifequal(const void* a, const void* b);
QOR_EXTERN_C void qorcxfreeze(void);
QOR_EXTERN_C void qorcxinittransactionbit(void);
// Fired on diagnostic file input and output.
QOR_EXTERN_C void qorcxio(void);
QOR_EXTERN_C void qorcxjournalcheckko(void);
QOR_EXTERN_C void qorcxjournaltag(void);
QOR_EXTERN_C void qorcxko(void);
QOR_EXTERN_C void qorcxkos(void);
QOR_EXTERN_C void qorcxkowarn(void);
QOR_EXTERN_C int32_t qorcxlistmembers(int32_t n);
QOR_EXTERN_C void qorcxlogalloc(void);
// Fired when a pooled allocation returns null.
QOR_EXTERN_C void qorcxnew(void* pointer);
QOR_EXTERN_C uint64_t qorcxnewtofollow(void);
QOR_EXTERN_C void qorcxolk(void);
QOR_EXTERN_C void qorcxquota(void);
QOR_EXTERN_C void qorcxslow(void);
// Sets the slow flag to (flag != 0); returns the previous flag (no counting).
QOR_EXTERN_C int32_t qorcxslownoslowoneshot(int32_t flag);
QOR_EXTERN_C void qorcxsoftdel(void);
QOR_EXTERN_C void qorcxsubd(void);
QOR_EXTERN_C void qorcxtag(const void* object);
QOR_EXTERN_C void qorcxtagcreate(void);
QOR_EXTERN_C void qorcxtaglost(void);
QOR_EXTERN_C void qorcxtagrefnum(void);
QOR_EXTERN_C void qorcxtagrefnumtarget(void);
QOR_EXTERN_C void qorcxtagremove(void);
QOR_EXTERN_C void qorcxtagremoved(void);
// Fired by the tolerance checks.
QOR_EXTERN_C void qorcxtol(void);
QOR_EXTERN_C void qorcxusejournaltag(void);
QOR_EXTERN_C void qorcxusejournaltags(void);
QOR_EXTERN_C void qorcxusenew(void);
QOR_EXTERN_C void qorcxusetag(const void* object, uint32_t tag);
QOR_EXTERN_C void qorcxusetagoneshot(void);
QOR_EXTERN_C void qorcxusetags(const void* first, const void* second, uint32_t tag);

// Stream position: fires qormathstream when _QORMathStream lies in
// [end - size, end).
QOR_EXTERN_C void _qormathstream(uint64_t end, uint64_t size);
QOR_EXTERN_C void qormathstream(void);

#endif
