// Stack frames are named from the symbol tables of module files read from
// disk: any bytes must parse or be refused without a read outside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/os/QORElfSymbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly size bytes, so the sanitizer sees any overrun.
  std::vector<unsigned char> image(data, data + size);
  std::vector<qor::os::ElfSymbol> symbols;
  qor::os::ParseElfFunctionSymbols(image.empty() ? nullptr : image.data(), image.size(), symbols);
  for (std::size_t i = 1; i < symbols.size(); ++i)
    if (symbols[i - 1].value > symbols[i].value || symbols[i].name.empty()) std::abort();
  return 0;
}
