// Scenarios of the measurement: its activation and options are decided once
// per process, and its end runs at unload.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HostScenario.h"
#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORListValQORUnicodeString.h"
#include "QORMathematics/QORMathError.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULItfName.h"
#include "QORMathematics/QORZUL_LightSession.h"

namespace {

// Reads the existing state and accepts a null object, so a process without a measurement gets the
// short line and none of the fields are touched.
void PrintState(const char* tag) {
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m) {
    std::printf("%s object=0 active=0\n", tag);
    return;
  }
  std::printf("%s object=1 active=%d w0=%#x w1=%#x w2=%#x threshold=%.0f factory=%lld tag=%lld leaks=%d\n", tag,
              QORPEVMeasure::IsActive() ? 1 : 0, m->_W0, m->_W1, m->_W2, m->_Threshold,
              static_cast<long long>(QORPEVMeasureGlobal::_QORGeoFactoryId),
              static_cast<long long>(QORPEVMeasureGlobal::_QORIZULObjectTag), QORPEVMeasureGlobal::_WithLeaks);
}

// A null table prints nothing. Entries are read by position from 1 to Size(), one output line per
// key.
void PrintNodes(const char* name, QORHashDico* table) {
  if (!table) return;
  for (int i = 1; i <= table->Size(); ++i) {
    void* v = table->GetValue(i);
    std::printf("%s %s:", name, table->GetKey(i)->ConvertToChar());
    // A value is either the number 1 stored in the pointer itself or a pointer to a list of
    // strings. The test must come before the cast, since 1 is not an address to read from. A key
    // Boot with the strings a and b prints Boot:[a][b], and with the marker it prints Boot:1.
    if (v == reinterpret_cast<void*>(1)) {
      std::printf("1");
    } else {
      auto* l = static_cast<QORListValQORUnicodeString*>(v);
      for (int k = 1; k <= l->Size(); ++k) std::printf("[%s]", (*l)[k].ConvertToChar());
    }
    std::printf("\n");
  }
}

}  // namespace

// The decision and the words of this process; args: "begin" calls
// QORPEVMEM_BEGIN first, "inactivate" ends the measurement.
QOR_HOST_SCENARIO(measure_options) {
  // The arguments act in the order given and before anything is printed, so the report below shows
  // the state they leave.
  for (const std::string& a : args) {
    if (a == "begin") QORPEVMEM_BEGIN();
    if (a == "inactivate") {
      QORPEVMeasure::Inactivate();
      QORPEVMeasure::Reset_QORPEVMeasure_Computed();
    }
  }
  PrintState("state");
  PrintNodes("include", QORPEVMeasureGlobal::_IncludeNodes);
  PrintNodes("exclude", QORPEVMeasureGlobal::_ExcludeNodes);
  const char* jqt = QORPEVMeasure::QORPEVMeasure_JQT();
  std::printf("harness=%s history=%d\n", jqt ? jqt : "(null)",
              static_cast<int>(QORDUFHistory::Management::IsActive(0x1)));
  QORUnicodeString filter;
  int matches = -1;
  // This line and the option line appear only when the call answers yes; their absence is the
  // negative result.
  if (QORPEVMeasure::WithExtract(filter, matches)) std::printf("extract=%s\n", filter.ConvertToChar());
  if (QORPEVMeasure::AskIfOption("beta")) std::printf("option beta\n");
  // Boot and Update are each asked with two domains, one of them shared, so a filter on the
  // operation can be told from one on the domain.
  const char* pairs[][2] = {{"Boot", QORPEVMeasureDomain_GeoFactory}, {"Boot", QORPEVMeasureDomain_Part},
                            {"Update", QORPEVMeasureDomain_Feat}, {"Update", QORPEVMeasureDomain_Part},
                            {"Other", "X"}};
  std::printf("enable");
  for (const auto& p : pairs) std::printf(" %s.%s=%d", p[0], p[1], QORPEVMeasureNode(p[0], p[1], nullptr).IsEnable());
  std::printf("\n");
  return 0;
}

