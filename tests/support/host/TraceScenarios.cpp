// Scenarios of the developer traces: week versioning, debug references,
// static objects, the debug scale.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "HostScenario.h"
#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORMathDebugScale.h"
#include "QORMathematics/QORStaticZUL.h"
#include "QORMathematics/QORWeekVersioning.h"
#include "QORMathematics/QORZULUseCounted.h"
#include "QORMathematics/QORZULLevel1Operator.h"
#include "instrumentation/debug/QORZULDebugReference.h"

// Each group of four arguments (tag, week, name or "-", default) asks one
// flag and prints "flag=<value>"; an argument "set:NAME=VALUE" changes the
// environment in between.
QOR_HOST_SCENARIO(week_versioning) {
  for (size_t i = 0; i < args.size();) {
    if (args[i].rfind("set:", 0) == 0) {
      std::string kv = args[i].substr(4);
      size_t eq = kv.find('=');
      ::setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
      ++i;
      continue;
    }
    if (i + 4 > args.size()) return 2;
    const char* name = args[i + 2] == "-" ? nullptr : args[i + 2].c_str();
    int flag = GetWeekVersioning(args[i].c_str(), std::atoi(args[i + 1].c_str()), name,
                                 static_cast<unsigned char>(std::atoi(args[i + 3].c_str())));
    std::printf("flag=%d\n", flag);
    std::fflush(stdout);
    i += 4;
  }
  return 0;
}

// Debug references driven by the arguments: "c:A:B" creates a reference of
// B on A, "d:A:B" deletes one (A, B small numbers taken as addresses),
// "state" prints the counters, "final" runs the final report, "statics:N"
// makes N static objects.
QOR_HOST_SCENARIO(debug_references) {
  auto address = [](const std::string& s) { return reinterpret_cast<void*>(std::strtoull(s.c_str(), nullptr, 0)); };
  for (const std::string& a : args) {
    if (a == "state") {
      const QORZULDebugReferenceState& s = QORZULDebugReferences;
      std::printf("couples=%d events=%d peak=%d total=%d traces=%d finals=%d target=%d\n", s.couples, s.events,
                  s.peak, s.total, s.traces, s.finalReports, s.objectTarget);
    } else if (a == "final") {
      qor::debug::DebugReferencesFinalReport();
    } else if (a.rfind("statics:", 0) == 0) {
      for (int i = std::atoi(a.c_str() + 8); i > 0; --i) {
        QORStaticZUL s;
        std::printf("serial=%d\n", s.GetSerial());
      }
    } else if (a.size() > 2 && (a[0] == 'c' || a[0] == 'd' || a[0] == 'f') && a[1] == ':') {
      size_t colon = a.find(':', 2);
      void* referenced = address(a.substr(2, colon - 2));
      void* referencer = address(a.substr(colon + 1));
      if (a[0] == 'c') CreateZULDebugReference(referenced, referencer);
      else if (a[0] == 'd') DeleteZULDebugReference(referenced, referencer);
      else {
        QORZULDebugReference* c = FindZULDebugReference(referenced, referencer);
        std::printf("found=%d count=%d cumulated=%d\n", c != nullptr, c ? c->_Count : 0, c ? c->_Cumulated : 0);
      }
    }
    std::fflush(stdout);
  }
  std::cout << std::flush;
  return 0;
}

// The debug scale driven by the arguments: "read" prints the scale, "post:A:V"
// posts V for operator A, "unstack:A", "orphan:V" posts V from a thread that
// ends without unstacking, "level1" prints this and a new thread's
// operator identifiers, "replay" calls the replay hook.
QOR_HOST_SCENARIO(debug_scale) {
  auto op = [](const std::string& s) { return reinterpret_cast<void*>(std::strtoull(s.c_str(), nullptr, 0)); };
  for (const std::string& a : args) {
    if (a == "read") {
      std::printf("scale=%g\n", QORMathDebugScale());
    } else if (a.rfind("post:", 0) == 0) {
      size_t colon = a.find(':', 5);
      QORMathStackScale(op(a.substr(5, colon - 5)), std::atof(a.c_str() + colon + 1));
    } else if (a.rfind("unstack:", 0) == 0) {
      QORMathUnstackScale(op(a.substr(8)));
    } else if (a.rfind("orphan:", 0) == 0) {
      double v = std::atof(a.c_str() + 7);
      std::thread([v] { QORMathStackScale(reinterpret_cast<void*>(0x99), v); }).join();
    } else if (a == "level1") {
      static const char name[] = "Op1";
      QORZULSetLevel1OperatorId(name);
      const char* other = reinterpret_cast<const char*>(1);
      std::thread([&other] { other = QORZULGetLevel1OperatorId(); }).join();
      std::printf("level1=%s other=%s\n", QORZULGetLevel1OperatorId(), other ? other : "(null)");
    } else if (a == "replay") {
      std::printf("replay=%d\n", QORMathDebugForceKeepWritingRecord());
    }
    std::fflush(stdout);
  }
  std::cout << std::flush;
  return 0;
}

// Reference counting traced through the debug references: two holders add
// and release a reference each; prints the object's own count and whether
// the couples are known after each step.
QOR_HOST_SCENARIO(traced_references) {
  struct Object : QORBaseUnknown {};
  auto* o = new Object;
  int holderA = 0, holderB = 0;
  auto count = [o] {
    uint32_t n = o->AddRef();
    o->Release();
    return n - 1;
  };
  auto step = [&](const char* what) {
    std::printf("%s count=%u a=%d b=%d\n", what, count(), FindZULDebugReference(o, &holderA) != nullptr,
                FindZULDebugReference(o, &holderB) != nullptr);
  };
  QORAddRef(o, &holderA);
  step("addA");
  QORAddRef(o, &holderB);
  step("addB");
  QORRelease(o, &holderA);
  step("relA");
  QORRelease(o, &holderB);
  step("relB");
  o->Release();
  std::fflush(stdout);
  return 0;
}
