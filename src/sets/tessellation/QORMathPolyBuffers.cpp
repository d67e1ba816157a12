/*
 * Stores a tessellated surface as separate flat arrays, each in its own slot: vertex data,
 * triangles, strips, fans, vertex lines and per-tag edge lines. Counts come first, from the
 * constructor or an Initialize call; a ForUpdate getter then books a zeroed array of that size for
 * the caller to fill, and queries, Dump and copies read it back. Take and MemClear are the shared
 * gate: Take fills only an empty slot, and MemClear empties it again. Memory comes from the
 * manager if one was given, otherwise from the global allocator.
 */
#include "QORMathematics/QORMathPolyBuffers.h"

#include <cstring>
#include <iostream>
#include <limits>
#include <new>
#include <string>

#include "QORMathematics/QORUuid.h"
#include "QORMathematics/QORZULMemoryManager.h"
#include "QORMathematics/QORZULemory.h"

namespace {

// One constant serves both booking and clearing, so a block goes back under the provider it was
// booked with.
constexpr char kProvider = 'x';

// Tags are the table's keys as they are: 0 would be a null key.
void* KeyOf(unsigned int tag) { return reinterpret_cast<void*>(static_cast<uintptr_t>(tag)); }

// Narrows a 64-bit count to int by clamping instead of wrapping: 3000000000 becomes 2147483647.
int Saturate(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Sum of (vertices - 2) over a group's per-item counts.
int GroupTriangles(const int* perItem, int items) {
  // Without per-item counts the group adds no triangles, even if items were declared.
  if (!perItem) return 0;
  int64_t sum = 0;
  // Strips of 5 and 4 vertices give 3 + 2 = 5 triangles. Each count is widened before the
  // subtraction, so neither that step nor the sum can overflow an int.
  for (int i = 0; i < items; ++i) sum += int64_t{perItem[i]} - 2;
  return Saturate(sum);
}

std::string Rule() { return std::string(119, '='); }

// Prints rows of width values each, and nothing at all for a null array. The 64-bit row number
// keeps i * width from overflowing for large arrays.
template <class T>
void DumpRows(std::ostream& out, const char* name, const T* values, int64_t rows, int width) {
  if (!values) return;
  for (int64_t i = 0; i < rows; ++i) {
    out << " " << name << "[" << i << "] : ";
    for (int k = 0; k < width; ++k) out << (k ? " | " : "") << values[i * width + k];
    out << std::endl;
  }
  out << "----  " << std::endl;
}

}  // namespace

QORMathPolyBuffers::QORMathPolyBuffers(int nbVertices, VertexPositionPrecision precision, unsigned char uniqueVector,
                                       const QORUuid* uuid, QORZULMemoryManager* manager) {
  // Init has to run first: it resets _Flags and _Uuid, which the next two lines then set.
  Init(nbVertices, manager);
  // Bit 2 or 4 records float or double positions and later decides which coordinate buffer may be
  // taken. Double precision with a nonzero uniqueVector gives 1 | 4 | 8 = 13.
  _Flags = static_cast<unsigned char>(1 | (precision == VertexPositionFloat ? 2 : 4) | (uniqueVector ? 8 : 0));
  _Uuid = uuid ? new QORUuid(*uuid) : new QORUuid();
}

// Copies the content but not the identity: the reference count starts anew, the uuid is a fresh
// one, and the memory comes from the manager passed here, not from other's.
QORMathPolyBuffers::QORMathPolyBuffers(const QORMathPolyBuffers& other, QORZULMemoryManager* manager)
    : QORMathRefCounted() {
  Init(other._NbVertices, manager);
  _Uuid = new QORUuid();
  CopyContent(other);
}

QORMathPolyBuffers::QORMathPolyBuffers(const QORMathPolyBuffers& other) : QORMathPolyBuffers(other, nullptr) {}

QORMathPolyBuffers& QORMathPolyBuffers::operator=(const QORMathPolyBuffers& other) {
  // Giving the own content back first would free what a self-copy reads.
  if (this == &other) return *this;
  // The old content must go before copying, because Take refuses a slot that is still filled.
  // _Uuid and _Manager stay those of this object.
  ReleaseContent();
  CopyContent(other);
  return *this;
}

QORMathPolyBuffers::~QORMathPolyBuffers() {
  ReleaseContent();
  delete _Uuid;
  // Dropped last, since the slots point into the manager's blocks until ReleaseContent has nulled
  // them. It balances the AddRef in Init.
  if (_Manager) _Manager->Release();
}

// Brings every raw pointer to null and every count but the vertex count to 0, the state Take and
// the Initialize methods need in order to accept a first call.
void QORMathPolyBuffers::Init(int nbVertices, QORZULMemoryManager* manager) {
  _Manager = manager;
  if (_Manager) _Manager->AddRef();
  _Flags = 1;
  _NbVertices = nbVertices;
  _VertexPositionF = nullptr, _VertexPositionD = nullptr;
  _VertexVectorF = nullptr, _VertexVectorD = nullptr;
  _VertexUVF = nullptr, _VertexUVD = nullptr;
  _VertexWF = nullptr, _VertexWD = nullptr;
  _NbIsolatedTriangles = 0, _IsolatedTriangles = nullptr;
  _NbStrips = 0, _NbStripIndices = 0, _StripIndices = nullptr, _NbVerticesPerStrip = nullptr;
  _NbFans = 0, _NbFanIndices = 0, _FanIndices = nullptr, _NbVerticesPerFan = nullptr;
  _Side = 0;
  _NbVertexLines = 0, _NbVertexLineIndices = 0, _VertexLineIndices = nullptr, _NbVerticesPerVertexLine = nullptr;
  _Uuid = nullptr;
}

// ---- storage ----------------------------------------------------------------

void* QORMathPolyBuffers::MemBook(size_t bytes) {
  // A manager's block stays the manager's property; a block from QORZULemBook belongs to this
  // object, and MemClear returns it.
  return _Manager ? _Manager->AllocateWithSizeInBytes(bytes) : QORZULemBook(bytes, kProvider);
}

template <class T>
void QORMathPolyBuffers::MemClear(T*& block) {
  // A manager's blocks go back only with the manager.
  if (block && !_Manager) QORZULemClear(block, kProvider);
  // Nulled in both cases, so that Take accepts the slot again. With a manager, each release
  // followed by a new take therefore books a further block.
  block = nullptr;
}

// A cleared buffer of count elements in the empty slot; null when the slot
// is taken or the size is 0. Sizes are 64-bit products.
template <class T>
T* QORMathPolyBuffers::Take(T*& slot, int64_t count) {
  // A second request for the same buffer thus yields null, not the existing array, until the
  // matching release. A negative declared count ends here too, as its product is below 0.
  if (slot || count <= 0) return nullptr;
  const size_t bytes = static_cast<size_t>(count) * sizeof(T);
  T* block = static_cast<T*>(MemBook(bytes));
  if (!block) return nullptr;
  std::memset(block, 0, bytes);
  // Set only when the block is ready, so a failed booking leaves the slot empty and the request
  // can be repeated.
  slot = block;
  return block;
}

// Expects empty slots, as left by Init or ReleaseContent. The counts are taken over first because
// the array sizes below are computed from them.
void QORMathPolyBuffers::CopyContent(const QORMathPolyBuffers& other) {
  _Flags = other._Flags;
  _NbVertices = other._NbVertices;
  _Side = other._Side;
  const int64_t n = _NbVertices, m = other.GetNbVectors();
  // Returns true only if the array was really copied. A null source and a failed booking both give
  // false and leave the slot null, with no error reported to the caller.
  auto copy = [this](auto*& slot, const auto* from, int64_t count) {
    if (!from) return false;
    if (auto* to = Take(slot, count)) {
      std::memcpy(to, from, static_cast<size_t>(count) * sizeof(*from));
      return true;
    }
    return false;
  };
  copy(_VertexPositionF, other._VertexPositionF, 3 * n);
  copy(_VertexPositionD, other._VertexPositionD, 3 * n);
  copy(_VertexVectorF, other._VertexVectorF, 3 * m);
  copy(_VertexVectorD, other._VertexVectorD, 3 * m);
  copy(_VertexUVF, other._VertexUVF, 2 * n);
  copy(_VertexUVD, other._VertexUVD, 2 * n);
  copy(_VertexWF, other._VertexWF, n);
  copy(_VertexWD, other._VertexWD, n);

  _NbIsolatedTriangles = other._NbIsolatedTriangles;
  copy(_IsolatedTriangles, other._IsolatedTriangles, 3 * int64_t{_NbIsolatedTriangles});
  _NbStrips = other._NbStrips, _NbStripIndices = other._NbStripIndices;
  // The per-strip counts follow only if the indices were copied, so a copy doesn't hold counts
  // that describe absent indices. Fans and vertex lines use the same rule.
  if (copy(_StripIndices, other._StripIndices, _NbStripIndices))
    copy(_NbVerticesPerStrip, other._NbVerticesPerStrip, _NbStrips);
  _NbFans = other._NbFans, _NbFanIndices = other._NbFanIndices;
  if (copy(_FanIndices, other._FanIndices, _NbFanIndices)) copy(_NbVerticesPerFan, other._NbVerticesPerFan, _NbFans);
  _NbVertexLines = other._NbVertexLines, _NbVertexLineIndices = other._NbVertexLineIndices;
  if (copy(_VertexLineIndices, other._VertexLineIndices, _NbVertexLineIndices))
    copy(_NbVerticesPerVertexLine, other._NbVerticesPerVertexLine, _NbVertexLines);

  for (int pos = 0; pos < other._EdgeLines.Size(); ++pos) {
    void* assoc = nullptr;
    void* key = other._EdgeLines.GetItemAndAssoc(pos, &assoc);
    const EdgeLine* from = static_cast<const EdgeLine*>(assoc);
    // Only complete edge lines are copied; one that was declared but lacks either of its arrays is
    // left out of the copy.
    if (!from || from->count <= 0 || !from->EdgeIndices || !from->EdgeParams) continue;
    // The record itself comes from plain new, even with a manager, and is paired with delete; only
    // its two arrays go through Take and MemClear.
    EdgeLine* to = new EdgeLine{from->count, nullptr, nullptr};
    copy(to->EdgeIndices, from->EdgeIndices, to->count);
    copy(to->EdgeParams, from->EdgeParams, to->count);
    // If the table refuses the entry, nothing else points to the record, so its arrays and then
    // the record are freed here.
    if (!_EdgeLines.Insert(key, to)) {
      MemClear(to->EdgeIndices);
      MemClear(to->EdgeParams);
      delete to;
    }
  }
}

void QORMathPolyBuffers::ReleaseContent() {
  ReleaseVertexCoordinatesBuffer();
  ReleaseVertexCoordinatesBufferDouble();
  ReleaseVertexVectorBuffer();
  ReleaseVertexVectorBufferDouble();
  ReleaseVertexUVBufferFloat();
  ReleaseVertexUVBuffer();
  ReleaseVertexWBufferFloat();
  ReleaseVertexWBuffer();
  ReleaseIsolatedTriangles();
  ReleaseStrips();
  ReleaseFans();
  ReleaseVertexLines();
  // The group releases above reset the item counts only, so the index totals are zeroed
  // separately.
  _NbStripIndices = _NbFanIndices = _NbVertexLineIndices = 0;
  ReleaseEdgeVertexLines();
}

// ---- queries ----------------------------------------------------------------

HRESULT QORMathPolyBuffers::GetUuid(QORUuid*& uuid) const {
  // The caller gets a copy of its own to delete. Null, with E_FAIL, means there is no uuid or no
  // memory for the copy.
  uuid = _Uuid ? new (std::nothrow) QORUuid(*_Uuid) : nullptr;
  return uuid ? S_OK : E_FAIL;
}

int QORMathPolyBuffers::ComputeNbStripTriangles() const { return GroupTriangles(_NbVerticesPerStrip, _NbStrips); }

int QORMathPolyBuffers::ComputeNbFanTriangles() const { return GroupTriangles(_NbVerticesPerFan, _NbFans); }

int QORMathPolyBuffers::GetNbTriangles() const {
  // Each group count is already clamped to int, and the three are added in 64 bits before the
  // total is clamped again.
  return Saturate(int64_t{_NbIsolatedTriangles} + ComputeNbStripTriangles() + ComputeNbFanTriangles());
}

// Lines are numbered from 1. The second argument is not used, and the result is the line's entry
// count, or 0 for an unknown line.
int QORMathPolyBuffers::GetVertexLineIndices(int line, const int*) const {
  if (!_NbVerticesPerVertexLine || line < 1 || line > _NbVertexLines) return 0;
  return _NbVerticesPerVertexLine[line - 1];
}

// The per-line counts and the entries come from the producer: the line must
// lie inside the index buffer and each entry must leave room for three
// coordinates, else nothing is read.
template <class T>
int QORMathPolyBuffers::LineVertices(int line, const T* positions, T*& coords) const {
  // Nulled before any return, so the caller doesn't keep an old pointer when the line is refused.
  coords = nullptr;
  if (!positions || _NbVertexLines < 1 || line < 1 || line > _NbVertexLines || !_NbVerticesPerVertexLine) return 0;
  int64_t offset = 0;
  for (int k = 0; k < line - 1; ++k) offset += _NbVerticesPerVertexLine[k];
  const int c = _NbVerticesPerVertexLine[line - 1];
  // A count of 0 or less is handed back unchanged, with coords still null.
  if (c < 1) return c;
  if (!_VertexLineIndices || offset < 0 || offset + c > _NbVertexLineIndices) return 0;
  const int* entries = _VertexLineIndices + offset;
  // Entries are offsets into the coordinate array, not vertex numbers. With 10 vertices the last
  // valid one is 27, which reads coordinates 27, 28 and 29; with no vertices the limit is -3 and
  // every entry is refused.
  const int64_t last = 3 * int64_t{_NbVertices} - 3;
  for (int k = 0; k < c; ++k)
    if (entries[k] < 0 || entries[k] > last) return 0;
  // Comes from new[], so the caller must give it back with delete[]; neither the manager nor
  // MemClear knows of it.
  T* out = new (std::nothrow) T[3 * static_cast<size_t>(c)];
  if (!out) return 0;
  for (int k = 0; k < c; ++k) {
    const T* p = positions + entries[k];
    out[3 * k] = p[0], out[3 * k + 1] = p[1], out[3 * k + 2] = p[2];
  }
  coords = out;
  return c;
}

int QORMathPolyBuffers::GetVertexLineVertices(int line, float*& coords) const {
  return LineVertices(line, _VertexPositionF, coords);
}

int QORMathPolyBuffers::GetVertexLineVertices(int line, double*& coords) const {
  return LineVertices(line, _VertexPositionD, coords);
}

QORMathPolyBuffers::EdgeLine* QORMathPolyBuffers::FindEdgeLine(unsigned int tag) const {
  return tag ? static_cast<EdgeLine*>(_EdgeLines.LocateAssoc(KeyOf(tag))) : nullptr;
}

// Positions run from 1 here but from 0 in the table. Out of range gives null and tag 0, which no
// stored line can have.
QORMathPolyBuffers::EdgeLine* QORMathPolyBuffers::EdgeLineAt(int position, unsigned int& tag) const {
  tag = 0;
  if (position < 1 || position > _EdgeLines.Size()) return nullptr;
  void* assoc = nullptr;
  tag = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(_EdgeLines.GetItemAndAssoc(position - 1, &assoc)));
  return static_cast<EdgeLine*>(assoc);
}

