// A measured run for the cockpit reports: nested operations of known counts,
// handled objects of one feature type and modeller objects of two types.
// The reports are written at unload.
#include <cstdio>
#include <cstring>
#include <vector>

#include "HostScenario.h"
#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULItfName.h"
#include "platform/hostsys/QORGetFunctionAddress.h"

namespace {

struct Transient : QORBaseUnknown {};

// The handled object of a "Pad" feature: one working result of dimension 2.
QORZULItfName* PadName(QORBaseUnknown* transient) {
  _QORZULItfIdentifier id;
  id.tag = 5;
  auto* name = new QORZULItfName(id, "Pad.1");
  name->_Type = "Pad";
  name->_SpecNumber = 11;
  name->_Flags |= QORZULItfName::TypeRecord;
  name->SetTransient(transient);
  name->AddCumulatedDimOfWorkingResult(2);
  return name;
}

}  // namespace

// One object made outside any operation (not with "inside"), then twice:
// Pad (Feat) makes two "Body" objects and opens Open (Command), which makes
// a "Face" and deletes a "Body".
QOR_HOST_SCENARIO(cockpit_run) {
  if (!QORPEVMeasure::GetSingleton(false)) return 1;
  auto* transient = new Transient;
  if (args.empty() || args[0] != "inside") QORPEVMeasure::GMObjectCreations("Body");
  for (int run = 0; run < 2; ++run) {
    QORPEVMeasureNode pad("Pad", QORPEVMeasureDomain_Feat, nullptr);
    pad._Name = PadName(transient);
    pad.IsEnable();
    QORPEVMeasure::StartPush(pad);
    QORPEVMeasure::GMObjectCreations("Body");
    QORPEVMeasure::GMObjectCreations("Body");
    QORPEVMeasureNode open("Open", QORPEVMeasureDomain_Command, nullptr);
    open.IsEnable();
    QORPEVMeasure::StartPush(open);
    QORPEVMeasure::GMObjectCreations("Face");
    QORPEVMeasure::GMObjectDeletions("Body");
    QORPEVMeasure::EndPop(open);
    QORPEVMeasure::EndPop(pad);
  }
  transient->Release();
  std::printf("cockpit run done\n");
  return 0;
}

// The performance step with the test companion's stream service on: the
// first outermost event always counts as a jump (and its working set
// becomes the threshold), then a working set more than doubled inside the
// watched level.
QOR_HOST_SCENARIO(cockpit_performance) {
  if (!QORPEVMeasure::GetSingleton(false)) return 1;
  auto entry = [](const char* name) {
    QORFunctionHandle* h = QORGetFunctionAddress("QORGeometricObjects", name, nullptr, -1, 1, 0);
    return h ? h->address : nullptr;
  };
  auto setActive = reinterpret_cast<void (*)(int)>(entry("QORTestStream_SetActive"));
  auto events = reinterpret_cast<const char* (*)()>(entry("QORTestStream_Events"));
  if (!setActive || !events) return 2;
  setActive(1);
  int user = 0;
  QORPEVMeasureNode pad("Pad", QORPEVMeasureDomain_Feat, &user);
  QORPEVMeasure::StartPush(pad);
  QORPEVMeasureNode open("Open", QORPEVMeasureDomain_Command, nullptr);
  QORPEVMeasure::StartPush(open);
  const int64_t now = QORPEVGetCurrentWorkingSet();
  std::vector<char> grown(static_cast<size_t>(2 * (now > 0 ? now : 0)) + (32u << 20));
  std::memset(grown.data(), 1, grown.size());
  QORPEVMeasure::EndPop(open);
  QORPEVMeasure::EndPop(pad);
  std::printf("events:\n%s", events());
  setActive(0);
  return grown[12345] == 1 ? 0 : 3;
}
