// Least body of the character buffer: construction, Fill, Write to a string
// and emptying; the other forms come with the metadata words.
#include "QORMathematics/QORechSetOfChar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace {
constexpr uint64_t kMinChunk = 32768;
}

QORechSetOfChar::~QORechSetOfChar() { Empty(); }

void QORechSetOfChar::Empty() {
  while (Chunk* c = _First) {
    _First = c->next;
    std::free(c->data);
    delete c;
  }
  _Last = nullptr;
}

const char* QORechSetOfChar::Fill(const char* text, uint64_t length, bool keep) {
  if (!text) return nullptr;
  if (length == 0) length = std::strlen(text);
  if (length >= UINT64_MAX - kMinChunk) return nullptr;
  // The zero after a kept piece is written, never read from the caller.
  const uint64_t n = length + (keep ? 1 : 0);
  if (!_Last || _Last->capacity - _Last->used < n) {
    const uint64_t cap = std::max(n, kMinChunk);
    Chunk* c = new (std::nothrow) Chunk{nullptr, 0, cap, nullptr};
    if (!c) return nullptr;
    c->data = static_cast<char*>(std::malloc(cap + 1));
    if (!c->data) {
      delete c;
      QORZULThrowFunction(QORZULNoMoreMemoryError(cap), nullptr, 0)
          ->Throw(R"(Mathematics\QORZULKernel.m\src\QORechSetOfChar)", 81);
    }
    if (_Last) {
      _Last->data[_Last->used] = 0;
      _Last->next = c;
    } else {
      _First = c;
    }
    _Last = c;
  }
  char* at = _Last->data + _Last->used;
  std::memcpy(at, text, length);
  if (keep) at[length] = 0;
  _Last->used += n;
  _Last->data[_Last->used] = 0;
  return keep ? at : nullptr;
}

uint64_t QORechSetOfChar::Write(std::string& s) const {
  s.clear();
  for (const Chunk* c = _First; c; c = c->next) s.append(c->data, c->used);
  return s.size();
}
