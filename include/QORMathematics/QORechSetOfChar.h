// Chunked byte buffer whose chunks (at least 32768 bytes) never move, so a
// piece kept with Fill stays valid until Empty; report lines and files are
// built in it and written in one write. One thread at a time.
#ifndef QORMathematics_QORechSetOfChar_h
#define QORMathematics_QORechSetOfChar_h

#include <cstdint>
#include <iosfwd>
#include <string>

#include "QORMathematics/QORBase.h"

class QOR_API QORechSetOfChar {
 public:
  QORechSetOfChar() = default;
  QORechSetOfChar(const QORechSetOfChar&) = delete;
  QORechSetOfChar& operator=(const QORechSetOfChar&) = delete;
  ~QORechSetOfChar();

  // Frees every chunk.
  void Empty();
  bool IsEmpty() const { return !_First; }
  // Appends length bytes of text (0: up to its first zero byte). With keep a
  // zero byte follows them and the stable copy is returned, else null. Null
  // text gives null. Only the length bytes are read.
  const char* Fill(const char* text, uint64_t length = 0, bool keep = false);
  // Appends the bytes of every chunk of other in order (each followed by a
  // zero byte with keep); the last piece with keep, else null.
  const char* Fill(const QORechSetOfChar& other, bool keep = false);
  // All bytes in one block from the global operator new (free it with
  // ::operator delete), no trailing zero; null and size 0 when empty.
  char* GetContinuousBuffer(uint64_t& size) const;
  // 1 when both hold the same byte sequence, wherever the chunks break.
  int HasSameContents(const QORechSetOfChar& other) const;
  // The bytes of every chunk in order, unformatted; returns 0.
  int Write(std::ostream& out) const;
  // Replaces s by the bytes of every chunk in order; the byte count.
  uint64_t Write(std::string& s) const;
  // Writes every chunk to the file of that number; the count written.
  uint64_t Write(int fileNumber) const;

  // Bytes held, and the chunks: for reports and tests.
  uint64_t GetUsedBytes() const;
  int GetChunkCount() const;
  // Capacity of the chunk at 0-based index, 0 outside.
  uint64_t GetChunkCapacity(int index) const;

 private:
  struct Chunk {
    Chunk* next;
    uint64_t used;
    uint64_t capacity;
    char* data;  // capacity + 1 bytes: room for the closing zero
  };
  char* Append(const char* bytes, uint64_t length, bool keep);

  Chunk* _First = nullptr;
  Chunk* _Last = nullptr;
};

#endif