// Unknown tags give null and count 0. A declared line whose array was not yet taken gives null
// with its declared count, so test the pointer before reading.
const int* QORMathPolyBuffers::GetEdgeVertexLineIndicesBuffer(unsigned int tag, int& count) const {
  const EdgeLine* r = FindEdgeLine(tag);
  count = r ? r->count : 0;
  return r ? r->EdgeIndices : nullptr;
}

const double* QORMathPolyBuffers::GetEdgeVertexLineParamsBuffer(unsigned int tag, int& count) const {
  const EdgeLine* r = FindEdgeLine(tag);
  count = r ? r->count : 0;
  return r ? r->EdgeParams : nullptr;
}

// The same lookup by position, for walking through all lines without knowing their tags; the tag
// found is handed back.
const int* QORMathPolyBuffers::GetEdgeVertexLineIndicesBuffer(int position, unsigned int& tag, int& count) const {
  const EdgeLine* r = EdgeLineAt(position, tag);
  count = r ? r->count : 0;
  return r ? r->EdgeIndices : nullptr;
}

const double* QORMathPolyBuffers::GetEdgeVertexLineParamsBuffer(int position, unsigned int& tag, int& count) const {
  const EdgeLine* r = EdgeLineAt(position, tag);
  count = r ? r->count : 0;
  return r ? r->EdgeParams : nullptr;
}

