// The process as the measurement and test-support code see it: clocks,
// memory figures from /proc and the allocator, the loaded images, the final
// exit and a guarded one-byte read.
#ifndef QOR_platform_os_QOROsProcess_h
#define QOR_platform_os_QOROsProcess_h

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor::os {

enum class Clock { Monotonic, MonotonicCoarse, MonotonicRaw, ProcessCpu };
// Nanoseconds on that clock; false (and 0) when the clock cannot be read.
bool ReadClock(Clock clock, uint64_t* ns);
uint64_t ClockNs(Clock clock);

int32_t ProcessId();
// The machine's name; empty when unknown.
std::string HostName();
// The running program's resolved path; empty when unknown.
std::string ExecutablePath();
int64_t PageBytes();

// Resident bytes of the process (statm); 0 when unknown.
int64_t ResidentBytes();
// One "Key: value kB" line of /proc/self/status, in bytes; 0 when absent.
int64_t StatusBytes(const char* key);
// Bytes in use and blocks held by the C allocator.
void HeapInUse(int64_t* bytes, int64_t* blocks);
// Usable bytes of a block of the C allocator (at least what was asked).
size_t HeapBlockBytes(void* block);

// Each loaded image with a file, main program first (its path resolved),
// with the page-rounded span of its loadable segments. Stops when visit
// returns false.
using ImageVisitor = bool (*)(const std::string& path, uint64_t imageBytes, void* data);
void ForEachImage(ImageVisitor visit, void* data);

// Bytes of the static TLS segments of the loaded images, each rounded to its
// alignment: glibc carves them out of every new thread's stack.
size_t StaticTlsBytes();

// Ends the process at once with code, running no exit handler.
[[noreturn]] void ExitImmediately(int code);

// Reads one byte at address; false when the read faults (a SIGSEGV or
// SIGBUS handler is installed once, chaining to the one it replaces).
bool ReadByteGuarded(const volatile unsigned char* address);

}  // namespace qor::os

#endif
