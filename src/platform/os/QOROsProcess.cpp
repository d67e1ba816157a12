/*
 * Wraps the system calls that describe the running process: clocks, identity, memory figures,
 * loaded images and thread-local storage. Image and TLS figures come from callbacks that
 * dl_iterate_phdr runs over each loaded object, with state passed through a data pointer. The
 * guarded read works with a process-wide fault handler and a per-thread jump target: the target is
 * set just before the read, and a fault jumps back to it.
 */
#include "platform/os/QOROsProcess.h"

#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <setjmp.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/os/QOROsProcFigures.h"

namespace qor::os {

bool ReadClock(Clock clock, uint64_t* ns) {
  clockid_t id = CLOCK_MONOTONIC;
  switch (clock) {
    case Clock::Monotonic: id = CLOCK_MONOTONIC; break;
    case Clock::MonotonicCoarse: id = CLOCK_MONOTONIC_COARSE; break;
    case Clock::MonotonicRaw: id = CLOCK_MONOTONIC_RAW; break;
    case Clock::ProcessCpu: id = CLOCK_PROCESS_CPUTIME_ID; break;
  }
  timespec ts{};
  if (clock_gettime(id, &ts) != 0) {
    *ns = 0;
    return false;
  }
  *ns = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
  return true;
}

uint64_t ClockNs(Clock clock) {
  uint64_t ns = 0;
  ReadClock(clock, &ns);
  return ns;
}

int32_t ProcessId() { return static_cast<int32_t>(::getpid()); }

std::string HostName() {
  // Zeroed and one byte longer than the size passed, so the name is terminated even if it is cut.
  char host[257] = {};
  return ::gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
}

std::string ExecutablePath() {
  char exe[4097];
  // readlink adds no terminator, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

int64_t PageBytes() {
  static const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? page : 4096;
}

int64_t ResidentBytes() {
  // Kept open: a sample must not pay for an open and a close.
  static const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[128];
  // Reading at offset 0 gets fresh figures from the open descriptor without moving a file position
  // that threads would share.
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  buf[n] = '\0';
  char* end = nullptr;
  std::strtoll(buf, &end, 10);  // size
  // The second field, counted in pages; parsing resumes where the first number ended.
  const long long resident = std::strtoll(end, nullptr, 10);
  return resident > 0 ? static_cast<int64_t>(resident) * PageBytes() : 0;
}

int64_t StatusBytes(const char* key) { return key ? ProcFileFigureBytes("/proc/self/status", key) : 0; }

void HeapInUse(int64_t* bytes, int64_t* blocks) {
  const struct mallinfo2 mi = mallinfo2();
  *bytes = static_cast<int64_t>(mi.uordblks + mi.hblkhd);
  *blocks = static_cast<int64_t>(mi.ordblks + mi.hblks);
}

size_t HeapBlockBytes(void* block) { return malloc_usable_size(block); }

namespace {
struct ImageWalk {
  ImageVisitor visit;
  void* data;
  bool first = true;
};

// Measures from the lowest to the highest loadable address, gaps included. Segments 0x0-0x1234 and
// 0x3000-0x3500 with 4096-byte pages give 0x3500, rounded up to 0x4000.
uint64_t ImageSpan(const dl_phdr_info* info) {
  uint64_t lo = UINT64_MAX, hi = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD) continue;
    if (p.p_vaddr < lo) lo = p.p_vaddr;
    if (p.p_vaddr + p.p_memsz > hi) hi = p.p_vaddr + p.p_memsz;
  }
  if (hi <= lo) return 0;
  const uint64_t page = static_cast<uint64_t>(PageBytes());
  return (hi - lo + page - 1) / page * page;
}

int EachImage(dl_phdr_info* info, size_t, void* data) {
  auto* walk = static_cast<ImageWalk*>(data);
  std::string path = info->dlpi_name ? info->dlpi_name : "";
  // The main program comes first without a name; the vDSO has no file.
  if (path.empty()) {
    // Once an image has been reported, a nameless entry is no longer taken for the main program.
    if (!walk->first) return 0;
    path = ExecutablePath();
    if (path.empty()) return 0;
  } else if (path.find('/') == std::string::npos) {
    return 0;
  }
  walk->first = false;
  // A nonzero return ends dl_iterate_phdr, so the visitor's false becomes 1.
  return walk->visit(path, ImageSpan(info), walk->data) ? 0 : 1;
}
}  // namespace

