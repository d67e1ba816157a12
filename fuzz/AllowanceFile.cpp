// The allowance file of a test's input directory: any bytes give a count or
// no match, never a crash or an overrun.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "instrumentation/testsupport/QORAllowanceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy: a read past the end is caught by the sanitizer.
  std::vector<char> text(data, data + size);
  int32_t allowed = 0;
  qor::testsupport::FindAllowance(text.data(), text.size(), "TestA", allowed);
  qor::testsupport::FindAllowance(text.data(), text.size(), "", allowed);
  return 0;
}