// Writes the whole state to standard output. Arrays not yet taken are passed over by DumpRows, so
// a partly filled object can be dumped too.
void QORMathPolyBuffers::Dump() const {
  std::ostream& out = std::cout;
  const int64_t n = _NbVertices, m = GetNbVectors();
  out << Rule() << std::endl;
  out << "-----> QORMathPolyBuffers::Dump() - _NbVertices : " << _NbVertices << " - _NbVectors : " << m
      << " - _Side : " << _Side << " - _Uuid : " << static_cast<const void*>(_Uuid)
      << " - _Flags : " << static_cast<int>(_Flags) << std::endl;
  DumpRows(out, "_VertexPositionF", _VertexPositionF, n, 3);
  DumpRows(out, "_VertexPositionD", _VertexPositionD, n, 3);
  DumpRows(out, "_VertexVectorF", _VertexVectorF, m, 3);
  DumpRows(out, "_VertexVectorD", _VertexVectorD, m, 3);
  DumpRows(out, "_VertexUVF", _VertexUVF, n, 2);
  DumpRows(out, "_VertexUVD", _VertexUVD, n, 2);
  DumpRows(out, "_VertexWF", _VertexWF, n, 1);
  DumpRows(out, "_VertexWD", _VertexWD, n, 1);
  DumpRows(out, "_IsolatedTriangles", _IsolatedTriangles, _NbIsolatedTriangles, 3);
  DumpRows(out, "_StripIndices", _StripIndices, _NbStripIndices, 1);
  DumpRows(out, "_NbVerticesPerStrip", _NbVerticesPerStrip, _NbStrips, 1);
  DumpRows(out, "_FanIndices", _FanIndices, _NbFanIndices, 1);
  DumpRows(out, "_NbVerticesPerFan", _NbVerticesPerFan, _NbFans, 1);
  DumpRows(out, "_VertexLineIndices", _VertexLineIndices, _NbVertexLineIndices, 1);
  DumpRows(out, "_NbVerticesPerVertexLine", _NbVerticesPerVertexLine, _NbVertexLines, 1);
  for (int pos = 1; pos <= _EdgeLines.Size(); ++pos) {
    unsigned int tag = 0;
    const EdgeLine* r = EdgeLineAt(pos, tag);
    // The loop below reads both arrays together, so a line lacking either one is skipped.
    if (!r || r->count <= 0 || !r->EdgeIndices || !r->EdgeParams) continue;
    out << "---- EdgeTag : " << tag << std::endl;
    for (int i = 0; i < r->count; ++i)
      out << "     EdgeIndices[" << i << "] : " << r->EdgeIndices[i] << " - EdgeParams[" << i
          << "] : " << r->EdgeParams[i] << std::endl;
    out << "----  " << std::endl;
  }
  out << Rule() << std::endl;
}

