/*
 * Keeps a growing run of bytes in a linked list of chunks, so stored bytes never move and a
 * returned address holds until Empty. Both Fill forms go through Append, which writes at the tail
 * chunk and adds a chunk when the piece does not fit. Readers walk from the first chunk and take
 * only its used bytes, so chunk limits are not part of the contents.
 */
#include "QORMathematics/QORechSetOfChar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"
#include "platform/hostsys/QORSysFile.h"

namespace {
// Smallest capacity of a chunk: a 100-byte piece gets 32768 bytes, a 40000-byte piece gets exactly
// 40000.
constexpr uint64_t kMinChunk = 32768;
constexpr const char* kSource = R"(Mathematics\QORZULKernel.m\src\QORechSetOfChar)";

[[noreturn]] void RaiseNoMoreMemory(uint64_t bytes, int line) {
  QORZULThrowFunction(QORZULNoMoreMemoryError(bytes), nullptr, 0)->Throw(kSource, line);
}
}  // namespace

QORechSetOfChar::~QORechSetOfChar() { Empty(); }

// Leaves both ends null so the set can be filled again; addresses handed out earlier dangle from
// here on.
void QORechSetOfChar::Empty() {
  while (Chunk* c = _First) {
    _First = c->next;
    std::free(c->data);
    delete c;
  }
  _Last = nullptr;
}

char* QORechSetOfChar::Append(const char* bytes, uint64_t length, bool keep) {
  // A length this close to the address space cannot be held; the sum below
  // must not wrap.
  if (length > UINT64_MAX / 2) RaiseNoMoreMemory(length, 81);
  // A kept piece counts its closing zero as contents: "ab" then "cd" uses 6 bytes when kept, but 4
  // when not, and then reads as one text "abcd".
  const uint64_t n = length + (keep ? 1 : 0);
  if (!_First) {
    Chunk* c = new (std::nothrow) Chunk{nullptr, 0, 0, nullptr};
    if (!c) return nullptr;
    _First = _Last = c;
  }
  // Also reached after an earlier allocation failure left the first chunk without data; the
  // allocation is then tried again.
  if (!_Last->data) {
    const uint64_t cap = std::max(n, kMinChunk);
    // The byte beyond the capacity leaves room for the closing zero when the chunk is full.
    _Last->data = static_cast<char*>(std::malloc(cap + 1));
    if (!_Last->data) RaiseNoMoreMemory(cap, 81);
    _Last->capacity = cap;
  } else if (n > _Last->capacity - _Last->used) {
    // With 32760 of 32768 bytes used, a 10-byte piece opens a new chunk and the last 8 bytes stay
    // unused; a piece is never split.
    const uint64_t cap = std::max(n, kMinChunk);
    Chunk* c = new (std::nothrow) Chunk{nullptr, 0, cap, nullptr};
    if (!c) RaiseNoMoreMemory(sizeof(Chunk), 81);
    c->data = static_cast<char*>(std::malloc(cap + 1));
    if (!c->data) {
      delete c;
      RaiseNoMoreMemory(cap, 81);
    }
    _Last->data[_Last->used] = 0;
    // Linked only once its data exists, so a failed allocation leaves the list as it was.
    _Last->next = c;
    _Last = c;
  }
  char* at = _Last->data + _Last->used;
  if (length) std::memcpy(at, bytes, length);
  // The kept piece's zero is written here, never read from the caller:
  // a piece of a longer text stays within its length.
  if (keep) at[length] = 0;
  _Last->used += n;
  // This zero is not counted in used, so the next piece overwrites it.
  _Last->data[_Last->used] = 0;
  return at;
}

// A length of 0 means "measure it", so the text must then be zero-terminated. The address is
// returned only for a kept piece.
const char* QORechSetOfChar::Fill(const char* text, uint64_t length, bool keep) {
  if (!text) return nullptr;
  if (length == 0) length = std::strlen(text);
  char* at = Append(text, length, keep);
  return keep ? at : nullptr;
}

