// A report read back into a cockpit table: whatever the bytes, rows that do
// not parse are skipped and the table stays whole; writing the table again
// must work.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "QORMathematics/QORZULCockpitTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = ::memfd_create("qor-cockpit", 0);
  if (fd < 0) return 0;
  if (size && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  QORZULCockpitTable table(0, 64);
  const int taken = QORPEVMeasure::GetReporting(&table, QORUnicodeString("/proc/self/fd/" + std::to_string(fd)));
  ::close(fd);
  if (taken < 0) return 0;

  // The same bytes as the rows of one section.
  QORListValQORUnicodeString lines;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at <= text.size();) {
    const size_t end = text.find('\n', at);
    lines.Append(QORUnicodeString(text.substr(at, end == std::string::npos ? std::string::npos : end - at)));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  QORPEVMeasure::GetCockpitReporting(&table, lines);
  QORechSetOfChar report;
  QORPEVMeasure::SetReporting(&table, report);

  // The report written reads back into a fresh table that writes it again.
  fd = ::memfd_create("qor-cockpit-again", 0);
  if (fd < 0) return 0;
  if (report.Write(fd) != report.GetUsedBytes()) {
    ::close(fd);
    return 0;
  }
  QORZULCockpitTable back(0, 64);
  const int again = QORPEVMeasure::GetReporting(&back, QORUnicodeString("/proc/self/fd/" + std::to_string(fd)));
  ::close(fd);
  if (again < 0) std::abort();
  QORechSetOfChar second;
  QORPEVMeasure::SetReporting(&back, second);
  if (!second.HasSameContents(report)) std::abort();
  return 0;
}