// ---- declarations -------------------------------------------------------------

HRESULT QORMathPolyBuffers::InitializeIsolatedTriangles(int t) {
  // A count can be declared once; ReleaseIsolatedTriangles brings it back to 0 and so allows a new
  // declaration. Negative values are ignored and still return S_OK.
  if (_NbIsolatedTriangles != 0) return E_FAIL;
  if (t >= 0) _NbIsolatedTriangles = t;
  return S_OK;
}

static HRESULT DeclareGroup(int& items, int& indices, int newItems, int newIndices) {
  // Either count being nonzero blocks both, so the sizes of a group can't change while arrays
  // booked from them may exist.
  if (items != 0 || indices != 0) return E_FAIL;
  if (newItems >= 0) items = newItems;
  if (newIndices >= 0) indices = newIndices;
  return S_OK;
}

HRESULT QORMathPolyBuffers::InitializeStrips(int strips, int indices) {
  return DeclareGroup(_NbStrips, _NbStripIndices, strips, indices);
}

HRESULT QORMathPolyBuffers::InitializeFans(int fans, int indices) {
  return DeclareGroup(_NbFans, _NbFanIndices, fans, indices);
}

HRESULT QORMathPolyBuffers::InitializeVertexLines(int lines, int indices) {
  return DeclareGroup(_NbVertexLines, _NbVertexLineIndices, lines, indices);
}

