// The demo: loads the library and shows what it sees of this process.
#include <QORMathematics/QORCpuQuery.h>
#include <QORMathematics/QORLinearSolve.h>
#include <QORMathematics/QORMathError.h>
#include <QORMathematics/QORMathOBBBase.h>
#include <QORMathematics/QORMathTransformation.h>
#include <QORMathematics/QORMathematics.h>
#include <QORMathematics/QORWaveletCompression.h>
#include <QORMathematics/QORZULDebugAvailable.h>
#include <QORMathematics/QORZULParallelComputing.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <thread>

// Graph road: a pattern of three stacked slabs sought in a slab graph of two
// stacks of three, one lying and one standing; each instance is printed as
// its pattern tags = its target tags.
static bool SlabGraphRoad() {
  // Builds a graph of count lying slabs at z = 0, 3, 6 and so on and, if asked, as many standing
  // ones at x = 20, 23, 26. The caller deletes the graph.
  const auto build = [](int count, bool withStanding) {
    QORListPtrQORBSVNode nodes;
    QORListPtrQORBSVLink links;
    for (int k = 0; k < count; ++k)
      nodes.Append(new QORBSVNode(nullptr, QORMathPoint(0, 0, 3.0 * k), QORMathVector(0, 0, 1), 1));
    for (int k = 0; withStanding && k < count; ++k)
      nodes.Append(new QORBSVNode(nullptr, QORMathPoint(20 + 3.0 * k, 30, 20), QORMathVector(1, 0, 0), 1));
    // The lists count from 1. Each unordered pair gets one link, in the order (1,2), (1,3) and so
    // on: 3 links for the pattern's three slabs, 15 for the target's six.
    for (int i = 1; i <= nodes.Size(); ++i)
      for (int j = i + 1; j <= nodes.Size(); ++j)
        links.Append(QORBSVNode::EvalLink(nullptr, nodes[i], nodes[j], 1e-6, 1e-6));
    return QORBSVGraph::Create(nullptr, nodes, links);
  };
  QORBSVGraph* target = build(3, true);
  QORBSVGraph* pattern = build(3, false);
  QORListPtrQORVGraphMap instances;
  target->SeekSubGraph(*pattern, instances, nullptr);
  std::printf("slab graph: %d instances of %d stacked slabs among %d slabs (%d links):\n", instances.Size(),
              pattern->NodeCount(), target->NodeCount(), target->LinkCount());
  // Pushes out what printf holds before Dump writes, so the lines keep their order even if Dump
  // does not share the stdio buffer.
  std::fflush(stdout);
  for (int i = 1; i <= instances.Size(); ++i) {
    std::printf("  ");
    std::fflush(stdout);
    instances[i]->Dump();
    delete instances[i];
  }
  // One instance for each stack of three: the standing stack must match as well, although the
  // pattern is lying, and mixed triples must not.
  const bool ok = instances.Size() == 2;
  delete pattern;
  delete target;
  return ok;
}

