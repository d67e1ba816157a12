// Registry of abend sections. The report is written on demand (an abnormal
// end, a test); sections unregister when destroyed.
#include "QORMathematics/QORAbendInfo.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<QORAbendInfo*> sections;
  std::map<int, std::string> titles;
};

// Built on first use: a section with static lifetime registers here in its constructor, so the
// registry is destroyed after that section.
Registry& Reg() {
  static Registry r;
  return r;
}

}  // namespace

QORAbendInfo::QORAbendInfo(int sectionId) : _SectionId(sectionId) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.sections.push_back(this);
}

QORAbendInfo::QORAbendInfo(const QORAbendInfo& o) : QORAbendInfo(o._SectionId) {}

// Only the id changes: this object is already in the list, and adding it again would dump it
// twice.
QORAbendInfo& QORAbendInfo::operator=(const QORAbendInfo& o) {
  _SectionId = o._SectionId;
  return *this;
}

QORAbendInfo::~QORAbendInfo() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.sections.erase(std::remove(r.sections.begin(), r.sections.end(), this), r.sections.end());
}

const char* QORAbendInfo::Dump() { return nullptr; }

void QORAbendInfo::SetInformationSpecs(int sectionId, const char* title, int, int) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.titles[sectionId] = title ? title : "";
}

void QORAbendInfo::WriteReport(std::FILE* out) {
  if (!out) return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Dump runs with the registry locked, so it must not create or destroy a section or set a title:
  // the mutex is not recursive.
  for (QORAbendInfo* s : r.sections) {
    const char* text = s->Dump();
    // A section with nothing to say gets no heading either.
    if (!text || !*text) continue;
    std::fprintf(out, "== %s (%d) ==\n%s", r.titles[s->_SectionId].c_str(), s->_SectionId, text);
  }
  std::fflush(out);
}
