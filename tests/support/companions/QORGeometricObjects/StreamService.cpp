// The geometric-objects library's stream service, as far as the kernel calls
// it: streaming on or off at the tests' choice, extension attributes that
// are recognisable markers, and counts of the calls.
#include <cstdint>
#include <cstdio>
#include <string>

#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORPEVMeasure.h"

namespace {
int g_active = 0;
int g_made = 0;
int g_ended = 0;
std::string g_events;  // the measurement's performance events, one line each

struct TestStream : QORDUF_STREAM {
  unsigned char IsStreamingActive() override { return g_active ? 1 : 0; }
  HRESULT ServiceOperation3(void* a) override {
    const auto* e = static_cast<const QORPEVPerformanceEvent*>(a);
    char line[256];
    std::snprintf(line, sizeof line, "%d %s %s %s\n", e->kind, e->operation ? e->operation : "-",
                  e->domain ? e->domain : "-", e->user ? "user" : "null");
    g_events += line;
    return 0;
  }
  HRESULT ServiceOperation4(void*) override { return 0; }
  HRESULT ServiceOperation5(void*) override { return 0; }
  HRESULT ServiceOperation6(void*) override { return 0; }
  HRESULT ServiceOperation7(void*) override { return 0; }
  HRESULT ManageExtension(int mode, const QORUnicodeString&, QORDUFHistoryKey* record) override {
    if (mode == 1) {
      ++g_made;
      record->_Extension = reinterpret_cast<QORechAttribute*>(uintptr_t{0x5EED});
    } else if (mode == -1) {
      ++g_ended;
    }
    return 0;
  }
};
TestStream g_stream;
}  // namespace

#define QOR_COMPANION_EXPORT extern "C" __attribute__((visibility("default")))
QOR_COMPANION_EXPORT QORDUF_STREAM* QORPEVMeasure_CREATOR(int) { return &g_stream; }
QOR_COMPANION_EXPORT void QORTestStream_SetActive(int on) { g_active = on; }
QOR_COMPANION_EXPORT int QORTestStream_Made() { return g_made; }
QOR_COMPANION_EXPORT int QORTestStream_Ended() { return g_ended; }
QOR_COMPANION_EXPORT const char* QORTestStream_Events() { return g_events.c_str(); }