// Similarity road: a body of three faces (the corners of an L-shaped profile,
// the corners of a block, a ring), a moved copy of it and a different body
// (a wider ring); their signatures are streamed compressed, read back, and
// the first is searched for in the two others.
static bool SimilarityRoad() {
  const QORMathTransformation motion =
      QORMathTransformation(QORMathVector(3, -2, 5)) *
      QORMathTransformation(0.7, QORMathLine(QORMathPoint(1, -1, 0.5), QORMathVector(1, 2, 2)));
  auto unit = [](const QORMathVector& v) { return v * (1.0 / v.Norm()); };
  // Makes the body moved by M, with a ring of the given radius, and returns its signature as read
  // back from the compressed bytes. The comparisons below therefore test the stream too.
  auto body = [&](const QORMathTransformation& M, double ring) {
    QORListPtrQORTrdSet sets;
    auto add = [&](QORTrdSet* s, const QORMathPoint& o, const QORMathVector& i, const QORMathVector& j) {
      // The point and its three directions all go through M, so a moved body differs from the
      // original by that motion alone. The third direction is the cross product of the first two.
      s->Trd().Append(new QORTrd(M * o, M * i, M * j, M * (i ^ j), QORTrd::VertexJAgainstI));
    };
    QORTrdSet* profile = new QORTrdSet(static_cast<unsigned char>(1));
    const double corner[6][2] = {{0, 0}, {5, 0}, {5, 1}, {2, 1}, {2, 3}, {0, 3}};
    for (int k = 0; k < 6; ++k) {
      // Adding 5 rather than subtracting 1 keeps the index of the previous corner from going
      // negative: k = 0 gives 5. At the inner corner (2,1) the directions are +y and +x, so their
      // cross product points to -z, while the outer corners give +z.
      const double *p = corner[k], *next = corner[(k + 1) % 6], *prev = corner[(k + 5) % 6];
      add(profile, QORMathPoint(p[0], p[1], 0), unit(QORMathVector(next[0] - p[0], next[1] - p[1], 0)),
          unit(QORMathVector(prev[0] - p[0], prev[1] - p[1], 0)));
    }
    QORTrdSet* block = new QORTrdSet(static_cast<unsigned char>(1));
    // The four corners of a 1 by 3 rectangle in the plane x = 7. Both directions run along the
    // edges into the rectangle: at (7,1,3) they are -y and -z.
    for (double y : {0.0, 1.0})
      for (double z : {0.0, 3.0})
        add(block, QORMathPoint(7, y, z), QORMathVector(0, y == 0 ? 1 : -1, 0), QORMathVector(0, 0, z == 0 ? 1 : -1));
    QORTrdSet* circle = new QORTrdSet(static_cast<unsigned char>(2));
    for (int k = 0; k < 8; ++k) {
      // Eight points 45 degrees apart, starting at 10 degrees. The first direction is the tangent,
      // the second points to the centre, so the cross product is +z all the way round.
      const double a = (45.0 * k + 10.0) * M_PI / 180.0;
      add(circle, QORMathPoint(2 + ring * std::cos(a), -4 + ring * std::sin(a), 2),
          QORMathVector(-std::sin(a), std::cos(a), 0), QORMathVector(-std::cos(a), -std::sin(a), 0));
    }
    sets.Append(profile), sets.Append(block), sets.Append(circle);
    QORTrdDic* dictionary = nullptr;
    QORTrdSSet signature(10.0, sets, dictionary);
    // Stored and read back, as a caller keeps signatures.
    unsigned char* bytes = nullptr;
    int length = 0;
    signature.Stream(bytes, length, 6);
    std::printf("  signature of %d faces: %d bytes compressed\n", signature.GetSets().Size(), length);
    return std::make_unique<QORTrdSSet>(bytes, 1);
  };
  std::printf("similarity road:\n");
  // The other body differs from the original only in its ring, 2.0 against 1.5, so a match there
  // would mean the ring was ignored.
  auto original = body(QORMathTransformation(), 1.5), moved = body(motion, 1.5),
       other = body(QORMathTransformation(), 2.0);
  QORSoftwareConfiguration configuration;
  QORTrdReport found, refused;
  const HRESULT same = original->IsSimilar(configuration, *moved, 1.0, QORTrdOptionsDefault, found);
  const HRESULT different = original->IsSimilar(configuration, *other, 1.0, QORTrdOptionsDefault, refused);
  QORMathTransformation T;
  found.GetTransformation(T);
  // The motion found is compared with the one applied through the largest difference among their
  // twelve coefficients.
  double got[12], expected[12], error = 0;
  T.GetCoef(got, 12);
  motion.GetCoef(expected, 12);
  for (int i = 0; i < 12; ++i) error = std::fmax(error, std::fabs(got[i] - expected[i]));
  std::printf("  moved copy: result %d, similarity %.6f, motion found to %.1e\n", same, found.GetSimilarity(),
              error);
  std::printf("  different shape: result %d (not similar)\n", different);
  // S_FALSE is an expected answer here, not a failure: it says that the comparison ran and found
  // no similarity.
  const bool ok =
      same == S_OK && std::fabs(found.GetSimilarity() - 1.0) < 1e-12 && error < 1e-6 && different == S_FALSE;
  std::printf("  %s\n", ok ? "ok" : "WRONG");
  return ok;
}

