// Scenarios of the measurement's report files: names and places are decided
// once per process, and the reports are written at unload.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "HostScenario.h"
#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORMakePoint.h"
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULItfName.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "instrumentation/measure/QORPEVMeasureAccess.h"
#include "platform/hostsys/QORSysFile.h"

namespace {

void Print(const char* tag, unsigned char ok, const QORUnicodeString& text) {
  std::printf("%s=%d [%s]\n", tag, ok, text.ConvertToChar());
}

}  // namespace

// Each argument is one step, in order: "home", "flush", "featype",
// "history", "fill:<text>" (the stream service's history write), "open"
// (the main report), "line", "url:<name>" (a data file), "id" (identity).
QOR_HOST_SCENARIO(report_files) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  std::printf("object=%d\n", m ? 1 : 0);
  for (const std::string& a : args) {
    QORUnicodeString s;
    if (a == "home") {
      Print("home", QORPEVMeasure::HasHomeDirectory(s), s);
    } else if (a == "flush") {
      Print("flush", QORPEVMeasureAccess::FlushDirectory(s), s);
    } else if (a == "featype") {
      Print("featype", QORPEVMeasureAccess::FeatypeDirectory(s), s);
    } else if (a == "history") {
      Print("history", QORPEVMeasure::HasStatFile(s), s);
    } else if (a.compare(0, 5, "fill:") == 0) {
      QORechSetOfChar buffer;
      buffer.Fill((a.substr(5) + "\n").c_str());
      QORDUF_STREAM::FillFile(buffer);
    } else if (a == "open") {
      unsigned char isNew = 9;
      int file = 0;
      const unsigned char ok = QORPEVMeasureAccess::OpenMainCSV(isNew, file);
      if (file) {
        const std::string line = std::string("report ") + (std::getenv("RTAG") ? std::getenv("RTAG") : "") + "\n";
        QORFWrite(file, line.data(), line.size());
        QORFClose(file);
      }
      std::printf("main=%d new=%d file=%d [%s]\n", ok, isNew, file ? 1 : 0,
                  m ? m->_ReportStrings[1].ConvertToChar() : "");
    } else if (a == "line") {
      unsigned char first = 9, open = 9;
      int file = 0;
      QORPEVMeasureAccess::OpenCSV(first, open, file);
      if (file) QORFClose(file);
      std::printf("line first=%d open=%d file=%d\n", first, open, file ? 1 : 0);
    } else if (a.compare(0, 4, "url:") == 0) {
      QORPEVMeasure::AddDataURL(QORUnicodeString(a.substr(4)), 100);
    } else if (a == "id") {
      QORUnicodeString computer, program;
      QORMakePoint::GetComputerAndMain(computer, program);
      char key[72];
      QORTime when;
      QORMakePoint::GetPrimayKEY(key, when);
      std::printf("computer=[%s] program=[%s] key=[%s]\n", computer.ConvertToChar(), program.ConvertToChar(), key);
    }
  }
  return 0;
}

// A pool "ZTST" with a class of known bookings, then the pool report in the
// form given by the first argument (flags, decimal): printed to stdout.
// "keep" leaves the bookings alive until the end of process.
QOR_HOST_SCENARIO(pool_report) {
  static std::unique_ptr<QORZULemoryPOOL> pool = QORPEVMEM::CreatePOOL("ZTST");
  QORZULNewMetaBloc* cls = qorzulinit(32, 8, 10, "ZTestCell", pool.get());
  QORZULNewMetaBloc* other = qorzulinit(64, 8, 10, "AOtherCell", pool.get());
  void* cells[5];
  for (void*& c : cells) c = qorzulnew(cls, 32);
  qorzuldel(cls, cells[0]);
  qorzuldel(cls, cells[1]);
  void* o = qorzulnew(other, 64);
  qorzuldel(other, o);
  for (const std::string& a : args) {
    if (a == "keep") continue;
    QORechSetOfChar buffer;
    QORMathJQT::DumpGMCXMemory(buffer, static_cast<unsigned>(std::stoul(a)));
    std::string text;
    buffer.Write(text);
    std::printf("%s", text.c_str());
  }
  for (const std::string& a : args)
    if (a == "keep") return 0;
  for (int i = 2; i < 5; ++i) qorzuldel(cls, cells[i]);
  return 0;
}

// The diagnostic lists: node names looked at by the filter, a factory
// created and one deleted, an object name purged. Written at unload.
QOR_HOST_SCENARIO(report_lists) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m) return 1;
  for (int i = 0; i < 2; ++i) QORPEVMeasureNode("Open", QORPEVMeasureDomain_GeoFactory, nullptr).IsEnable();
  QORPEVMeasureNode("Boot", QORPEVMeasureDomain_Part, nullptr).IsEnable();
  m->FactoryForStackTraces(7, 1);
  m->FactoryForStackTraces(9, 1);
  m->FactoryForStackTraces(9, -1);
  m->FactoryForStackTraces(64, 1);
  QORPEVMeasureGlobal::_IFWePurgeHelpers().Append(QORUnicodeString("Body.1"));
  std::printf("live=%lld mask=%#llx\n", static_cast<long long>(QORPEVMeasureGlobal::_NbGeoFactoryLeak),
              static_cast<unsigned long long>(QORPEVMeasureGlobal::_GeoFactoryMask));
  return 0;
}

// Two feature types in the aggregate, as the flush leaves them: "Pad" with
// known counts and a type name holding separators.
QOR_HOST_SCENARIO(report_featype) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m) return 1;
  if (!m->_TypeTable) m->_TypeTable = new QORZULItfNameByType(_QORZULItfInputData(), 64);
  for (const char* type : {"Pad", "../Hole"}) {
    QORZULItfName* a = new QORZULItfName(_QORZULItfIdentifier(), "");
    a->_Type = type;
    a->_Flags |= QORZULItfName::TypeRecord;
    a->_WorkingResultCount = 4;
    a->_CumulatedDim = args.empty() ? -1 : 6;
    a->_UpdateCount = 2;
    a->_GMData.created = 5;
    a->_GMData.deleted = 1;
    m->_TypeTable->Insert(a);
  }
  return 0;
}
