// Vertex lines are written by a producer: whatever counts and entries it
// stores, reading the lines' coordinates stays inside the buffers and
// gives either nothing or exactly the entries' coordinates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "QORMathematics/QORMathPolyBuffers.h"

namespace {

int Word(const uint8_t*& data, size_t& size) {
  int32_t v = 0;
  const size_t n = size < 4 ? size : 4;
  std::memcpy(&v, data, n);
  data += n, size -= n;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int vertices = data[0] % 16, lines = data[1] % 8, entries = data[2] % 32;
  data += 3, size -= 3;
  auto* b = new QORMathPolyBuffers(vertices, QORMathPolyBuffers::VertexPositionFloat, 0);
  if (float* p = b->GetVertexCoordinatesBuffer_ForUpdate())
    for (int i = 0; i < 3 * vertices; ++i) p[i] = static_cast<float>(i);
  b->InitializeVertexLines(lines, entries);
  int* per = b->GetNbVerticesPerVertexLineBuffer_ForUpdate();
  int* idx = b->GetVertexLineIndicesBuffer_ForUpdate();
  for (int i = 0; per && i < lines; ++i) per[i] = Word(data, size);
  for (int i = 0; idx && i < entries; ++i) idx[i] = Word(data, size);
  for (int line = 0; line <= lines + 1; ++line) {
    float* coords = nullptr;
    const int c = b->GetVertexLineVertices(line, coords);
    if (coords) {
      int64_t offset = 0;
      for (int k = 0; k < line - 1; ++k) offset += per[k];
      for (int k = 0; k < c; ++k)
        if (coords[3 * k] != static_cast<float>(idx[offset + k])) std::abort();
      delete[] coords;
    } else if (c > 0) {
      std::abort();  // a count without coordinates
    }
  }
  b->Release();
  return 0;
}