void ForEachImage(ImageVisitor visit, void* data) {
  ImageWalk walk{visit, data};
  dl_iterate_phdr(&EachImage, &walk);
}

namespace {
int AddTls(dl_phdr_info* info, size_t, void* total) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& h = info->dlpi_phdr[i];
    if (h.p_type != PT_TLS) continue;
    // Alignments 0 and 1 both mean none, and 0 would divide by zero below. A 100-byte segment
    // aligned to 64 adds 128.
    const size_t align = h.p_align > 1 ? size_t(h.p_align) : 1;
    *static_cast<size_t*>(total) += (size_t(h.p_memsz) + align - 1) / align * align;
  }
  return 0;
}
}  // namespace

size_t StaticTlsBytes() {
  size_t tls = 0;
  dl_iterate_phdr(&AddTls, &tls);
  return tls;
}

void ExitImmediately(int code) { ::_exit(code); }

// A fault inside a guarded read jumps back; any other fault goes to the
// handler that was there before.
namespace {
// Read by the handler in this thread: a lock-free atomic is what a handler may
// touch, and volatile keeps every store, which a compiler that sees through
// the read would otherwise drop as dead.
thread_local volatile std::atomic<sigjmp_buf*> t_guard{nullptr};
static_assert(std::atomic<sigjmp_buf*>::is_always_lock_free);
struct sigaction g_oldSegv, g_oldBus;

void FaultHandler(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* g = t_guard.load(std::memory_order_relaxed)) {
    // Cleared before the jump, so a later fault in this thread goes to the old handler rather than
    // to a stale target.
    t_guard.store(nullptr, std::memory_order_relaxed);
    siglongjmp(*g, 1);
  }
  // The old handler is called by the signature its flags declare; an ignored or default
  // disposition falls through to the reset below.
  const struct sigaction& old = sig == SIGBUS ? g_oldBus : g_oldSegv;
  if (old.sa_flags & SA_SIGINFO) {
    if (old.sa_sigaction) return old.sa_sigaction(sig, info, context);
  } else if (old.sa_handler != SIG_IGN && old.sa_handler != SIG_DFL) {
    return old.sa_handler(sig);
  }
  // Default action: return with the default disposition, the fault repeats.
  signal(sig, SIG_DFL);
}

void InstallFaultHandler() {
  static std::once_flag once;
  // A second installation would save FaultHandler as its own predecessor and make it chain to
  // itself.
  std::call_once(once, [] {
    struct sigaction sa{};
    sa.sa_sigaction = &FaultHandler;
    // SA_NODEFER leaves the signal unblocked while the handler runs, so a fault inside a chained
    // handler is delivered as well.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &g_oldSegv);
    sigaction(SIGBUS, &sa, &g_oldBus);
  });
}

// Kept out of line and without address checks, so the sanitizer does not report the deliberate
// read of a bad address; volatile keeps the load although its result is dropped.
__attribute__((noinline, no_sanitize("address"))) unsigned char TouchByte(const volatile unsigned char* p) {
  return *p;
}
}  // namespace

bool ReadByteGuarded(const volatile unsigned char* address) {
  InstallFaultHandler();
  sigjmp_buf env;
  // Must come before the guard is set, since the handler jumps to env. The 1 saves the signal
  // mask, which the jump restores.
  if (sigsetjmp(env, 1) != 0) return false;  // the read faulted
  t_guard.store(&env, std::memory_order_relaxed);
  // The two fences keep the compiler from moving the read outside the span in which the guard is
  // set.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  TouchByte(address);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_guard.store(nullptr, std::memory_order_relaxed);
  return true;
}

}  // namespace qor::os
