// The geometric-objects library's stream service, as far as the kernel calls
// it: streaming on or off at the tests' choice, extension attributes that
// are recognisable markers, and counts of the calls.
#include <cstdint>

#include "QORMathematics/QORDUFHistory.h"

namespace {
int g_active = 0;
int g_made = 0;
int g_ended = 0;

struct TestStream : QORDUF_STREAM {
  unsigned char IsStreamingActive() override { return g_active ? 1 : 0; }
  HRESULT ServiceOperation3(void*) override { return 0; }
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
