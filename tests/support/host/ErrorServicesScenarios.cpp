// The abend information of a process, read once.
#include <cstdio>
#include <string>

#include "HostScenario.h"
#include "QORMathematics/QORGeoAbendInfo.h"
#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORechSetOfChar.h"

QOR_HOST_SCENARIO(abend_quiet) {
  std::printf("%s\n", QORGeoAbendInfo::HasSomethingToDump() ? "some" : "null");
  return 0;
}

QOR_HOST_SCENARIO(abend_dump) {
  QORGeoAbendInfo::_NoMoreMemory.detected = 2;
  QORGeoAbendInfo::_NoMoreMemory.released = 1;
  // Needs more than 32 bits: cut to 32, it would print as 705032704.
  QORGeoAbendInfo::_NoMoreMemory.smallest = 5000000000ull;
  QORGeoAbendInfo::_ZULError.created = 3;
  QORGeoAbendInfo::_ZULError.thrown = 4;
  QORGeoAbendInfo::_ZULError.released = 1;
  // Static, so the table outlives this call; the global below only borrows its address.
  static QORHashDico names;
  for (int i = 0; i < 40; ++i) names.Insert(QORUnicodeString(("attr" + std::to_string(i)).c_str()), nullptr);
  QORGeoAbendInfo::ZULAttribute()._ThrownNames = &names;
  // The figures above must be set before this call, which answers null when there is nothing to
  // report.
  QORGeoAbendInfo* info = QORGeoAbendInfo::HasSomethingToDump();
  if (!info) return 1;
  std::fputs(info->Dump(), stdout);
  QORechSetOfChar buffer;
  info->DumpForQORPEVMeasure(buffer);
  std::string text;
  buffer.Write(text);
  std::fputs(text.c_str(), stdout);
  // Unhooks the table so that code running later, at exit for example, cannot reach it through the
  // global after its destruction.
  QORGeoAbendInfo::ZULAttribute()._ThrownNames = nullptr;
  return 0;
}
