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
#include <vector>
#include <thread>

// Graph road: a pattern of three stacked slabs sought in a slab graph of two
// stacks of three, one lying and one standing; each instance is printed as
// its pattern tags = its target tags.
static bool SlabGraphRoad() {
  const auto build = [](int count, bool withStanding) {
    QORListPtrQORBSVNode nodes;
    QORListPtrQORBSVLink links;
    for (int k = 0; k < count; ++k)
      nodes.Append(new QORBSVNode(nullptr, QORMathPoint(0, 0, 3.0 * k), QORMathVector(0, 0, 1), 1));
    for (int k = 0; withStanding && k < count; ++k)
      nodes.Append(new QORBSVNode(nullptr, QORMathPoint(20 + 3.0 * k, 30, 20), QORMathVector(1, 0, 0), 1));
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
  std::fflush(stdout);
  for (int i = 1; i <= instances.Size(); ++i) {
    std::printf("  ");
    std::fflush(stdout);
    instances[i]->Dump();
    delete instances[i];
  }
  const bool ok = instances.Size() == 2;
  delete pattern;
  delete target;
  return ok;
}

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
    const char* value = std::getenv(v);
    std::printf("  %-22s %s\n", v, value ? value : "(unset)");
  }

  // The road of a failure: inverting a singular transformation raises a
  // math input error through the one throw path.
  try {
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
  for (int i = 0; i < side * side; ++i) image[i] = (i % side) * (i / side) / 32 + (i % 7);
  original = image;
  std::vector<unsigned char> stream(64 * side * side);
  QORWaveletCompression::Transform_32(image.data(), side, side, 2, 0, -1);
  const int coded = QORWaveletCompression::Encode_32(image.data(), side, side, stream.data(), 7, 0, -1);
  std::vector<int> decoded(side * side);
  QORWaveletCompression::Decode_32(stream.data(), coded, side, side, decoded.data(), 7, 0, -1);
  QORWaveletCompression::ReverseTransform_32(decoded.data(), side, side, 2, 0, -1);
  const bool exact = decoded == original;
  std::printf("wavelet lossless: %dx%d ints -> %d bytes (ratio %.2f), %s\n", side, side, coded,
              4.0 * side * side / coded, exact ? "restored exactly" : "NOT restored");

  std::vector<float> picture(side * side), restored(side * side);
  for (int i = 0; i < side * side; ++i) picture[i] = static_cast<float>(original[i]);
  std::vector<float> coefficients = picture;
  QORWaveletCompression::Transform_32f(coefficients.data(), side, side, 0, 0, -1);
  const QORWavelet_QINFO q{2.0f, 0, 0, 2.0f, 0, -1};
  std::vector<int> quantised(side * side);
  QORWaveletCompression::Quantize_32f(coefficients.data(), side, side, quantised.data(), 0, q, nullptr);
  const int lossy = QORWaveletCompression::Encode_32(quantised.data(), side, side, stream.data(), 9, 0, -1);
  QORWaveletCompression::Decode_32(stream.data(), lossy, side, side, quantised.data(), 9, 0, -1);
  QORWaveletCompression::Restore_32f(quantised.data(), side, side, restored.data(), 0, q);
  QORWaveletCompression::ReverseTransform_32f(restored.data(), side, side, 0, 0, -1);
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
  auto next = [&state] { return (state = state * 1103515245u + 12345u) / 4294967296.0 - 0.5; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) A[size_t(i) + size_t(j) * n] = next() + (i == j ? n : 0);
  for (double& b : B) b = next();
  A0 = A, B0 = B;
  const int solved = QORLinearSolve(A.data(), B.data(), 0.0, n, 1, n);
  double residual = 0;
  for (int i = 0; i < n; ++i) {
    double r = B0[i];
    for (int j = 0; j < n; ++j) r -= A0[size_t(i) + size_t(j) * n] * B[j];
    residual = std::fmax(residual, std::fabs(r));
  }
  const bool solveOk = solved < 0 && residual < 1e-10;
  std::printf("dense solve: order %d, result %d, largest residual %.3g (%s)\n", n, solved, residual,
              solveOk ? "ok" : "WRONG");

  // The road of one request: an oriented box fitted to a cloud of points
  // along a tilted slab; a null array is refused with E_FAIL.
  std::vector<QORMathPoint> cloud;
  for (int i = 0; i < 200; ++i) {
    const double u = next() * 8, v = next() * 2, w = next() * 0.2;
    cloud.emplace_back(0.6 * u - 0.8 * v + 1, 0.8 * u + 0.6 * v + 2, w + 3);
  }
  const QORMathOBBBase obb(cloud.data(), static_cast<int>(cloud.size()));
  std::printf("oriented box of %zu points (axes, centre, half extents):\n", cloud.size());
  obb.Dump();
  QORMathOBBBase none;
  const HRESULT refused = none.DefineElements(nullptr, 10);
  const bool obbOk = obb.IsDefined() && refused == E_FAIL && !none.IsDefined();
  std::printf("oriented box from a null array: 0x%08x, box %s (%s)\n", static_cast<unsigned>(refused),
              none.IsDefined() ? "defined" : "undefined", obbOk ? "ok" : "WRONG");
  return exact && solveOk && obbOk ? 0 : 1;
}
