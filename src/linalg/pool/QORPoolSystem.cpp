// Linux side of the math thread pool.
#include "linalg/pool/QORPoolSystem.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <utility>

#include "platform/os/QOROsAffinity.h"

namespace qor::linalg::pool {

CreateThreadFn g_createThread = &pthread_create;

int32_t CurrentThreadId() { return int32_t(syscall(SYS_gettid)); }

int CurrentNice() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, id_t(CurrentThreadId()));
  return errno != 0 ? 0 : nice;
}

void SetNice(int32_t threadId, int nice) {
  if (threadId > 0) (void)setpriority(PRIO_PROCESS, id_t(threadId), nice);
}

namespace {

bool ReadInt(const char* pattern, int cpu, int& value) {
  char path[128];
  std::snprintf(path, sizeof path, pattern, cpu);
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  const bool ok = std::fscanf(f, "%d", &value) == 1;
  std::fclose(f);
  return ok;
}

}  // namespace

std::vector<int> PoolProcessors(bool hyperThreading) {
  std::vector<int> cpus = qor::os::ProcessAffinity();
  if (!hyperThreading) return cpus;
  // Linux numbers the siblings of a core far apart (c and c + N), so "every
  // second processor" would double up: keep the first sibling of each core.
  std::vector<int> cores;
  std::set<std::pair<int, int>> seen;
  for (int cpu : cpus) {
    int package = 0, core = cpu;
    if (!ReadInt("/sys/devices/system/cpu/cpu%d/topology/physical_package_id", cpu, package) ||
        !ReadInt("/sys/devices/system/cpu/cpu%d/topology/core_id", cpu, core)) {
      package = -1, core = cpu;
    }
    if (seen.insert({package, core}).second) cores.push_back(cpu);
  }
  return cores;
}

namespace {

struct OmpQueries {
  int (*inParallel)() = nullptr;
  int (*threadNum)() = nullptr;
};

const OmpQueries& Omp() {
  static const OmpQueries q = [] {
    OmpQueries r;
    r.inParallel = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_in_parallel"));
    r.threadNum = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_thread_num"));
    return r;
  }();
  return q;
}

}  // namespace

bool OmpInParallel() { return Omp().inParallel != nullptr && Omp().inParallel() != 0; }
int OmpThreadNum() { return Omp().threadNum != nullptr ? Omp().threadNum() : 0; }

}  // namespace qor::linalg::pool
