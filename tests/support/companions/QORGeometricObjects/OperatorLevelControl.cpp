// The geometric-objects library's operator-level context: a per-thread
// record that the task runner saves on the caller and gives every worker.
#include <cstring>

namespace {
struct OperatorLevel {
  long long words[9];  // 72 bytes
};
thread_local OperatorLevel g_Level{};
}  // namespace

#define QOR_COMPANION_API extern "C" __attribute__((visibility("default")))

QOR_COMPANION_API void SaveZULOperatorLevelControl(void* context) {
  std::memcpy(context, &g_Level, sizeof g_Level);
}
QOR_COMPANION_API void InitializeZULOperatorLevelControl(const void* context) {
  std::memcpy(&g_Level, context, sizeof g_Level);
}

// For the tests: the calling thread's operator level.
QOR_COMPANION_API void QORTestSetOperatorLevel(long long level) {
  for (long long& w : g_Level.words) w = level;
}
QOR_COMPANION_API long long QORTestGetOperatorLevel(void) {
  for (const long long& w : g_Level.words)
    if (w != g_Level.words[0]) return -1;  // torn copy
  return g_Level.words[0];
}