// Stops at the first refusal; the declarations made before it remain in force.
HRESULT QORMathPolyBuffers::InitializeTriangles(int t, int strips, int stripIndices, int fans, int fanIndices) {
  if (InitializeIsolatedTriangles(t) != S_OK) return E_FAIL;
  if (InitializeStrips(strips, stripIndices) != S_OK) return E_FAIL;
  return InitializeFans(fans, fanIndices);
}

HRESULT QORMathPolyBuffers::InitializeEdgeVertexLines(unsigned int tag, int count) {
  // Tag 0 cannot be a key of the table: refused rather than dropped.
  if (tag == 0 || FindEdgeLine(tag)) return E_FAIL;
  // An empty line is accepted but not stored, so its tag stays free for a later declaration.
  if (count == 0) return S_OK;
  EdgeLine* r = new EdgeLine{count > 0 ? count : 0, nullptr, nullptr};
  if (!_EdgeLines.Insert(KeyOf(tag), r)) {
    delete r;
    return E_FAIL;
  }
  return S_OK;
}

// ---- filling ------------------------------------------------------------------

float* QORMathPolyBuffers::GetVertexCoordinatesBuffer_ForUpdate() {
  // Only the coordinate buffer that matches the precision bit in _Flags is available; the other
  // getter returns null.
  return (_Flags & 2) ? Take(_VertexPositionF, 3 * int64_t{_NbVertices}) : nullptr;
}

