// Scenarios of the developer traces: week versioning, debug references,
// static objects, the debug scale.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HostScenario.h"
#include "QORMathematics/QORWeekVersioning.h"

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