// Runs the roads one after another. A failed slab graph or similarity road ends the program at
// once with 1; the lossless, solve and box results are kept and joined in the last return.
int main() {
  std::printf("QORMathematics %s\n", QORMathematicsVersion());
  std::printf("hardware threads: %u\n", std::thread::hardware_concurrency());
  const QORCpuQuery cpu;
  std::printf("processor: %d logical, %d cores usable, hyper-threading %s; parallel policy: %u of %u processors\n",
              cpu.GetLogiProcs(), cpu.GetCores(), cpu.GetHyperThreading() ? "on" : "off",
              QORZULParallelComputing::GetNbAvailableProcessors(), QORZULParallelComputing::GetNbAllProcessors());
  std::printf("developer gate: %s\n", QORZULDebugAvailable() ? "open" : "closed");
  static const char* const kVars[] = {"QORDevelopmentStage", "QORCX_MEMORY", "OMP_NUM_THREADS",
                                      "QORPEVMeasure", "QORMathDebug"};
  std::printf("environment:\n");
  for (const char* v : kVars) {
    // getenv gives null for an unset variable, which must not reach %s.
    const char* value = std::getenv(v);
    std::printf("  %-22s %s\n", v, value ? value : "(unset)");
  }

  // The road of a failure: inverting a singular transformation raises a
  // math input error through the one throw path.
  try {
    // The zero among the three values makes the matrix singular, so Inverse has no result to give.
    const QORMathTransformation flat(QORMath3x3Matrix(1.0, 1.0, 0.0), QORMathVector(1, 2, 3));
    flat.Inverse();
  } catch (QORMathInputError::ThrowSmartPtr& e) {
    std::printf("caught %s 0x%x at %s:%d: %s\n", e->IsA(), e->GetId(), e->GetSourceFileName(),
                e->GetSourceLineNumber(), e->GetNLSMessage().c_str());
  }

  // Wavelet road: lossless (reversible 5/3, bit-plane + run-length +
  // Huffman chain) and lossy (CDF 9/7, quantised, bit-plane + range coder).
  const int side = 64;
  std::vector<int> image(side * side), original;
  // A smooth ramp with a small sawtooth on it: at column 32, row 32, i is 2080 and the pixel is
  // 1024 / 32 + 2080 % 7 = 33.
  for (int i = 0; i < side * side; ++i) image[i] = (i % side) * (i / side) / 32 + (i % 7);
  original = image;
  // Encode_32 is not told the size of this buffer, so it must be ample: 262144 bytes for 16384
  // bytes of pixels.
  std::vector<unsigned char> stream(64 * side * side);
  // The transform overwrites the image, which is why a copy was taken first.
  QORWaveletCompression::Transform_32(image.data(), side, side, 2, 0, -1);
  const int coded = QORWaveletCompression::Encode_32(image.data(), side, side, stream.data(), 7, 0, -1);
  std::vector<int> decoded(side * side);
  // Decoding must repeat the encoder's settings (7, 0, -1), and the inverse transform those of the
  // forward one (2, 0, -1). The steps are undone in reverse order.
  QORWaveletCompression::Decode_32(stream.data(), coded, side, side, decoded.data(), 7, 0, -1);
  QORWaveletCompression::ReverseTransform_32(decoded.data(), side, side, 2, 0, -1);
  const bool exact = decoded == original;
  std::printf("wavelet lossless: %dx%d ints -> %d bytes (ratio %.2f), %s\n", side, side, coded,
              4.0 * side * side / coded, exact ? "restored exactly" : "NOT restored");

  std::vector<float> picture(side * side), restored(side * side);
  for (int i = 0; i < side * side; ++i) picture[i] = static_cast<float>(original[i]);
  std::vector<float> coefficients = picture;
  QORWaveletCompression::Transform_32f(coefficients.data(), side, side, 0, 0, -1);
  // Quantize_32f and Restore_32f must get the same q, or the coefficients come back on another
  // scale.
  const QORWavelet_QINFO q{2.0f, 0, 0, 2.0f, 0, -1};
  std::vector<int> quantised(side * side);
  QORWaveletCompression::Quantize_32f(coefficients.data(), side, side, quantised.data(), 0, q, nullptr);
  const int lossy = QORWaveletCompression::Encode_32(quantised.data(), side, side, stream.data(), 9, 0, -1);
  // Decoding over the quantised values makes the restored picture depend on the stream. The
  // lossless stream in this buffer is no longer needed by now.
  QORWaveletCompression::Decode_32(stream.data(), lossy, side, side, quantised.data(), 9, 0, -1);
  QORWaveletCompression::Restore_32f(quantised.data(), side, side, restored.data(), 0, q);
  QORWaveletCompression::ReverseTransform_32f(restored.data(), side, side, 0, 0, -1);
  // The largest pixel error is only printed; it does not affect the exit code.
  float worst = 0;
  for (int i = 0; i < side * side; ++i) worst = std::max(worst, std::fabs(restored[i] - picture[i]));
  std::printf("wavelet lossy: step 2 -> %d bytes (ratio %.2f), largest error %.3f\n", lossy,
              4.0 * side * side / lossy, worst);
  if (!SlabGraphRoad()) return 1;

  // Dense solve: a random, diagonally dominant system of order 500, solved in
  // place and checked by its residual.
  const int n = 500;
  std::vector<double> A(size_t(n) * n), B(n), A0, B0;
  unsigned state = 12345;
  // The unsigned state wraps modulo 2^32, so the quotient lies in [0, 1) and the result in [-0.5,
  // 0.5). The fixed seed repeats the same numbers on each run.
  auto next = [&state] { return (state = state * 1103515245u + 12345u) / 4294967296.0 - 0.5; };
  // A is stored by columns. The diagonal is at least 499.5, while the other 499 entries of a row
  // add up to at most 249.5 in size, so it dominates.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) A[size_t(i) + size_t(j) * n] = next() + (i == j ? n : 0);
  for (double& b : B) b = next();
  // The solver overwrites A and puts the solution in B, so the residual needs these copies.
  A0 = A, B0 = B;
  const int solved = QORLinearSolve(A.data(), B.data(), 0.0, n, 1, n);
  double residual = 0;
  for (int i = 0; i < n; ++i) {
    double r = B0[i];
    for (int j = 0; j < n; ++j) r -= A0[size_t(i) + size_t(j) * n] * B[j];
    residual = std::fmax(residual, std::fabs(r));
  }
  // A negative result counts as success here, but the residual must confirm it.
  const bool solveOk = solved < 0 && residual < 1e-10;
  std::printf("dense solve: order %d, result %d, largest residual %.3g (%s)\n", n, solved, residual,
              solveOk ? "ok" : "WRONG");

  // The road of one request: an oriented box fitted to a cloud of points
  // along a tilted slab; a null array is refused with E_FAIL.
  std::vector<QORMathPoint> cloud;
  // u, v and w span 8, 2 and 0.2 around zero. Since 0.6 and 0.8 are a cosine and sine, this is a
  // pure rotation about z, then a shift: the box should come out near centre (1, 2, 3) with half
  // extents near 4, 1 and 0.1.
  for (int i = 0; i < 200; ++i) {
    const double u = next() * 8, v = next() * 2, w = next() * 0.2;
    cloud.emplace_back(0.6 * u - 0.8 * v + 1, 0.8 * u + 0.6 * v + 2, w + 3);
  }
  const QORMathOBBBase obb(cloud.data(), static_cast<int>(cloud.size()));
  std::printf("oriented box of %zu points (axes, centre, half extents):\n", cloud.size());
  obb.Dump();
  QORMathOBBBase none;
  // The refused call must also leave the box undefined, which is checked along with the code.
  const HRESULT refused = none.DefineElements(nullptr, 10);
  const bool obbOk = obb.IsDefined() && refused == E_FAIL && !none.IsDefined();
  std::printf("oriented box from a null array: 0x%08x, box %s (%s)\n", static_cast<unsigned>(refused),
              none.IsDefined() ? "defined" : "undefined", obbOk ? "ok" : "WRONG");
  if (!SimilarityRoad()) return 1;
  return exact && solveOk && obbOk ? 0 : 1;
}