// Nested levels: args name the steps. "S<op>" start, "E<op>" end, "D" one
// shot, "X" end with a fresh node, "F" feature start/end, "C"/"K" command,
// "err" an error logged, "obj" an object created.
QOR_HOST_SCENARIO(measure_levels) {
  // Without an object the scenario still exits with 0, so a caller has to read the output to
  // notice it.
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  if (!m) {
    std::printf("no object\n");
    return 0;
  }
  static const char* ops[] = {"A", "B", "C", "D"};
  // Each started node stays in its slot so that E can hand EndPop the very object StartPush
  // received. top is the next free one of the eight slots.
  QORPEVMeasureNode nodes[8] = {};
  int top = 0;
  for (const std::string& a : args) {
    // These three steps differ only in the domain. Each opens one level, which a later E or X
    // closes.
    if (a == "S" || a == "F" || a == "K") {
      const char* domain = a == "F" ? QORPEVMeasureDomain_Feat : a == "K" ? QORPEVMeasureDomain_Command : "Other";
      // The operation name follows the depth and repeats after four: the first level is A, the
      // fourth D and the fifth, with top at 4, A again.
      QORPEVMeasureNode start(ops[top % 4], domain, nullptr);
      nodes[top] = start;
      // The slot is passed rather than the local start, which is destroyed at the end of this
      // block.
      QORPEVMeasure::StartPush(nodes[top]);
      ++top;
    } else if (a == "N" || a == "M") {
      // A level holding a name record of type T (N) or U (M).
      QORPEVMeasureNode start(ops[top % 4], "Other", nullptr);
      start._Name = new QORZULItfName(_QORZULItfIdentifier(), "named");
      // The type is set after construction and before the push, so the query below already sees
      // it.
      start._Name->_Type = a == "N" ? "T" : "U";
      nodes[top] = start;
      QORPEVMeasure::StartPush(nodes[top]);
      ++top;
      const QORPEVMeasureNode* w = QORPEVMeasureNode::GetWorkingTransactionalNode();
      std::printf("working %s\n", w ? w->_Operation : "(null)");
    } else if (a == "E") {
      --top;
      QORPEVMeasure::EndPop(nodes[top]);
    } else if (a == "X") {
      --top;
      // Only the operation and the domain are carried over, so EndPop receives an object that
      // StartPush never saw.
      QORPEVMeasureNode fresh(nodes[top]._Operation, nodes[top]._Domain, nullptr);
      QORPEVMeasure::EndPop(fresh);
    } else if (a == "D") {
      QORPEVMeasureNode shot("Shot", "Other", nullptr);
      QORPEVMeasure::Direct(shot);
    } else if (a == "pop-empty") {
      QORPEVMeasureNode lone("Lone", "Other", nullptr);
      // The raise is caught here so that the remaining steps and the final dump still run.
      try {
        QORPEVMeasure::EndPop(lone);
        std::printf("no error\n");
      } catch (QORError::ThrowSmartPtr&) {
        std::printf("null error\n");
      }
    } else if (a == "deep") {
      // These starts have no matching end, and neither nodes nor top records them.
      for (int i = 0; i < 513; ++i) {
        QORPEVMeasureNode n("Deep", "Other", nullptr);
        QORPEVMeasure::StartPush(n);
      }
    } else if (a == "err") {
      QORMathInputError* e = new QORMathInputError(0x20001);
      // The same error object is logged twice, so the error counts printed below show whether a
      // repeat is counted again.
      QORPEVMeasure::LogQORZULError(e);
      QORPEVMeasure::LogQORZULError(e);
      e->Release();
    } else if (a == "obj") {
      QORPEVMeasure::GMObjectCreations("Body");
    }
  }
  std::printf("depth=%lld events=%llu count0=%u pending=%zu created=%llu outside=%llu\n",
              static_cast<long long>(m->_Depth), static_cast<unsigned long long>(m->_NbEvents),
              m->_Levels[0]._LevelCount, m->_Pending.size(), static_cast<unsigned long long>(m->_NbCreated),
              static_cast<unsigned long long>(m->_NbCreatedOutside));
  // The times are printed with 17 significant digits, enough to give back the same double when
  // read.
  for (QORPEVreport_Measures* r : m->_Pending)
    std::printf("record %s/%s depth=%llu errors=%llu created=%llu incl=%.17g excl=%.17g\n", r->_Context._Type.ConvertToChar(),
                r->_Context._Name.ConvertToChar(), static_cast<unsigned long long>(r->_Context._DepthSum),
                static_cast<unsigned long long>(r->_Exclusive._Errors),
                static_cast<unsigned long long>(r->_Exclusive._Created), r->_Inclusive._CPU, r->_Exclusive._CPU);
  // No newline is added here, so line breaks come only from the stored text.
  for (int i = 1; i <= m->_ErrorLines.Size(); ++i) std::printf("line %s", m->_ErrorLines[i].ConvertToChar());
  return 0;
}

// Events left for the end of process: args "open" leaves a level open,
// "factory" starts a first factory, "nomore" ends it.
QOR_HOST_SCENARIO(measure_end) {
  // Static, so the node outlives this function: a level left open is still there when the
  // measurement ends at unload.
  static QORPEVMeasureNode open("Open", "Other", nullptr);
  for (const std::string& a : args) {
    if (a == "open") QORPEVMeasure::StartPush(open);
    if (a == "factory") QORPEVMeasure::Direct(QORPEVMeasureNode::StartFactoryG8());
    if (a == "nomore") QORPEVMeasure::Direct(QORPEVMeasureNode::NoMoreFactoryG8());
  }
  std::printf("main ends object=%d\n", QORPEVMeasure::GetSingleton(false) ? 1 : 0);
  // Flushed so that this line is written out before the work done at the end of the process.
  std::fflush(stdout);
  return 0;
}
