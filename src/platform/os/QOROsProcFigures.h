// Figures of the "Key:   123 kB" texts of /proc (meminfo, status).
#ifndef QOR_platform_os_QOROsProcFigures_h
#define QOR_platform_os_QOROsProcFigures_h

#include <cstdint>
#include <string_view>

namespace qor::os {

// The figure of the line "key: <n> kB" of text, in bytes; 0 when no line has
// that key or its figure is not a count of kB that fits in 64 bits.
int64_t ProcFigureBytes(std::string_view text, std::string_view key);
// The same figure in a /proc file, of which at most 16 KiB are read; 0 when
// the file cannot be read.
int64_t ProcFileFigureBytes(const char* path, std::string_view key);
// The memory the system has committed ("Committed_AS" of /proc/meminfo).
int64_t CommittedBytes();

}  // namespace qor::os

#endif