// With keep, each non-empty source chunk becomes a piece with its own zero, and the last one's
// address is returned.
const char* QORechSetOfChar::Fill(const QORechSetOfChar& other, bool keep) {
  const Chunk* last = other._Last;
  if (!last) return nullptr;
  // Taken before appending: filling a buffer from itself copies what it held.
  const uint64_t lastUsed = last->used;
  const char* piece = nullptr;
  for (const Chunk* c = other._First; c; c = c->next) {
    const uint64_t used = c == last ? lastUsed : c->used;
    if (used) piece = Append(c->data, used, keep);
    if (c == last) break;
  }
  return keep ? piece : nullptr;
}

// The caller owns the block and frees it with ::operator delete. No closing zero is added, and an
// empty set gives null with size 0.
char* QORechSetOfChar::GetContinuousBuffer(uint64_t& size) const {
  size = GetUsedBytes();
  if (!size) return nullptr;
  char* block = static_cast<char*>(::operator new(size, std::nothrow));
  if (!block) RaiseNoMoreMemory(size, 258);
  uint64_t at = 0;
  for (const Chunk* c = _First; c; c = c->next) {
    if (c->used) std::memcpy(block + at, c->data, c->used);
    at += c->used;
  }
  return block;
}

int QORechSetOfChar::HasSameContents(const QORechSetOfChar& other) const {
  // By bytes only: an empty chunk and no chunk at all hold the same nothing.
  if (this == &other) return 1;
  if (GetUsedBytes() != other.GetUsedBytes()) return 0;
  // Walk both chunk lists side by side: no gathered copy is needed.
  const Chunk* a = _First;
  const Chunk* b = other._First;
  uint64_t ia = 0, ib = 0;
  // Each round compares the longest run available on both sides: chunks of 5 and 3 bytes against 4
  // and 4 give runs of 4, 1 and 3.
  for (;;) {
    while (a && ia == a->used) a = a->next, ia = 0;
    while (b && ib == b->used) b = b->next, ib = 0;
    if (!a || !b) return !a && !b ? 1 : 0;
    const uint64_t n = std::min(a->used - ia, b->used - ib);
    if (std::memcmp(a->data + ia, b->data + ib, n) != 0) return 0;
    ia += n;
    ib += n;
  }
}

int QORechSetOfChar::Write(std::ostream& out) const {
  // Unformatted: the zero bytes of kept pieces are part of the contents.
  for (const Chunk* c = _First; c; c = c->next)
    if (c->used) out.write(c->data, static_cast<std::streamsize>(c->used));
  return 0;
}

uint64_t QORechSetOfChar::Write(std::string& s) const {
  s.clear();
  for (const Chunk* c = _First; c; c = c->next)
    if (c->used) s.append(c->data, c->used);
  return s.size();
}

// Sums the counts reported by QORFWrite; a total below GetUsedBytes reveals a short write.
uint64_t QORechSetOfChar::Write(int fileNumber) const {
  uint64_t total = 0;
  for (const Chunk* c = _First; c; c = c->next) {
    if (!c->used) continue;
    std::size_t written = 0;
    QORFWrite(fileNumber, c->data, c->used, &written);
    total += written;
  }
  return total;
}

uint64_t QORechSetOfChar::GetUsedBytes() const {
  uint64_t n = 0;
  for (const Chunk* c = _First; c; c = c->next) n += c->used;
  return n;
}

int QORechSetOfChar::GetChunkCount() const {
  int n = 0;
  for (const Chunk* c = _First; c; c = c->next) ++n;
  return n;
}

// A negative index or one past the last chunk gives 0.
uint64_t QORechSetOfChar::GetChunkCapacity(int index) const {
  const Chunk* c = _First;
  for (int i = 0; c && i < index; ++i) c = c->next;
  return index >= 0 && c ? c->capacity : 0;
}