double* QORMathPolyBuffers::GetVertexCoordinatesBufferDouble_ForUpdate() {
  return (_Flags & 4) ? Take(_VertexPositionD, 3 * int64_t{_NbVertices}) : nullptr;
}

float* QORMathPolyBuffers::GetVertexVectorBuffer_ForUpdate() {
  return Take(_VertexVectorF, 3 * int64_t{GetNbVectors()});
}

double* QORMathPolyBuffers::GetVertexVectorBufferDouble_ForUpdate() {
  return Take(_VertexVectorD, 3 * int64_t{GetNbVectors()});
}

// Two values per vertex, against three for positions and one for the W arrays.
float* QORMathPolyBuffers::GetVertexUVBufferFloat_ForUpdate() { return Take(_VertexUVF, 2 * int64_t{_NbVertices}); }

double* QORMathPolyBuffers::GetVertexUVBuffer_ForUpdate() { return Take(_VertexUVD, 2 * int64_t{_NbVertices}); }

float* QORMathPolyBuffers::GetVertexWBufferFloat_ForUpdate() { return Take(_VertexWF, _NbVertices); }

double* QORMathPolyBuffers::GetVertexWBuffer_ForUpdate() { return Take(_VertexWD, _NbVertices); }

int* QORMathPolyBuffers::GetIsolatedTriangleBuffer_ForUpdate() {
  // Needs InitializeIsolatedTriangles first: with no declared triangles the size is 0 and Take
  // returns null. The other index and count buffers depend on their own declarations alike.
  return Take(_IsolatedTriangles, 3 * int64_t{_NbIsolatedTriangles});
}

