/*
 * Formats byte counts, durations and numbers in groups of three digits as fixed-width text for
 * reports. One grouping routine serves both the stream form and the form that returns a buffer.
 * The buffers belong to the calling thread, one per slot, so several results can appear in one
 * print call when their slots differ.
 */
#include "QORMathematics/QORZULNicePrint.h"

#include <cstdio>
#include <iomanip>

namespace {

// Plain arrays: the end of process prints with them after the thread's own
// destructors ran.
thread_local char t_buffers[5][64];

// Writes the grouped digits into out (at least 29 bytes); its length.
int Digits(uint64_t n, bool pad, char* out) {
  unsigned groups[7];
  int count = 0;
  do {
    groups[count++] = static_cast<unsigned>(n % 1000);
    n /= 1000;
  } while (n != 0);
  if (count == 1 && groups[0] == 0 && !pad) {
    out[0] = '\0';
    return 0;
  }
  while (pad && count < 4) groups[count++] = 0;
  int len = 0;
  bool started = false;
  // Groups were stored lowest first, so they are read backwards: 1234567 gives "   1 234 567", and
  // padding puts four more blanks in front.
  for (int i = count - 1; i >= 0; --i) {
    if (!started && groups[i] == 0) {
      len += std::snprintf(out + len, 5, "    ");
    } else {
      len += std::snprintf(out + len, 5, started ? " %03u" : " %3u", groups[i]);
      started = true;
    }
  }
  return len;
}

}  // namespace

void QORZULNiceBytesPrint(uint64_t n, std::ostream& out) {
  out << std::setw(4) << (n >> 30) << " Gb " << std::setw(4) << ((n >> 20) & 1023) << " Mb " << std::setw(4)
      << ((n >> 10) & 1023) << " Kb " << std::setw(4) << (n & 1023);
}

void QORZULNiceTimesPrint(uint64_t ms, std::ostream& out) {
  out << std::setw(3) << ms / 3600000 << " h " << std::setw(3) << (ms / 60000) % 60 << " mm " << std::setw(3)
      << (ms / 1000) % 60 << " s " << std::setw(4) << ms % 1000 << " ms ";
}

void QORZULNiceDigitsPrint(uint64_t value, std::ostream& out, short pad) {
  char text[64];
  Digits(value, pad != 0, text);
  out << text;
}

const char* QORZULNiceDigitsPrintStatic(uint64_t value, short pad, short slot) {
  // A slot outside 0 to 4 shares buffer 0. The text lasts until the same thread uses that slot
  // again.
  char* buffer = t_buffers[slot >= 0 && slot < 5 ? slot : 0];
  Digits(value, pad != 0, buffer);
  return buffer;
}
