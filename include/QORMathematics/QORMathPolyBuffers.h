// The exchange container of a tessellated face or edge: per-vertex arrays
// (positions in float or double, normals, UV, W), isolated triangles,
// strips, fans, vertex lines and lines attached to model edges by a 32-bit
// tag. A producer declares each group's sizes once, then takes each buffer
// once for writing through its _ForUpdate accessor (cleared to zero);
// consumers read through the const accessors. Reference counted: create
// with new, end with Release. Buffers come from the memory manager when one
// is given (and are then never given back one by one), else from the raw
// allocator with provider 'x'. The counts are atomic; filling and reading
// are not synchronised (one writer, readers after it).
#ifndef QORMathematics_QORMathPolyBuffers_h
#define QORMathematics_QORMathPolyBuffers_h

#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathRefCounted.h"
#include "QORMathematics/QORZULHashTableWithAssoc.h"

class QORUuid;
class QORZULMemoryManager;

class QOR_API QORMathPolyBuffers : public QORMathRefCounted {
 public:
  // Any value other than VertexPositionFloat selects double positions.
  enum VertexPositionPrecision { VertexPositionFloat = 0, VertexPositionDouble = 1 };

  // A null uuid gives a new identifier; the manager's count is raised.
  QORMathPolyBuffers(int nbVertices, VertexPositionPrecision precision, unsigned char uniqueVector,
                     const QORUuid* uuid = nullptr, QORZULMemoryManager* manager = nullptr);
  // A copy with the given manager and a new identifier; edge lines lacking
  // a buffer are left out.
  QORMathPolyBuffers(const QORMathPolyBuffers& other, QORZULMemoryManager* manager);
  QORMathPolyBuffers(const QORMathPolyBuffers& other);
  // Copies other's content, keeping this object's manager and identifier.
  QORMathPolyBuffers& operator=(const QORMathPolyBuffers& other);

  int GetNbVertices() const { return _NbVertices; }
  int GetNbVectors() const { return (_Flags & 8) ? 1 : _NbVertices; }
  unsigned char GetFlags() const { return _Flags; }
  int HasUniqueVertexVector() const { return (_Flags & 8) ? 1 : 0; }
  short GetSide() const { return _Side; }
  void SetSide(short side) { _Side = side; }
  // A new copy owned by the caller; E_FAIL with null when none was made.
  HRESULT GetUuid(QORUuid*& uuid) const;

  const float* GetVertexCoordinatesBuffer() const { return _VertexPositionF; }
  const double* GetVertexCoordinatesBufferDouble() const { return _VertexPositionD; }
  const float* GetVertexVectorBuffer() const { return _VertexVectorF; }
  const double* GetVertexVectorBufferDouble() const { return _VertexVectorD; }
  const float* GetVertexUVBufferFloat() const { return _VertexUVF; }
  const double* GetVertexUVBuffer() const { return _VertexUVD; }
  const float* GetVertexWBufferFloat() const { return _VertexWF; }
  const double* GetVertexWBuffer() const { return _VertexWD; }

  int GetNbIsolatedTriangles() const { return _NbIsolatedTriangles; }
  const int* GetIsolatedTriangleBuffer() const { return _IsolatedTriangles; }
  int GetNbStrips() const { return _NbStrips; }
  int GetNbStripIndices() const { return _NbStripIndices; }
  const int* GetStripIndicesBuffer() const { return _StripIndices; }
  const int* GetNbVerticesPerStripBuffer() const { return _NbVerticesPerStrip; }
  int GetNbFans() const { return _NbFans; }
  int GetNbFanIndices() const { return _NbFanIndices; }
  const int* GetFanIndicesBuffer() const { return _FanIndices; }
  const int* GetNbVerticesPerFanBuffer() const { return _NbVerticesPerFan; }
  int GetNbVertexLines() const { return _NbVertexLines; }
  int GetNbVertexLineIndices() const { return _NbVertexLineIndices; }
  const int* GetVertexLineIndicesBuffer() const { return _VertexLineIndices; }
  const int* GetNbVerticesPerVertexLineBuffer() const { return _NbVerticesPerVertexLine; }

  // Sums of (vertices - 2); 0 while the per-strip (per-fan) buffer is absent.
  int ComputeNbStripTriangles() const;
  int ComputeNbFanTriangles() const;
  int GetNbTriangles() const;

  // The vertex count of the 1-based line; 0 outside 1..lines. The pointer
  // is not read.
  int GetVertexLineIndices(int line, const int* ignored = nullptr) const;
  // coords = a new[] array of 3 values per vertex of the line, owned by the
  // caller; the line's entries are offsets of first coordinates. 0 and null
  // when the positions are absent, the line is out of range, or the line's
  // entries or offsets do not fit the buffers.
  int GetVertexLineVertices(int line, float*& coords) const;
  int GetVertexLineVertices(int line, double*& coords) const;