int* QORMathPolyBuffers::GetStripIndicesBuffer_ForUpdate() { return Take(_StripIndices, _NbStripIndices); }

int* QORMathPolyBuffers::GetNbVerticesPerStripBuffer_ForUpdate() { return Take(_NbVerticesPerStrip, _NbStrips); }

int* QORMathPolyBuffers::GetFanIndicesBuffer_ForUpdate() { return Take(_FanIndices, _NbFanIndices); }

int* QORMathPolyBuffers::GetNbVerticesPerFanBuffer_ForUpdate() { return Take(_NbVerticesPerFan, _NbFans); }

int* QORMathPolyBuffers::GetVertexLineIndicesBuffer_ForUpdate() {
  return Take(_VertexLineIndices, _NbVertexLineIndices);
}

int* QORMathPolyBuffers::GetNbVerticesPerVertexLineBuffer_ForUpdate() {
  return Take(_NbVerticesPerVertexLine, _NbVertexLines);
}

// The declared count is reported even when the result is null because the array was taken before.
int* QORMathPolyBuffers::GetEdgeVertexLineIndicesBuffer_ForUpdate(unsigned int tag, int& count) {
  EdgeLine* r = FindEdgeLine(tag);
  count = r ? r->count : 0;
  return r ? Take(r->EdgeIndices, r->count) : nullptr;
}

double* QORMathPolyBuffers::GetEdgeVertexLineParamsBuffer_ForUpdate(unsigned int tag, int& count) {
  EdgeLine* r = FindEdgeLine(tag);
  count = r ? r->count : 0;
  return r ? Take(r->EdgeParams, r->count) : nullptr;
}

// ---- releasing ----------------------------------------------------------------

void QORMathPolyBuffers::ReleaseVertexCoordinatesBuffer() { MemClear(_VertexPositionF); }
void QORMathPolyBuffers::ReleaseVertexCoordinatesBufferDouble() { MemClear(_VertexPositionD); }
void QORMathPolyBuffers::ReleaseVertexVectorBuffer() { MemClear(_VertexVectorF); }
void QORMathPolyBuffers::ReleaseVertexVectorBufferDouble() { MemClear(_VertexVectorD); }
void QORMathPolyBuffers::ReleaseVertexUVBufferFloat() { MemClear(_VertexUVF); }
void QORMathPolyBuffers::ReleaseVertexUVBuffer() { MemClear(_VertexUVD); }
void QORMathPolyBuffers::ReleaseVertexWBufferFloat() { MemClear(_VertexWF); }
void QORMathPolyBuffers::ReleaseVertexWBuffer() { MemClear(_VertexWD); }

void QORMathPolyBuffers::ReleaseIsolatedTriangles() {
  MemClear(_IsolatedTriangles);
  _NbIsolatedTriangles = 0;
}

void QORMathPolyBuffers::ReleaseStrips() {
  MemClear(_StripIndices);
  MemClear(_NbVerticesPerStrip);
  _NbStrips = 0;
}

void QORMathPolyBuffers::ReleaseFans() {
  MemClear(_FanIndices);
  MemClear(_NbVerticesPerFan);
  _NbFans = 0;
}

void QORMathPolyBuffers::ReleaseVertexLines() {
  MemClear(_VertexLineIndices);
  MemClear(_NbVerticesPerVertexLine);
  _NbVertexLines = 0;
}

// The arrays go before the record that points to them, and the table is emptied last because the
// loop finds the records through it.
void QORMathPolyBuffers::EmptyEdgeTagAssocEdgeVertices() {
  for (int pos = 0; pos < _EdgeLines.Size(); ++pos) {
    EdgeLine* r = static_cast<EdgeLine*>(_EdgeLines.GetAssoc(pos));
    if (!r) continue;
    MemClear(r->EdgeIndices);
    MemClear(r->EdgeParams);
    delete r;
  }
  _EdgeLines.RemoveAll();
}

void QORMathPolyBuffers::ReleaseEdgeVertexLines() {
  EmptyEdgeTagAssocEdgeVertices();
  _EdgeLines.RemoveAll();
}
