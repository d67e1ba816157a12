/*
 * Exercises reference counted mesh buffers through their whole life: declare, fill, read, copy,
 * release and dump. The Initialize calls fix the counts of triangles, strips, fans and lines, and
 * the ForUpdate getters then create the matching buffer and hand it out for writing once. The
 * plain getters give read access and return null while a buffer does not exist. Mesh builds one
 * fully filled object and ExpectMesh verifies it, so the copy, assignment and manager tests can
 * share the same expectations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QORMathematics/QORMathPolyBuffers.h"
#include "QORMathematics/QORUuid.h"
#include "QORMathematics/QORZULMemoryManager.h"

namespace {

// Lets unique_ptr give its reference back through Release instead of deleting an object that
// others may still hold.
struct Releaser {
  void operator()(const QORMathRefCounted* p) const { p->Release(); }
};
using Buffers = std::unique_ptr<QORMathPolyBuffers, Releaser>;

Buffers Make(int n, QORMathPolyBuffers::VertexPositionPrecision precision, unsigned char unique = 0,
             const QORUuid* uuid = nullptr, QORZULMemoryManager* manager = nullptr) {
  return Buffers(new QORMathPolyBuffers(n, precision, unique, uuid, manager));
}

// GetUuid allocates the identifier and leaves it to the caller, so it is copied by value and
// deleted here.
QORUuid IdOf(const QORMathPolyBuffers& b) {
  QORUuid* id = nullptr;
  EXPECT_EQ(b.GetUuid(id), S_OK);
  QORUuid copy = *id;
  delete id;
  return copy;
}

// A null buffer becomes an empty vector, so comparing the whole result with expected values fails
// cleanly instead of reading through null.
template <class T>
std::vector<T> Read(const T* p, int n) {
  return p ? std::vector<T>(p, p + n) : std::vector<T>();
}

// A manager that records what is asked of it and gives nothing.
class RefusingManager : public QORZULMemoryManager {
 public:
  // The base's pooled cells have the base's size.
  static void* operator new(std::size_t bytes) { return ::operator new(bytes); }
  // Must stay paired with the operator new above, so that the block goes back to the heap it came
  // from.
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  // Logs the byte count and refuses, which lets a test check huge requests without needing the
  // memory.
  void* AllocateWithSizeInBytes(size_t size) override {
    asked.push_back(size);
    return nullptr;
  }
  std::vector<size_t> asked;
};

// Two squares side by side: 6 vertices, described once as isolated
// triangles, once as a strip, once as a fan, plus a boundary line.
//   3---4---5
//   | \ | \ |
//   0---1---2
Buffers Mesh(QORZULMemoryManager* manager = nullptr) {
  // The third argument, 1, asks for a single vector shared by all six vertices, so the vector
  // buffer has 3 floats instead of 18.
  Buffers b = Make(6, QORMathPolyBuffers::VertexPositionFloat, 1, nullptr, manager);
  float* p = b->GetVertexCoordinatesBuffer_ForUpdate();
  const float xyz[18] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0};
  std::copy(xyz, xyz + 18, p);
  float* normal = b->GetVertexVectorBuffer_ForUpdate();
  // Only z is written; x and y rely on new buffers being filled with zeros, and ExpectMesh checks
  // for 0, 0, 1.
  normal[2] = 1;
  double* uv = b->GetVertexUVBuffer_ForUpdate();
  // Halving x maps the width of 2 onto 0 to 1: vertex 5 at (2, 1) gets u = 1 at index 10 and v = 1
  // at index 11.
  for (int i = 0; i < 6; ++i) uv[2 * i] = xyz[3 * i] / 2, uv[2 * i + 1] = xyz[3 * i + 1];
  float* w = b->GetVertexWBufferFloat_ForUpdate();
  for (int i = 0; i < 6; ++i) w[i] = 1.0f + i;

  // Two isolated triangles, one strip with 4 indices in total, and one fan with 5. The copies
  // below must match these sizes, since they write through raw pointers.
  EXPECT_EQ(b->InitializeTriangles(2, 1, 4, 1, 5), S_OK);
  const int tri[6] = {0, 1, 3, 1, 4, 3};
  std::copy(tri, tri + 6, b->GetIsolatedTriangleBuffer_ForUpdate());
  const int strip[4] = {0, 3, 1, 4};
  std::copy(strip, strip + 4, b->GetStripIndicesBuffer_ForUpdate());
  b->GetNbVerticesPerStripBuffer_ForUpdate()[0] = 4;
  // Vertex 4 is the centre, giving the triangles 4 3 0, 4 0 1 and 4 1 2.
  const int fan[5] = {4, 3, 0, 1, 2};
  std::copy(fan, fan + 5, b->GetFanIndicesBuffer_ForUpdate());
  b->GetNbVerticesPerFanBuffer_ForUpdate()[0] = 5;

  // Entries are offsets of first coordinates: vertices 0, 1, 2 then 5, 4.
  EXPECT_EQ(b->InitializeVertexLines(2, 5), S_OK);
  const int line[5] = {0, 3, 6, 15, 12};
  std::copy(line, line + 5, b->GetVertexLineIndicesBuffer_ForUpdate());
  int* per = b->GetNbVerticesPerVertexLineBuffer_ForUpdate();
  // The lines share one index buffer back to back: the first takes entries 0 to 2 and the second
  // entries 3 and 4, using up the 5 declared.
  per[0] = 3, per[1] = 2;

  int count = 0;
  // Edge lines are keyed by a tag, here 7, and hold an index and a parameter for each of their 3
  // points. The getters below also report that length through count.
  EXPECT_EQ(b->InitializeEdgeVertexLines(7, 3), S_OK);
  int* ei = b->GetEdgeVertexLineIndicesBuffer_ForUpdate(7, count);
  double* ep = b->GetEdgeVertexLineParamsBuffer_ForUpdate(7, count);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 3; ++i) ei[i] = i, ep[i] = 0.5 * i;
  b->SetSide(-1);
  return b;
}

// Checks everything Mesh wrote except the identifier, which differs between an object and its
// copy.
void ExpectMesh(const QORMathPolyBuffers& b) {
  EXPECT_EQ(b.GetNbVertices(), 6);
  EXPECT_EQ(b.GetNbVectors(), 1);
  // Bit 2 goes with float positions and bit 8 with the shared vector; double positions have 4
  // instead of 2.
  EXPECT_EQ(b.GetFlags(), 1 | 2 | 8);
  EXPECT_EQ(b.GetSide(), -1);
  EXPECT_EQ(Read(b.GetVertexCoordinatesBuffer(), 6)[3], 1.0f);
  EXPECT_EQ(Read(b.GetVertexVectorBuffer(), 3), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(Read(b.GetVertexUVBuffer(), 12)[10], 1.0);
  EXPECT_EQ(Read(b.GetVertexWBufferFloat(), 6)[5], 6.0f);
  EXPECT_EQ(b.GetVertexCoordinatesBufferDouble(), nullptr);
  EXPECT_EQ(Read(b.GetIsolatedTriangleBuffer(), 3 * b.GetNbIsolatedTriangles()),
            (std::vector<int>{0, 1, 3, 1, 4, 3}));
  EXPECT_EQ(Read(b.GetStripIndicesBuffer(), b.GetNbStripIndices()), (std::vector<int>{0, 3, 1, 4}));
  EXPECT_EQ(Read(b.GetFanIndicesBuffer(), b.GetNbFanIndices()), (std::vector<int>{4, 3, 0, 1, 2}));
  // A strip or fan of n vertices makes n - 2 triangles: 4 gives 2 and 5 gives 3.
  EXPECT_EQ(b.GetNbTriangles(), 2 + 2 + 3);
  EXPECT_EQ(b.GetNbEdgeVertexLines(), 1);
  unsigned int tag = 0;
  int count = 0;
  // This overload looks up by position, counted from 1, and returns the tag and the length through
  // its references.
  EXPECT_EQ(Read(b.GetEdgeVertexLineParamsBuffer(1, tag, count), 3), (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(tag, 7u);
  float* coords = nullptr;
  // Entries 15 and 12 divided by 3 are vertices 5 and 4, so the points come back in that order.
  // The array is newly allocated and the caller must free it with delete[].
  ASSERT_EQ(b.GetVertexLineVertices(2, coords), 2);
  EXPECT_EQ(std::vector<float>(coords, coords + 6), (std::vector<float>{2, 1, 0, 1, 1, 0}));
  delete[] coords;
}

TEST(PolyBuffers, FlagsAndVertexBuffersAreHandedOutOnce) {
  Buffers d = Make(4, QORMathPolyBuffers::VertexPositionDouble);
  EXPECT_EQ(d->GetFlags(), 5);
  EXPECT_EQ(d->GetVertexCoordinatesBuffer_ForUpdate(), nullptr);
  double* p = d->GetVertexCoordinatesBufferDouble_ForUpdate();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Read<double>(p, 12), std::vector<double>(12, 0.0));
  // A second request for writing gives null although the buffer exists; reading still returns the
  // same pointer.
  EXPECT_EQ(d->GetVertexCoordinatesBufferDouble_ForUpdate(), nullptr);
  EXPECT_EQ(d->GetVertexCoordinatesBufferDouble(), p);
  // Without the shared vector there is one vector per vertex.
  EXPECT_EQ(d->GetNbVectors(), 4);
  EXPECT_EQ(d->HasUniqueVertexVector(), 0);
  // Released, the buffer can be taken again.
  d->ReleaseVertexCoordinatesBufferDouble();
  EXPECT_EQ(d->GetVertexCoordinatesBufferDouble(), nullptr);
  EXPECT_NE(d->GetVertexCoordinatesBufferDouble_ForUpdate(), nullptr);

  // 13 is 1 + 4 + 8: double positions and a shared vector.
  EXPECT_EQ(Make(4, QORMathPolyBuffers::VertexPositionDouble, 1)->GetFlags(), 13);
  // With no vertices the shared vector still counts as one and gets its buffer, while the
  // per-vertex buffers have nothing to hold and stay null.
  Buffers none = Make(0, QORMathPolyBuffers::VertexPositionFloat, 1);
  EXPECT_EQ(none->GetNbVectors(), 1);
  EXPECT_NE(none->GetVertexVectorBuffer_ForUpdate(), nullptr);
  EXPECT_EQ(none->GetVertexCoordinatesBuffer_ForUpdate(), nullptr);
  EXPECT_EQ(none->GetVertexUVBuffer_ForUpdate(), nullptr);
}

TEST(PolyBuffers, MeshIsReadBackAsWritten) {
  Buffers b = Mesh();
  ExpectMesh(*b);
  EXPECT_EQ(b->ComputeNbStripTriangles(), 2);
  EXPECT_EQ(b->ComputeNbFanTriangles(), 3);
  EXPECT_EQ(b->GetVertexLineIndices(1), 3);
  // Lines are numbered from 1 and the mesh has two, so 3 is outside and gives 0.
  EXPECT_EQ(b->GetVertexLineIndices(3), 0);
}

TEST(PolyBuffers, TriangleCountsFollowThePerItemBuffers) {
  Buffers b = Make(9, QORMathPolyBuffers::VertexPositionFloat);
  ASSERT_EQ(b->InitializeTriangles(2, 2, 7, 1, 5), S_OK);
  EXPECT_EQ(b->GetNbTriangles(), 2);  // strips and fans count 0 without their per-item buffers
  int* s = b->GetNbVerticesPerStripBuffer_ForUpdate();
  s[0] = 4, s[1] = 3;
  b->GetNbVerticesPerFanBuffer_ForUpdate()[0] = 5;
  // Strips of 4 and 3 vertices give 2 and 1 triangles and the fan of 5 gives 3, for a total of 8.
  EXPECT_EQ(b->GetNbTriangles(), 2 + (2 + 1) + 3);
}

TEST(PolyBuffers, GroupsAreDeclaredOnce) {
  Buffers b = Make(3, QORMathPolyBuffers::VertexPositionFloat);
  EXPECT_EQ(b->InitializeStrips(2, 7), S_OK);
  // A refused second declaration leaves the first one in force, as the count of 2 shows.
  EXPECT_EQ(b->InitializeStrips(1, 3), E_FAIL);
  EXPECT_EQ(b->GetNbStrips(), 2);

  Buffers c = Make(3, QORMathPolyBuffers::VertexPositionFloat);
  // A negative count is stored as 0 without failing the call, and the index count beside it is
  // kept as given.
  EXPECT_EQ(c->InitializeStrips(-1, 5), S_OK);
  EXPECT_EQ(c->GetNbStrips(), 0);
  EXPECT_EQ(c->GetNbStripIndices(), 5);
  EXPECT_EQ(c->InitializeIsolatedTriangles(-2), S_OK);
  EXPECT_EQ(c->GetNbIsolatedTriangles(), 0);

  // The isolated triangles are stored before the declared strips stop it.
  Buffers t = Make(3, QORMathPolyBuffers::VertexPositionFloat);
  ASSERT_EQ(t->InitializeStrips(1, 3), S_OK);
  EXPECT_EQ(t->InitializeTriangles(1, 1, 3, 1, 3), E_FAIL);
  EXPECT_EQ(t->GetNbIsolatedTriangles(), 1);
  // Fans come after strips in the call, so the refusal at the strips leaves them undeclared.
  EXPECT_EQ(t->GetNbFans(), 0);

  // Strips stay declared after release; isolated triangles do not.
  ASSERT_NE(t->GetStripIndicesBuffer_ForUpdate(), nullptr);
  t->ReleaseStrips();
  EXPECT_EQ(t->GetNbStrips(), 0);
  // Release resets the strip count but not the index count, so the two no longer agree afterwards.
  EXPECT_EQ(t->GetNbStripIndices(), 3);
  EXPECT_EQ(t->GetStripIndicesBuffer(), nullptr);
  EXPECT_EQ(t->InitializeStrips(1, 3), E_FAIL);
  t->ReleaseIsolatedTriangles();
  EXPECT_EQ(t->InitializeIsolatedTriangles(4), S_OK);
  EXPECT_EQ(t->GetNbIsolatedTriangles(), 4);
}

TEST(PolyBuffers, EdgeLinesByTagAndPosition) {
  Buffers b = Make(3, QORMathPolyBuffers::VertexPositionFloat);
  EXPECT_EQ(b->InitializeEdgeVertexLines(7, 3), S_OK);
  EXPECT_EQ(b->InitializeEdgeVertexLines(7, 2), E_FAIL);
  // Zero entries are accepted but leave no record, which is why the total below is 2 and tag 9
  // sits at position 2.
  EXPECT_EQ(b->InitializeEdgeVertexLines(8, 0), S_OK);
  // Tag 0 cannot be keyed: refused, and nothing is kept.
  EXPECT_EQ(b->InitializeEdgeVertexLines(0, 4), E_FAIL);
  EXPECT_EQ(b->InitializeEdgeVertexLines(9, 2), S_OK);
  EXPECT_EQ(b->GetNbEdgeVertexLines(), 2);

  unsigned int tag = 99;
  int count = -1;
  // The buffers have not been requested yet, so the pointer is null, but the tag and length of the
  // record are still reported.
  EXPECT_EQ(b->GetEdgeVertexLineIndicesBuffer(1, tag, count), nullptr);
  EXPECT_EQ(tag, 7u);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(b->GetEdgeVertexLineParamsBuffer(2, tag, count), nullptr);
  EXPECT_EQ(tag, 9u);
  EXPECT_EQ(count, 2);
  // Valid positions are 1 and 2. Just outside them the call must overwrite both outputs with 0,
  // hence the 99 and -1 put in beforehand.
  for (int outside : {0, 3}) {
    tag = 99, count = -1;
    EXPECT_EQ(b->GetEdgeVertexLineIndicesBuffer(outside, tag, count), nullptr);
    EXPECT_EQ(tag, 0u);
    EXPECT_EQ(count, 0);
  }
  // Tag 0 was refused and tag 8 was declared empty, so neither can be found for reading or for
  // writing.
  for (unsigned int absent : {0u, 8u}) {
    count = -1;
    EXPECT_EQ(b->GetEdgeVertexLineIndicesBuffer(absent, count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(b->GetEdgeVertexLineIndicesBuffer_ForUpdate(absent, count), nullptr);
    EXPECT_EQ(count, 0);
  }

  int* indices = b->GetEdgeVertexLineIndicesBuffer_ForUpdate(7, count);
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(count, 3);
  // The handed out once rule applies per edge line too, and the reader still sees the pointer
  // given out first.
  EXPECT_EQ(b->GetEdgeVertexLineIndicesBuffer_ForUpdate(7, count), nullptr);
  EXPECT_EQ(b->GetEdgeVertexLineIndicesBuffer(7u, count), indices);

  b->ReleaseEdgeVertexLines();
  EXPECT_EQ(b->GetNbEdgeVertexLines(), 0);
  // Releasing edge lines also frees their tags, unlike strips, which cannot be declared again
  // after a release.
  EXPECT_EQ(b->InitializeEdgeVertexLines(7, 1), S_OK);
}

TEST(PolyBuffers, VertexLineOffsetsAreChecked) {
  Buffers f = Make(3, QORMathPolyBuffers::VertexPositionFloat);
  float* p = f->GetVertexCoordinatesBuffer_ForUpdate();
  for (int i = 0; i < 9; ++i) p[i] = 10.0f + i;
  // Points coords at itself merely to make it non-null, so the null seen afterwards must come from
  // the call. It is not dereferenced in this state.
  float* coords = reinterpret_cast<float*>(&coords);
  EXPECT_EQ(f->GetVertexLineVertices(1, coords), 0);  // no lines declared
  EXPECT_EQ(coords, nullptr);

  ASSERT_EQ(f->InitializeVertexLines(3, 6), S_OK);
  int* entries = f->GetVertexLineIndicesBuffer_ForUpdate();
  int* per = f->GetNbVerticesPerVertexLineBuffer_ForUpdate();
  // Offsets 0 and 6 are vertices 0 and 2, whose values are 10 to 12 and 16 to 18. The remaining
  // entries stay 0 from creation.
  entries[0] = 0, entries[1] = 6;
  // Lengths 2, 0 and 4 add up to exactly the 6 declared entries, and the empty middle line covers
  // the case of no vertices.
  per[0] = 2, per[1] = 0, per[2] = 4;
  ASSERT_EQ(f->GetVertexLineVertices(1, coords), 2);
  EXPECT_EQ(std::vector<float>(coords, coords + 6), (std::vector<float>{10, 11, 12, 16, 17, 18}));
  delete[] coords;
  EXPECT_EQ(f->GetVertexLineVertices(2, coords), 0);
  EXPECT_EQ(coords, nullptr);

  // Producer data that would read outside the buffers gives nothing.
  struct Case {
    const char* what;
    int entry0, per0, per2;
    int line;
  } cases[] = {
      {"entry past the last vertex", 7, 2, 4, 1},
      {"negative entry", -3, 2, 4, 1},
      {"line past the index count", 0, 2, 5, 3},
      {"offset past the index count", 0, 6, 1, 3},
      {"line number outside", 0, 2, 4, 4},
      {"line number zero", 0, 2, 4, 0},
  };
  for (const Case& c : cases) {
    entries[0] = c.entry0, per[0] = c.per0, per[2] = c.per2;
    coords = reinterpret_cast<float*>(&coords);
    EXPECT_EQ(f->GetVertexLineVertices(c.line, coords), 0) << c.what;
    EXPECT_EQ(coords, nullptr) << c.what;
  }

  // The double twin reads the double positions only.
  Buffers d = Make(2, QORMathPolyBuffers::VertexPositionDouble);
  ASSERT_EQ(d->InitializeVertexLines(1, 1), S_OK);
  // Offset 3 is the first coordinate of vertex 1, which is filled in at dp[3] to dp[5] below.
  d->GetVertexLineIndicesBuffer_ForUpdate()[0] = 3;
  d->GetNbVerticesPerVertexLineBuffer_ForUpdate()[0] = 1;
  double* dc = nullptr;
  EXPECT_EQ(d->GetVertexLineVertices(1, dc), 0);  // positions not made yet
  double* dp = d->GetVertexCoordinatesBufferDouble_ForUpdate();
  dp[3] = 1.5, dp[4] = 2.5, dp[5] = 3.5;
  ASSERT_EQ(d->GetVertexLineVertices(1, dc), 1);
  EXPECT_EQ(std::vector<double>(dc, dc + 3), (std::vector<double>{1.5, 2.5, 3.5}));
  delete[] dc;
  float* fc = nullptr;
  // The object holds double positions, so the float overload finds none to read and returns 0
  // without converting.
  EXPECT_EQ(d->GetVertexLineVertices(1, fc), 0);
  // Without the index buffer nothing is read.
  d->ReleaseVertexLines();
  EXPECT_EQ(d->GetVertexLineVertices(1, dc), 0);
}

TEST(PolyBuffers, CopiesTakeWhatIsCompleteAndANewIdentifier) {
  QORUuid given;
  Buffers b = Make(3, QORMathPolyBuffers::VertexPositionFloat, 0, &given);
  EXPECT_EQ(IdOf(*b), given);
  ASSERT_EQ(b->InitializeStrips(1, 3), S_OK);
  // Writes only the last index; the copy is expected to show 0, 0, 5, so the untouched zeros are
  // carried over too.
  b->GetStripIndicesBuffer_ForUpdate()[2] = 5;  // no per-strip buffer
  ASSERT_EQ(b->InitializeFans(1, 3), S_OK);
  b->GetNbVerticesPerFanBuffer_ForUpdate()[0] = 3;  // no fan indices
  ASSERT_EQ(b->InitializeEdgeVertexLines(4, 2), S_OK);
  int count = 0;
  b->GetEdgeVertexLineIndicesBuffer_ForUpdate(4, count);  // params missing
  ASSERT_EQ(b->InitializeEdgeVertexLines(5, -1), S_OK);   // a record of count 0

  Buffers c(new QORMathPolyBuffers(*b));
  // The copy gets an identifier of its own even though the source was given one explicitly.
  EXPECT_NE(IdOf(*c), given);
  EXPECT_EQ(c->GetNbStrips(), 1);
  EXPECT_EQ(Read(c->GetStripIndicesBuffer(), 3), (std::vector<int>{0, 0, 5}));
  // Strip indices are copied even without the per-strip counts, but per-fan counts are dropped
  // when the fan indices are missing. The declared numbers of strips and fans are kept either way.
  EXPECT_EQ(c->GetNbVerticesPerStripBuffer(), nullptr);
  EXPECT_EQ(c->GetNbFans(), 1);
  EXPECT_EQ(c->GetNbVerticesPerFanBuffer(), nullptr);
  // Neither edge line is carried over: tag 4 lacks its parameters and tag 5 has no entries.
  EXPECT_EQ(c->GetNbEdgeVertexLines(), 0);
  // Different pointers show that the buffers are duplicated, so releasing one object does not
  // affect the other.
  EXPECT_NE(c->GetStripIndicesBuffer(), b->GetStripIndicesBuffer());

  Buffers m = Mesh();
  Buffers mc(new QORMathPolyBuffers(*m));
  ExpectMesh(*mc);
  EXPECT_NE(mc->GetVertexCoordinatesBuffer(), m->GetVertexCoordinatesBuffer());
}

TEST(PolyBuffers, AssignmentKeepsIdentifierAndSurvivesSelf) {
  Buffers mesh = Mesh();
  // The target starts with double positions, a declared strip and edge tag 3, so assignment has to
  // clear all of these before ExpectMesh can pass.
  Buffers b = Make(2, QORMathPolyBuffers::VertexPositionDouble);
  b->GetVertexCoordinatesBufferDouble_ForUpdate();
  ASSERT_EQ(b->InitializeStrips(1, 9), S_OK);
  ASSERT_EQ(b->InitializeEdgeVertexLines(3, 1), S_OK);
  // Taken by value before the assignment, which replaces the content but must leave the identity
  // of the target alone.
  const QORUuid own = IdOf(*b);
  *b = *mesh;
  EXPECT_EQ(IdOf(*b), own);
  ExpectMesh(*b);
  int count = -1;
  EXPECT_EQ(b->GetEdgeVertexLineIndicesBuffer(3u, count), nullptr);  // the old tag is gone
  EXPECT_EQ(count, 0);

  // Giving back the content first would read freed buffers here.
  QORMathPolyBuffers& same = *b;
  *b = same;
  ExpectMesh(*b);
}

TEST(PolyBuffers, ManagerSuppliesBuffersAndOutlivesThem) {
  QORZULMemoryManager* manager = new QORZULMemoryManager("mesh");
  const uint64_t before = manager->GetBytesHeld();
  {
    Buffers b = Mesh(manager);
    // One reference belongs to this test and one to the buffers, which keep the manager alive
    // while they use its memory.
    EXPECT_EQ(manager->GetRefCount(), 2u);
    // The 18 coordinate floats are a lower bound, since the other buffers come from the manager as
    // well.
    EXPECT_GT(manager->GetBytesHeld(), before + 18 * sizeof(float));
    ExpectMesh(*b);
    Buffers copy(new QORMathPolyBuffers(*b, manager));
    // A copy given the manager takes a reference of its own.
    EXPECT_EQ(manager->GetRefCount(), 3u);
    ExpectMesh(*copy);
    // A release only forgets the block; the manager keeps it.
    const uint64_t held = manager->GetBytesHeld();
    b->ReleaseVertexWBufferFloat();
    EXPECT_EQ(b->GetVertexWBufferFloat(), nullptr);
    EXPECT_EQ(manager->GetBytesHeld(), held);
  }
  // Leaving the scope destroyed both objects and returned their references; only the one held by
  // this test is left to release.
  EXPECT_EQ(manager->GetRefCount(), 1u);
  manager->Release();
}

TEST(PolyBuffers, SizesAreComputedIn64Bits) {
  RefusingManager* manager = new RefusingManager;
  {
    // At 4 bytes per float, 3n needs 12884901888 bytes, an exact multiple of 2^32, so 32-bit
    // arithmetic would wrap to 0 and ask for nothing.
    const int n = 0x40000000;  // 3n does not fit 32 bits
    Buffers b = Make(n, QORMathPolyBuffers::VertexPositionFloat, 0, nullptr, manager);
    EXPECT_EQ(b->GetVertexCoordinatesBuffer_ForUpdate(), nullptr);
    EXPECT_EQ(b->GetVertexUVBuffer_ForUpdate(), nullptr);
    // The count itself is accepted up to the largest int; only the later request for the buffer
    // fails, giving null.
    ASSERT_EQ(b->InitializeIsolatedTriangles(0x7fffffff), S_OK);
    EXPECT_EQ(b->GetIsolatedTriangleBuffer_ForUpdate(), nullptr);
  }
  // Compares the exact sizes in the order they were requested. The log is still readable because
  // this test holds its own reference until the Release below.
  EXPECT_EQ(manager->asked,
            (std::vector<size_t>{size_t{3} * 0x40000000 * sizeof(float), size_t{2} * 0x40000000 * sizeof(double),
                                 size_t{3} * 0x7fffffff * sizeof(int)}));
  manager->Release();
}

TEST(PolyBuffers, DumpListsEveryPresentBuffer) {
  Buffers b = Make(2, QORMathPolyBuffers::VertexPositionFloat);
  float* p = b->GetVertexCoordinatesBuffer_ForUpdate();
  // Element 5 is z of vertex 1, so the two values land at opposite ends of the dumped coordinates.
  p[0] = 1.5f, p[5] = -2;
  ASSERT_EQ(b->InitializeStrips(1, 2), S_OK);
  int* s = b->GetStripIndicesBuffer_ForUpdate();
  s[1] = 1;
  ASSERT_EQ(b->InitializeEdgeVertexLines(12, 1), S_OK);
  int count = 0;
  b->GetEdgeVertexLineIndicesBuffer_ForUpdate(12, count)[0] = 1;
  b->GetEdgeVertexLineParamsBuffer_ForUpdate(12, count)[0] = 0.25;
  ASSERT_EQ(b->InitializeEdgeVertexLines(13, 1), S_OK);  // no buffers: not dumped
  b->SetSide(3);

  // Capture has to begin before Dump, which writes to standard output.
  testing::internal::CaptureStdout();
  b->Dump();
  std::istringstream out(testing::internal::GetCapturedStdout());
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  const std::string rule(119, '=');
  // Two rules, the header, two vertices and a separator, two strip indices and a separator, then
  // the tag line, its one entry and a separator make 12. Tag 13 adds none.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], rule);
  // The identifier in the middle of the header is not predictable, so only the text before it and
  // the last 13 characters are compared. Searching with rfind from position 0 can match only at
  // the start.
  EXPECT_EQ(lines[1].rfind("-----> QORMathPolyBuffers::Dump() - _NbVertices : 2 - _NbVectors : 2 - _Side : 3 - _Uuid : ", 0),
            0u);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 13), " - _Flags : 3");
  EXPECT_EQ(lines[2], " _VertexPositionF[0] : 1.5 | 0 | 0");
  EXPECT_EQ(lines[3], " _VertexPositionF[1] : 0 | 0 | -2");
  EXPECT_EQ(lines[4], "----  ");
  EXPECT_EQ(lines[5], " _StripIndices[0] : 0");
  EXPECT_EQ(lines[6], " _StripIndices[1] : 1");
  EXPECT_EQ(lines[7], "----  ");
  EXPECT_EQ(lines[8], "---- EdgeTag : 12");
  EXPECT_EQ(lines[9], "     EdgeIndices[0] : 1 - EdgeParams[0] : 0.25");
  EXPECT_EQ(lines[10], "----  ");
  EXPECT_EQ(lines[11], rule);
}

}  // namespace
