#include "platform/hostsys/QORGetFunctionAddress.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/hostsys/QORSysNames.h"
#include "platform/os/QOROwnModule.h"

namespace {

// Handles and opened libraries stay for the life of the process: companions
// are never unloaded and callers keep the addresses. The registry is never
// destroyed, so lookups made during unload still find it.
struct Registry {
  std::mutex lock;
  std::map<std::string, void*> libraries;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<QORFunctionHandle>> handles;
};

Registry& TheRegistry() {
  static Registry* r = new Registry;
  return *r;
}

void* OpenLibrary(Registry& r, const std::string& name) {
  {
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.libraries.find(name);
    if (it != r.libraries.end()) return it->second;
  }
  const std::string& dir = qor::os::OwnModuleDirectory();
  if (dir.empty()) return nullptr;
  std::string path = dir + "/lib" + name + ".so";
  // Opened outside the lock: the companion's initialisers may look up
  // entry points themselves. The loader keeps one copy per path.
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    ::dlerror();
    return nullptr;
  }
  std::lock_guard<std::mutex> g(r.lock);
  return r.libraries.emplace(name, h).first->second;
}

}  // namespace

QORFunctionHandle* QORGetFunctionAddress(const char* library, const char* entry, const char*,
                                         int, int, int) {
  if (!library || !entry || !*entry || !qor::hostsys::IsPlainName(library)) return nullptr;
  Registry& r = TheRegistry();
  std::pair<std::string, std::string> key(library, entry);
  {
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.handles.find(key);
    if (it != r.handles.end()) return it->second.get();
  }
  void* lib = OpenLibrary(r, key.first);
  if (!lib) return nullptr;
  ::dlerror();
  void* address = ::dlsym(lib, entry);
  if (!address) {
    ::dlerror();
    return nullptr;
  }
  std::lock_guard<std::mutex> g(r.lock);
  auto& slot = r.handles[key];
  if (!slot) slot.reset(new QORFunctionHandle{address});
  return slot.get();
}
