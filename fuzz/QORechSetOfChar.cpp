// The character buffer takes caller bytes with caller lengths: any sequence
// of appends, kept pieces, self-appends and empties must hold exactly the
// bytes given, read back the same way by every reader.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>

#include "QORMathematics/QORechSetOfChar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QORechSetOfChar buffer;
  std::string model;
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t op = data[at];
    size_t len = data[at + 1];
    at += 2;
    if (op & 0x40) len *= 517;  // reach past a chunk now and then
    const bool keep = op & 1;
    switch ((op >> 1) & 3) {
      case 0:
      case 1: {
        // The piece is copied out so that reading one byte past it is caught.
        std::string piece;
        for (size_t i = 0; i < len; ++i) piece.push_back(static_cast<char>(at + i < size ? data[at + i] : 'a' + i % 7));
        at += len < size - at ? len : size - at;
        char* exact = static_cast<char*>(std::malloc(piece.size() + 1));
        std::memcpy(exact, piece.data(), piece.size());
        if (piece.empty()) {
          exact[0] = 0;
          buffer.Fill(exact, 0, keep);
          if (keep) model.push_back('\0');
        } else {
          const char* kept = buffer.Fill(exact, piece.size(), keep);
          model += piece;
          if (keep) {
            model.push_back('\0');
            if (!kept || std::memcmp(kept, piece.data(), piece.size()) != 0 || kept[piece.size()] != 0) std::abort();
          }
        }
        std::free(exact);
        break;
      }
      case 2: {
        // Self-appends double the bytes: a few dozen would ask for gigabytes.
        if (model.size() > (size_t{1} << 20)) break;
        const std::string before = model;
        buffer.Fill(buffer, keep);
        if (!keep) {
          model += before;
        } else {
          // Every non-empty chunk is followed by its own zero: rebuild from
          // the reader instead.
          std::string now;
          buffer.Write(now);
          if (now.compare(0, before.size(), before) != 0) std::abort();
          model = now;
        }
        break;
      }
      default:
        if (op & 0x80) {
          buffer.Empty();
          model.clear();
        }
    }
  }
  std::string s;
  if (buffer.Write(s) != model.size() || s != model) std::abort();
  std::ostringstream os;
  buffer.Write(os);
  if (os.str() != model) std::abort();
  uint64_t n = 1;
  char* block = buffer.GetContinuousBuffer(n);
  if (n != model.size() || (n && std::memcmp(block, model.data(), n) != 0)) std::abort();
  ::operator delete(block);
  QORechSetOfChar copy;
  copy.Fill(buffer);
  if (copy.HasSameContents(buffer) != 1) std::abort();
  return 0;
}
