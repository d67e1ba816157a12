/*
 * Ends the process with a chosen code, reports the product level and the machine, and counts open
 * monitoring points by name. QORExit records its code first and then lets at most one caller go on
 * to exit(); a later caller, or a thread whose thread-local objects are gone, leaves through
 * _exit. MarkProcessExiting and WatchThreadEnd prepare the two conditions it tests. Points are a
 * count per name, so starts of one name may nest.
 */
#include "platform/hostsys/QORSysProcess.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#ifndef QOR_VERSION_MAJOR
#define QOR_VERSION_MAJOR 0
#define QOR_VERSION_MINOR 0
#define QOR_VERSION_PATCH 0
#endif

namespace {

std::atomic<bool> g_exiting{false};
// Set when the watched thread's thread-local objects are destroyed: the C
// library does that first in exit(), before any exit handler runs, so a final
// exit asked from a handler of the program's own sees it.
thread_local bool t_ending = false;
// The result goes to a separate plain bool, which has no destructor and can still be read on this
// thread after the watch itself is gone.
struct EndWatch {
  bool armed = false;
  ~EndWatch() {
    if (armed) t_ending = true;
  }
};
thread_local EndWatch t_endWatch;
std::atomic<bool> g_pending{false};
std::atomic<int> g_code{0};

void CopyText(char (&to)[260], const char* from) {
  std::snprintf(to, sizeof to, "%s", from ? from : "");
}

struct Points {
  std::mutex lock;
  std::map<std::string, int> open;
};

// Allocated once and never destroyed, so exit handlers and late destructors can still open and
// close points.
Points& ThePoints() {
  static Points* p = new Points;
  return *p;
}

}  // namespace

namespace qor::hostsys {

void MarkProcessExiting() { g_exiting.store(true); }

void WatchThreadEnd() { t_endWatch.armed = true; }

int OpenPoints(const char* name) {
  if (!name) return 0;
  Points& p = ThePoints();
  std::lock_guard<std::mutex> g(p.lock);
  auto it = p.open.find(name);
  return it == p.open.end() ? 0 : it->second;
}

}  // namespace qor::hostsys

void QORExit(int code) {
  g_code.store(code);
  // Stored after the code, so a thread that sees the flag in QORGetExitCode also finds a code.
  g_pending.store(true);
  // The exchange tests and sets in one step: of two threads that arrive together, only one gets
  // past it.
  if (g_exiting.exchange(true) || t_ending) {
    // _exit writes out no buffered output, so it is flushed here first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(code);
  }
  std::exit(code);
}

HRESULT QORGetExitCode(int* code) {
  if (!g_pending.load()) return S_FALSE;
  if (code) *code = g_code.load();
  return S_OK;
}

HRESULT QORGetMURVOLevelInfo(int32_t* version, int32_t* release, int32_t* servicePack,
                             int32_t* hotFix) {
  if (version) *version = QOR_VERSION_MAJOR;
  if (release) *release = QOR_VERSION_MINOR;
  if (servicePack) *servicePack = QOR_VERSION_PATCH;
  if (hotFix) *hotFix = 0;
  return S_OK;
}

HRESULT QORGetSystemInfo(QORSystemInfo* info) {
  if (!info) return E_INVALIDARG;
  std::memset(info, 0, sizeof *info);
  struct utsname u;
  if (::uname(&u) != 0) return E_FAIL;
  char host[256] = {};
  // The last byte is kept out of the call, so the name stays terminated even when it is cut.
  if (::gethostname(host, sizeof host - 1) != 0) std::snprintf(host, sizeof host, "%s", u.nodename);
  CopyText(info->hostName, host);
  CopyText(info->systemName, u.sysname);
  CopyText(info->release, u.release);
  long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  info->processors = n > 0 && n < (1L << 30) ? static_cast<int32_t>(n) : 1;
  return S_OK;
}

int32_t QORMakeStartPoint(void*, const char* name, int) {
  if (!name) return E_INVALIDARG;
  Points& p = ThePoints();
  std::lock_guard<std::mutex> g(p.lock);
  ++p.open[name];
  return S_OK;
}

int32_t QORMakeStopPoint(void*, const char* name, int) {
  if (!name) return E_INVALIDARG;
  Points& p = ThePoints();
  std::lock_guard<std::mutex> g(p.lock);
  auto it = p.open.find(name);
  if (it == p.open.end()) return S_FALSE;
  if (--it->second == 0) p.open.erase(it);
  return S_OK;
}
