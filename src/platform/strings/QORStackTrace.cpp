#include "QORMathematics/QORStackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/QORElfSymbols.h"

namespace {

std::string Demangle(const std::string& name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  if (!d) return name + "()";  // a C name: give it the parameter list callers cut at
  std::string r(d);
  std::free(d);
  // ABI tags ("f[abi:cxx11](int)") would stand between a name and its "(".
  for (std::string::size_type at; (at = r.find("[abi:")) != std::string::npos;) {
    std::string::size_type end = r.find(']', at);
    if (end == std::string::npos) break;
    r.erase(at, end - at + 1);
  }
  if (r.find('(') == std::string::npos) r += "()";
  return r;
}

std::string ModulePath(const link_map* map, const Dl_info& info) {
  if (map && map->l_name && map->l_name[0]) return map->l_name;
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
  return info.dli_fname ? info.dli_fname : "";
}

std::string Describe(void* pc) {
  // Every frame is a return address, which may be the first byte after its
  // function: look one byte back to name the caller.
  uintptr_t at = reinterpret_cast<uintptr_t>(pc) - 1;
  Dl_info info{};
  link_map* map = nullptr;
  std::string name, module = "??";
  uintptr_t offset = 0;
  if (::dladdr1(reinterpret_cast<void*>(at), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) {
    std::string path = ModulePath(map, info);
    std::string::size_type slash = path.rfind('/');
    module = slash == std::string::npos ? path : path.substr(slash + 1);
    if (info.dli_sname && info.dli_saddr) {
      name = info.dli_sname;
      offset = at - reinterpret_cast<uintptr_t>(info.dli_saddr);
    } else if (map) {
      uint64_t off = 0;
      if (qor::os::FindElfSymbol(path, at - map->l_addr, name, off)) offset = static_cast<uintptr_t>(off);
    }
    if (name.empty()) offset = at - reinterpret_cast<uintptr_t>(info.dli_fbase);
  }
  char tail[64];
  std::snprintf(tail, sizeof tail, " + 0x%llx", static_cast<unsigned long long>(offset + 1));
  return (name.empty() ? std::string("?\?()") : Demangle(name)) + tail + " [" + module + "]";
}

}  // namespace

int QORBasicStackTrace::Read(int frame, char* buffer, int size) const {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!buffer || size < 1 || frame < 0 || frame >= _Depth) return -1;
  std::string text = Describe(_Frames[frame]);
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

void QORBasicStackTrace::Print(FILE* file, int, int) const {
  FILE* out = file ? file : stdout;
  for (int i = 0; i < _Depth; ++i)
    std::fprintf(out, "  #%d %s\n", i, Describe(_Frames[i]).c_str());
  std::fflush(out);
}

__attribute__((noinline)) int QORStackTrace::GetTrace() {
  int n = ::backtrace(_Frames, kMaxFrames);
  if (n < 0) n = 0;
  // A sanitizer's interceptor of backtrace shows up above us, in another
  // module or, linked statically, in ours: start at this function's frame,
  // the one just above our caller's return address.
  int skip = 0;
  void* const caller = __builtin_return_address(0);
  while (skip + 1 < n && skip < 4 && _Frames[skip + 1] != caller) ++skip;
  if (skip + 1 == n || skip == 4) skip = 0;
  if (skip) std::memmove(_Frames, _Frames + skip, sizeof(void*) * static_cast<std::size_t>(n - skip));
  _Depth = n - skip;
  return _Depth;
}