  int GetNbEdgeVertexLines() const { return _EdgeLines.Size(); }
  // By tag: count 0 and null when absent (null with the count before the
  // buffer is made).
  const int* GetEdgeVertexLineIndicesBuffer(unsigned int tag, int& count) const;
  const double* GetEdgeVertexLineParamsBuffer(unsigned int tag, int& count) const;
  // By 1-based position in insertion order: tag 0, count 0 and null outside.
  const int* GetEdgeVertexLineIndicesBuffer(int position, unsigned int& tag, int& count) const;
  const double* GetEdgeVertexLineParamsBuffer(int position, unsigned int& tag, int& count) const;

  // Text dump to standard output.
  void Dump() const;

  // Declarations: E_FAIL when the group is already declared; negative
  // arguments are not stored.
  HRESULT InitializeIsolatedTriangles(int t);
  HRESULT InitializeStrips(int strips, int indices);
  HRESULT InitializeFans(int fans, int indices);
  HRESULT InitializeVertexLines(int lines, int indices);
  HRESULT InitializeTriangles(int t, int strips, int stripIndices, int fans, int fanIndices);
  // E_FAIL for tag 0 (it cannot be keyed) or a present tag; count 0 adds
  // nothing.
  HRESULT InitializeEdgeVertexLines(unsigned int tag, int count);

  // Each buffer is handed out once, cleared; null when it exists already or
  // its size is 0.
  float* GetVertexCoordinatesBuffer_ForUpdate();
  double* GetVertexCoordinatesBufferDouble_ForUpdate();
  float* GetVertexVectorBuffer_ForUpdate();
  double* GetVertexVectorBufferDouble_ForUpdate();
  float* GetVertexUVBufferFloat_ForUpdate();
  double* GetVertexUVBuffer_ForUpdate();
  float* GetVertexWBufferFloat_ForUpdate();
  double* GetVertexWBuffer_ForUpdate();
  int* GetIsolatedTriangleBuffer_ForUpdate();
  int* GetStripIndicesBuffer_ForUpdate();
  int* GetNbVerticesPerStripBuffer_ForUpdate();
  int* GetFanIndicesBuffer_ForUpdate();
  int* GetNbVerticesPerFanBuffer_ForUpdate();
  int* GetVertexLineIndicesBuffer_ForUpdate();
  int* GetNbVerticesPerVertexLineBuffer_ForUpdate();
  int* GetEdgeVertexLineIndicesBuffer_ForUpdate(unsigned int tag, int& count);
  double* GetEdgeVertexLineParamsBuffer_ForUpdate(unsigned int tag, int& count);

  void ReleaseVertexCoordinatesBuffer();
  void ReleaseVertexCoordinatesBufferDouble();
  void ReleaseVertexVectorBuffer();
  void ReleaseVertexVectorBufferDouble();
  void ReleaseVertexUVBufferFloat();
  void ReleaseVertexUVBuffer();
  void ReleaseVertexWBufferFloat();
  void ReleaseVertexWBuffer();
  void ReleaseIsolatedTriangles();
  // The index counts stay, so these groups stay declared.
  void ReleaseStrips();
  void ReleaseFans();
  void ReleaseVertexLines();
  void EmptyEdgeTagAssocEdgeVertices();
  void ReleaseEdgeVertexLines();

 protected:
  ~QORMathPolyBuffers() override;

 private:
  struct EdgeLine {
    int count;
    int* EdgeIndices;
    double* EdgeParams;
  };

  void Init(int nbVertices, QORZULMemoryManager* manager);
  void* MemBook(size_t bytes);
  template <class T>
  void MemClear(T*& block);
  template <class T>
  T* Take(T*& slot, int64_t count);
  void CopyContent(const QORMathPolyBuffers& other);
  void ReleaseContent();
  EdgeLine* FindEdgeLine(unsigned int tag) const;
  EdgeLine* EdgeLineAt(int position, unsigned int& tag) const;
  template <class T>
  int LineVertices(int line, const T* positions, T*& coords) const;

  QORZULMemoryManager* _Manager;
  unsigned char _Flags;
  int _NbVertices;
  float* _VertexPositionF;
  double* _VertexPositionD;
  float* _VertexVectorF;
  double* _VertexVectorD;
  float* _VertexUVF;
  double* _VertexUVD;
  float* _VertexWF;
  double* _VertexWD;
  int _NbIsolatedTriangles;
  int* _IsolatedTriangles;
  int _NbStrips;
  int _NbStripIndices;
  int* _StripIndices;
  int* _NbVerticesPerStrip;
  int _NbFans;
  int _NbFanIndices;
  int* _FanIndices;
  int* _NbVerticesPerFan;
  short _Side;
  int _NbVertexLines;
  int _NbVertexLineIndices;
  int* _VertexLineIndices;
  int* _NbVerticesPerVertexLine;
  QORZULHashTableWithAssoc _EdgeLines;
  QORUuid* _Uuid;
};

#endif
