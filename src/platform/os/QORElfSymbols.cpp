/*
 * Turns an ELF file into a list of function symbols sorted by address, and answers which function
 * holds a given address. A lookup goes through a cache shared by the process and guarded by one
 * lock; on the first request for a path the file is mapped, its section headers are walked, and
 * each symbol table is read together with the string table it links to. The sorted order is what
 * the binary search in the lookup relies on.
 */
#include "platform/os/QORElfSymbols.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace qor::os {

namespace {

// Reads a T at offset when it lies wholly inside the image.
template <class T>
bool ReadAt(const unsigned char* data, std::size_t size, uint64_t offset, T& out) {
  // Subtracting after the first test avoids a wrap: offset + sizeof(T) could overflow for a huge
  // offset, while size - offset cannot once offset <= size.
  if (offset > size || sizeof(T) > size - offset) return false;
  // Copied rather than cast, since an offset taken from the file need not be aligned for T.
  std::memcpy(&out, data + offset, sizeof(T));
  return true;
}

bool InImage(std::size_t size, uint64_t offset, uint64_t length) {
  return offset <= size && length <= size - offset;
}

bool ParseTable(const unsigned char* data, std::size_t size, const Elf64_Shdr& table,
                const Elf64_Shdr& strings, std::vector<ElfSymbol>& out) {
  if (table.sh_entsize != sizeof(Elf64_Sym) || !InImage(size, table.sh_offset, table.sh_size) ||
      !InImage(size, strings.sh_offset, strings.sh_size))
    return false;
  const char* names = reinterpret_cast<const char*>(data + strings.sh_offset);
  uint64_t count = table.sh_size / sizeof(Elf64_Sym);
  for (uint64_t i = 0; i < count; ++i) {
    Elf64_Sym s;
    if (!ReadAt(data, size, table.sh_offset + i * sizeof(Elf64_Sym), s)) return false;
    // Undefined entries are imports whose code lives in another image, so they have no address to
    // match here.
    if (ELF64_ST_TYPE(s.st_info) != STT_FUNC || s.st_shndx == SHN_UNDEF || s.st_value == 0) continue;
    if (s.st_name >= strings.sh_size) continue;
    std::size_t n = ::strnlen(names + s.st_name, strings.sh_size - s.st_name);
    if (n == 0 || n == strings.sh_size - s.st_name) continue;  // empty, or not terminated inside
    out.push_back({s.st_value, s.st_size, std::string(names + s.st_name, n)});
  }
  return true;
}

}  // namespace

bool ParseElfFunctionSymbols(const unsigned char* data, std::size_t size, std::vector<ElfSymbol>& out) {
  out.clear();
  Elf64_Ehdr h;
  if (!data || !ReadAt(data, size, 0, h)) return false;
  if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64 ||
      h.e_ident[EI_DATA] != ELFDATA2LSB || h.e_shentsize != sizeof(Elf64_Shdr) || h.e_shnum == 0 ||
      !InImage(size, h.e_shoff, uint64_t{h.e_shnum} * sizeof(Elf64_Shdr)))
    return false;
  auto section = [&](uint64_t i, Elf64_Shdr& s) {
    return i < h.e_shnum && ReadAt(data, size, h.e_shoff + i * sizeof(Elf64_Shdr), s);
  };
  // The full table is tried first; the dynamic one is read when no table of the first kind could
  // be parsed, so the two are not mixed.
  for (uint32_t wanted : {uint32_t{SHT_SYMTAB}, uint32_t{SHT_DYNSYM}}) {
    bool found = false;
    for (uint64_t i = 0; i < h.e_shnum; ++i) {
      Elf64_Shdr t, strings;
      if (!section(i, t) || t.sh_type != wanted) continue;
      if (!section(t.sh_link, strings) || strings.sh_type != SHT_STRTAB) continue;
      if (ParseTable(data, size, t, strings, out)) found = true;
    }
    if (found) break;
  }
  // FindElfSymbol's upper_bound needs this order, as the tables themselves need not be sorted by
  // address.
  std::sort(out.begin(), out.end(),
            [](const ElfSymbol& a, const ElfSymbol& b) { return a.value < b.value; });
  return true;
}

namespace {

struct Cache {
  std::mutex lock;
  std::map<std::string, std::vector<ElfSymbol>> files;
};

Cache& TheCache() {
  static Cache* c = new Cache;  // kept: frames are named during unload too
  return *c;
}

std::vector<ElfSymbol> Load(const std::string& path) {
  std::vector<ElfSymbol> symbols;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return symbols;
  struct stat st;
  // An empty file is skipped because mmap refuses a length of zero.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      ParseElfFunctionSymbols(static_cast<const unsigned char*>(map), static_cast<std::size_t>(st.st_size),
                              symbols);
      ::munmap(map, static_cast<std::size_t>(st.st_size));
    }
  }
  ::close(fd);
  return symbols;
}

}  // namespace

bool FindElfSymbol(const std::string& path, uint64_t address, std::string& name, uint64_t& offset) {
  Cache& c = TheCache();
  // Held during Load too, so two threads asking for the same new path parse it once.
  std::lock_guard<std::mutex> g(c.lock);
  auto it = c.files.find(path);
  // A file that could not be read is cached as an empty list, so later lookups fail without
  // opening it again.
  if (it == c.files.end()) it = c.files.emplace(path, Load(path)).first;
  const std::vector<ElfSymbol>& s = it->second;
  // Finds the first symbol beyond the address; the one before it is the candidate. With symbols at
  // 0x100 and 0x200, address 0x180 stops at 0x200 and picks 0x100.
  auto next = std::upper_bound(s.begin(), s.end(), address,
                               [](uint64_t a, const ElfSymbol& e) { return a < e.value; });
  if (next == s.begin()) return false;
  const ElfSymbol& f = *(next - 1);
  // A symbol of size 0 counts as one byte, so it matches at its exact start. With value 0x100 and
  // size 0x20, 0x11f gives offset 0x1f and 0x120 is refused.
  if (address - f.value >= std::max<uint64_t>(f.size, 1)) return false;
  name = f.name;
  offset = address - f.value;
  return true;
}

}  // namespace qor::os
