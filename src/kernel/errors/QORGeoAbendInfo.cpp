/*
 * Gathers the process-wide error and memory counters and turns them into a text report. Other code
 * raises the static counters directly. HasSomethingToDump tests them and hands out the single
 * instance only when there is something to tell. Dump and DumpForQORPEVMeasure both take their
 * text from Lines, which formats each line in the shared static line buffer.
 */
#include "QORMathematics/QORGeoAbendInfo.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORechSetOfChar.h"

// Constant-initialised: counted from the first error on, whatever the load order.
constinit QORGeoAbendInfo::NoMoreMemory QORGeoAbendInfo::_NoMoreMemory{};
constinit QORGeoAbendInfo::ZULError QORGeoAbendInfo::_ZULError{};
constinit QORGeoAbendInfo::ZULInterrupt QORGeoAbendInfo::_ZULInterrupt{};
constinit QORGeoAbendInfo::GeoFactory QORGeoAbendInfo::_QORGeoFactory{};
constinit QORGeoAbendInfo::SoftLevel QORGeoAbendInfo::_SoftLevel{};
char QORGeoAbendInfo::_BufferDump[16384];
char QORGeoAbendInfo::_LineBufferDump[512];

namespace {

// At most 31 lines of 511 characters plus two newlines make 15843 bytes, which fits the 16383
// usable bytes of _BufferDump.
constexpr int kMaxDumpLines = 31;

int NameCount() {
  const QORHashDico* names = QORGeoAbendInfo::ZULAttribute()._ThrownNames;
  return names ? names->Size() : 0;
}

// The report lines, each cut to fit the line buffer. maxLines bounds the
// attribute names (the abend text), 0 for no bound.
std::vector<std::string> Lines(int maxLines) {
  std::vector<std::string> lines;
  // snprintf returns the length the full line would have had, so the stored length comes from
  // strlen: a 600-character line gives n = 600 but leaves 511. A negative n is a formatting
  // failure and adds nothing.
  auto add = [&lines](int n) {
    if (n < 0) return;
    lines.emplace_back(QORGeoAbendInfo::_LineBufferDump,
                       std::strlen(QORGeoAbendInfo::_LineBufferDump));
  };
  char* buf = QORGeoAbendInfo::_LineBufferDump;
  const size_t size = sizeof(QORGeoAbendInfo::_LineBufferDump);
  const auto& mem = QORGeoAbendInfo::_NoMoreMemory;
  if (mem.detected > 0) {
    add(std::snprintf(buf, size, "Memory Allocation Failures : Detected=%d  Released=%d .\n", mem.detected,
                      mem.released));
    // The size is 64-bit: %d would misprint sizes of 2 GiB and more.
    add(std::snprintf(buf, size, "Smallest failed allocation is about %" PRIu64 " bytes.\n", mem.smallest));
  }
  const auto& err = QORGeoAbendInfo::_ZULError;
  if (err.thrown.load() > 0 || err.created.load() > 0)
    add(std::snprintf(buf, size, "ZUL errors Created=%d  Thrown/Rethrown=%d  Released=%d.\n", err.created.load(),
                      err.thrown.load(), err.released.load()));
  const QORGeoAbend_ZULAttribute& attr = QORGeoAbendInfo::ZULAttribute();
  if (attr._Coredump)
    add(std::snprintf(buf, size, "Coredump on %s Attribute->Unstream().\n", attr._AttributeName.ConvertToChar()));
  // Keys count from 1. The bound covers the lines already added, so after four of them a limit of
  // 31 leaves room for 27 names.
  if (const QORHashDico* names = attr._ThrownNames)
    for (int i = 1; i <= names->Size() && (maxLines == 0 || static_cast<int>(lines.size()) < maxLines); ++i) {
      const QORUnicodeString* name = names->GetKey(i);
      add(std::snprintf(buf, size, "Error thrown on %s Attribute->Unstream().\n", name ? name->ConvertToChar() : ""));
    }
  return lines;
}

}  // namespace

struct QORGeoAbendInfoHolder {
  QORGeoAbendInfo info;
};

QORGeoAbendInfo::QORGeoAbendInfo() : QORAbendInfo(130) {}
QORGeoAbendInfo::~QORGeoAbendInfo() = default;

QORGeoAbendInfo* QORGeoAbendInfo::GenerateTheOnlyOneIfNecessary() {
  // The static initialiser runs once, even with several threads calling, so the specs are
  // registered a single time.
  static QORGeoAbendInfoHolder* holder = [] {
    static QORGeoAbendInfoHolder h;
    QORAbendInfo::SetInformationSpecs(130, "GEOMETRICAL MODELER", 1, 0);
    return &h;
  }();
  return &holder->info;
}

QORGeoAbendInfo* QORGeoAbendInfo::HasSomethingToDump() {
  const bool something = _NoMoreMemory.detected > 0 || _ZULError.thrown.load() > 0 ||
                         _ZULError.created.load() > 0 || ZULAttribute()._Coredump || NameCount() > 0;
  return something ? GenerateTheOnlyOneIfNecessary() : nullptr;
}

const char* QORGeoAbendInfo::Dump() {
  // The copy below stops one byte short of the end, so this clearing also supplies the terminator.
  // The next call overwrites the returned text.
  std::memset(_BufferDump, 0, sizeof(_BufferDump));
  std::string text = "\n";
  for (const std::string& line : Lines(kMaxDumpLines)) text += line;
  text += "\n";
  const size_t n = std::min(text.size(), sizeof(_BufferDump) - 1);
  std::memcpy(_BufferDump, text.data(), n);
  return _BufferDump;
}

void QORGeoAbendInfo::DumpForQORPEVMeasure(QORechSetOfChar& buffer) {
  buffer.Fill("@QORGeoAbendInfo");
  buffer.Fill(",\n");
  for (const std::string& line : Lines(0)) {
    buffer.Fill(",");
    buffer.Fill(line.c_str(), line.size());
  }
}

QORGeoAbend_ZULAttribute& QORGeoAbendInfo::ZULAttribute() {
  // Built at first use, so callers running during static initialisation find it ready.
  static QORGeoAbend_ZULAttribute attribute;
  return attribute;
}
