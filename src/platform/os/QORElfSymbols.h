// Function symbols of ELF files, for naming stack frames of functions that
// the dynamic symbol table does not show (the library builds with hidden
// visibility, so most of its own functions are only in .symtab).
#ifndef QOR_platform_os_QORElfSymbols_h
#define QOR_platform_os_QORElfSymbols_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::os {

struct ElfSymbol {
  uint64_t value;  // address in the file's own address space
  uint64_t size;
  std::string name;
};

// The defined function symbols of a 64-bit little-endian ELF image (from
// .symtab, or .dynsym when there is none), sorted by address. False for bytes
// that are not such an image; every offset and count is checked against the
// image, so any bytes are safe to give.
bool ParseElfFunctionSymbols(const unsigned char* data, std::size_t size, std::vector<ElfSymbol>& out);

// The function of the file at `path` that holds `address` (in the file's
// address space) and the offset into it. The file is read once per process.
bool FindElfSymbol(const std::string& path, uint64_t address, std::string& name, uint64_t& offset);

}  // namespace qor::os

#endif
