/*
 * Decides from developer switches whether a change tied to a tag, a week and an optional name is
 * on. GetWeekVersioning consults two switches that it reads once, builds the variable name with
 * WeekVariableName, then looks it up in a shared table of variables already asked. A variable met
 * for the first time is read, recorded and, if the result is nonzero, announced. One mutex covers
 * lookup, reading and insertion, so concurrent callers cannot record or announce the same variable
 * twice.
 */
#include "QORMathematics/QORWeekVersioning.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULHashTable.h"
#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "instrumentation/trace/QORTraceText.h"

namespace {

// A variable already asked, with a copy of its value: the environment's own
// text may move when the variable changes, and a flag must not change once
// answered.
struct Asked {
  QORUnicodeString name;
  std::optional<std::string> value;
};

unsigned int HashAsked(void* p) { return p ? static_cast<Asked*>(p)->name.ComputeHashKey() : 0; }
int CompareAsked(void* a, void* b) {
  return static_cast<Asked*>(a)->name.GetString() == static_cast<Asked*>(b)->name.GetString() ? 0 : 1;
}

// Callers of subsystem 6 may ask from workers, hence the lock.
struct AskedVariables {
  std::mutex lock;
  QORZULHashTable table{101, &HashAsked, &CompareAsked};
  // The table holds bare pointers, so the records are freed here, before the table member itself
  // is destroyed.
  ~AskedVariables() {
    for (int i = table.Size(); i-- > 0;) delete static_cast<Asked*>(table.Get(i));
  }
};

AskedVariables& TheAsked() {
  static AskedVariables asked;
  return asked;
}

}  // namespace

namespace qor::trace {

// A week below 10 gets a leading zero: tag T, week 7 and name "a b:c" give
// QORWeekVersioning_T_W07_a_b_c.
std::string WeekVariableName(const char* tag, int week, const char* name) {
  char buffer[256];
  const char* t = tag ? tag : "";
  if (name) {
    std::string cleaned(name);
    for (char& c : cleaned)
      if (c == ' ' || c == ':' || c == '-') c = '_';
    std::snprintf(buffer, sizeof buffer, week < 10 ? "QORWeekVersioning_%s_W0%d_%s" : "QORWeekVersioning_%s_W%d_%s", t,
                  week, cleaned.c_str());
  } else {
    std::snprintf(buffer, sizeof buffer, week < 10 ? "QORWeekVersioning_%s_W0%d" : "QORWeekVersioning_%s_W%d", t, week);
  }
  return buffer;
}

}  // namespace qor::trace

unsigned char GetWeekVersioning(const char* tag, int week, const char* name, unsigned char dflt) {
  static const bool check = qor::debug::IntegerSwitch("QORWeekVersioning_Check", 0) != 0;
  if (!check) return dflt;
  static const int weekSwitch = qor::debug::IntegerSwitch("QORWeekVersioning_Week", 0) != 0 ? 1 : 0;
  if (week == weekSwitch) return 0;

  std::string variable = qor::trace::WeekVariableName(tag, week, name);
  int result = dflt;
  AskedVariables& asked = TheAsked();
  std::lock_guard<std::mutex> guard(asked.lock);
  Asked probe{QORUnicodeString(variable), std::nullopt};
  if (void** found = asked.table.Locate(&probe)) {
    const Asked& a = *static_cast<Asked*>(*found);
    if (a.value) result = qor::trace::AtoiClamped(a.value->c_str());
  } else {
    // An absent variable is recorded too, without a value, so later calls skip the read and fall
    // back to their own dflt.
    auto* a = new Asked{std::move(probe.name), std::nullopt};
    if (const char* v = qor::debug::StringSwitch(variable.c_str())) {
      a->value = v;
      result = qor::trace::AtoiClamped(v);
    }
    asked.table.Insert(a);
    if (result != 0) std::cout << "\n  WARNING  - " << variable << "=1" << std::endl;
  }
  // A value other than 1 counts as off: 2 gives 0, and so does a dflt of 2 once the check switch
  // is on.
  return result == 1 ? 1 : 0;
}
