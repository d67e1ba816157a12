#include "QORMathematics/QORWeekVersioning.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "instrumentation/trace/QORTraceText.h"

namespace {

// Variables already asked, with a copy of their value: the environment's own
// text may move when the variable changes, and a flag must not change once
// answered. Callers of subsystem 6 may ask from worker threads, hence the lock.
struct AskedVariables {
  std::mutex lock;
  std::unordered_map<std::string, std::optional<std::string>> values;
};

AskedVariables& Asked() {
  static AskedVariables asked;
  return asked;
}

}  // namespace

namespace qor::trace {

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
  AskedVariables& asked = Asked();
  std::lock_guard<std::mutex> guard(asked.lock);
  auto found = asked.values.find(variable);
  if (found != asked.values.end()) {
    if (found->second) result = qor::trace::AtoiClamped(found->second->c_str());
  } else {
    std::optional<std::string> value;
    if (const char* v = qor::debug::StringSwitch(variable.c_str())) {
      value = v;
      result = qor::trace::AtoiClamped(v);
    }
    asked.values.emplace(variable, std::move(value));
    if (result != 0) std::cout << "\n  WARNING  - " << variable << "=1" << std::endl;
  }
  return result == 1 ? 1 : 0;
}
