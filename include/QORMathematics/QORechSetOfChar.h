// Chunked byte buffer whose chunks (at least 32768 bytes) never move, so a
// piece kept with Fill stays valid; report lines and files are built in it
// and written in one write.
#ifndef QORMathematics_QORechSetOfChar_h
#define QORMathematics_QORechSetOfChar_h

#include <cstdint>
#include <string>

#include "QORMathematics/QORBase.h"

class QOR_API QORechSetOfChar {
 public:
  QORechSetOfChar() = default;
  QORechSetOfChar(const QORechSetOfChar&) = delete;
  QORechSetOfChar& operator=(const QORechSetOfChar&) = delete;
  ~QORechSetOfChar();

  void Empty();
  bool IsEmpty() const { return !_First; }
  // Appends length bytes (0: up to the first zero byte); with keep, a zero
  // byte follows and the stable copy is returned, else null.
  const char* Fill(const char* text, uint64_t length = 0, bool keep = false);
  // Replaces s by the bytes of every chunk in order; the byte count.
  uint64_t Write(std::string& s) const;

 private:
  struct Chunk {
    Chunk* next;
    uint64_t used;
    uint64_t capacity;
    char* data;
  };
  Chunk* _First = nullptr;
  Chunk* _Last = nullptr;
};

#endif
