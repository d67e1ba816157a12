// Options texts of the measurement (the value of "QORPEVMeasure"): whatever
// the bytes, decoding stays within its buffers and leaves sane words.
#include <cstring>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "QORMathematics/QORPEVMeasure.h"
#include "instrumentation/measure/QORPEVMeasureAccess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Texts that create directories or read files are not run here.
  if (strcasestr(text.c_str(), "home") || text.compare(0, 5, "FILE=") == 0) return 0;
  static QORPEVMeasure* m = new QORPEVMeasure;
  QORPEVMeasureAccess::Decode(*m, text.c_str());
  if (m->_Threshold != m->_Threshold) std::abort();  // never NaN
  // Only the documented bits of the third word can be set by options.
  if (m->_W2 & ~0x1fffffu) std::abort();
  QORPEVMeasureAccess::ResetStatics();
  return 0;
}
