// Address-space limits for the out-of-memory scenarios: how much the process
// holds now, and whether a limit can work at all (sanitizers reserve address
// space of their own).
#ifndef QOR_tests_support_AddressLimit_h
#define QOR_tests_support_AddressLimit_h

#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QOR_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QOR_NO_ADDRESS_LIMIT 1
#endif
#endif

namespace qortest {

// Current size of the address space, from /proc/self/statm (pages).
inline size_t AddressSpaceBytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long pages = 0;
  if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
  std::fclose(f);
  return pages * 4096ul;
}

}  // namespace qortest

#endif
