// Scenarios of the memory-limit sweep (tests/support/MemorySweep.h): the
// first operation of its kind in the process, under an address-space limit of
// args[0] bytes beyond what the process holds ("none": no limit). Inputs and
// outputs are made before the limit is set, and the limit is lifted before
// the outcome is printed: one line, a hash of what the operation wrote, or
// the failure the operation documents.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../../similarity/search/BodyFaces.h"
#include "../AddressLimit.h"
#include "HostScenario.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORLinearSolve.h"
#include "QORMathematics/QORMathJSONBson.h"
#include "QORMathematics/QORMathJSONText.h"
#include "QORMathematics/QORMathSymmetric.h"
#include "QORMathematics/QORMatrixMult.h"
#include "QORMathematics/QORSoftwareConfiguration.h"
#include "QORMathematics/QORTrdOptions.h"
#include "QORMathematics/QORTrdReport.h"
#include "QORMathematics/QORWaveletCompression.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace {

// The soft limit for the scope of the object; the hard one stays, so the
// limit can be lifted again. The heap's free top goes back to the system
// first, so that allocations need new address space.
class ScopedLimit {
 public:
  explicit ScopedLimit(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "none") return;
    malloc_trim(0);
    getrlimit(RLIMIT_AS, &saved_);
    rlimit lim = saved_;
    lim.rlim_cur = qortest::AddressSpaceBytes() + std::strtoull(args[0].c_str(), nullptr, 10);
    set_ = setrlimit(RLIMIT_AS, &lim) == 0;
  }
  ~ScopedLimit() {
    if (set_) setrlimit(RLIMIT_AS, &saved_);
  }
  ScopedLimit(const ScopedLimit&) = delete;
  ScopedLimit& operator=(const ScopedLimit&) = delete;

 private:
  rlimit saved_{};
  bool set_ = false;
};

uint64_t Hash(const void* p, size_t bytes, uint64_t h = 1469598103934665603ull) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

template <class T>
uint64_t Hash(const std::vector<T>& v, uint64_t h = 1469598103934665603ull) {
  return Hash(v.data(), v.size() * sizeof(T), h);
}

std::vector<double> Uniform(size_t count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = u(rng);
  return v;
}

std::string Arg(const std::vector<std::string>& args, size_t i, const char* fallback) {
  return args.size() > i ? args[i] : fallback;
}

}  // namespace

// args[1] "sse" (QORLinearSolve) or "portable" (QORLinearSolveC). A solve of
// order 260 takes the pool and the blocked road when it can; it has no
// failure result for memory, so every step must give the same bits.
QOR_HOST_SCENARIO(sweep_solve) {
  const int n = 260, ld = n + 1, nrhs = 3;
  std::vector<double> A = Uniform(size_t(ld) * n, 11), B = Uniform(size_t(ld) * nrhs, 12);
  for (int i = 0; i < n; ++i) A[size_t(i) * ld + i] += 8.0;
  int result = 0;
  {
    ScopedLimit limit(args);
    result = Arg(args, 1, "sse") == "portable" ? QORLinearSolveC(A.data(), B.data(), 0.0, n, nrhs, ld)
                                               : QORLinearSolve(A.data(), B.data(), 0.0, n, nrhs, ld);
  }
  std::printf("%d %016llx\n", result, (unsigned long long)Hash(B, Hash(A)));
  return 0;
}

// args[1] the transposition. The engine cannot be made without memory, and
// the product then runs the portable loops: "portable" is its documented
// failure.
QOR_HOST_SCENARIO(sweep_product) {
  int m = 300, n = 260, k = 150, trans = std::atoi(Arg(args, 1, "0").c_str()), acc = 0;
  int lda = trans ? k : m, ldb = k, ldc = m;
  std::vector<double> A = Uniform(size_t(m) * k, 21), B = Uniform(size_t(k) * n, 22), C(size_t(m) * n, 5.0),
                      P(C.size());
  const int64_t overwrite = 0;
  if (trans)
    QORMatrixMultTransC(A.data(), B.data(), P.data(), m, n, k, lda, ldb, ldc, &overwrite);
  else
    QORMatrixMultC(A.data(), B.data(), P.data(), m, n, k, lda, ldb, ldc, &overwrite);
  {
    ScopedLimit limit(args);
    QORMatrixMult(A.data(), B.data(), C.data(), &m, &n, &k, &lda, &ldb, &ldc, &trans, &acc);
  }
  if (std::memcmp(C.data(), P.data(), C.size() * sizeof(double)) == 0)
    std::printf("portable\n");
  else
    std::printf("bits %016llx\n", (unsigned long long)Hash(C));
  return 0;
}

// The mirror of a triangle of order 300 (exact moves): always the same bits.
QOR_HOST_SCENARIO(sweep_mirror) {
  const int n = 300, ld = n + 2;
  std::vector<double> A = Uniform(size_t(ld) * n, 31);
  {
    ScopedLimit limit(args);
    QORTransposeTriangle(A.data(), n, ld);
  }
  std::printf("%016llx\n", (unsigned long long)Hash(A));
  return 0;
}

// A packed Cholesky factorisation of order 200; its blocked road falls back
// to the row road (the same bits) without its buffers.
QOR_HOST_SCENARIO(sweep_cholesky) {
  int first = 1, n = 200, info = -1;
  double eps = 1e-300, bad = 0.0;
  const std::vector<double> M = Uniform(size_t(n) * n, 41);
  std::vector<double> A(size_t(n) * (n + 1) / 2);
  // Row-packed lower triangle of M M^T + n I.
  for (int i = 0, at = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j, ++at) {
      double s = i == j ? double(n) : 0.0;
      for (int l = 0; l < n; ++l) s += M[size_t(i) * n + l] * M[size_t(j) * n + l];
      A[size_t(at)] = s;
    }
  {
    ScopedLimit limit(args);
    Cholesky(nullptr, &first, &n, &eps, A.data(), &info, &bad);
  }
  std::printf("%d %016llx\n", info, (unsigned long long)Hash(A));
  return 0;
}

// The padded copy of a system of order 300 into a buffer it must grow: a
// null result is its documented failure.
QOR_HOST_SCENARIO(sweep_align) {
  const int n = 300, ld = n + 1, nrhs = 2;
  const std::vector<double> A = Uniform(size_t(ld) * n, 51), B = Uniform(size_t(ld) * nrhs, 52);
  void* buffer = nullptr;
  double* alignedB = nullptr;
  int capacity = 0;
  double* aligned = nullptr;
  {
    ScopedLimit limit(args);
    aligned = QORAlignSqVector(A.data(), B.data(), &buffer, &alignedB, &capacity, n, nrhs, ld);
  }
  if (aligned == nullptr) {
    std::printf("null %d\n", capacity);
  } else {
    const size_t padded = size_t((n + 3) & ~3);
    std::printf("%016llx\n", (unsigned long long)Hash(aligned, padded * (n + nrhs) * sizeof(double)));
  }
  std::free(buffer);
  return 0;
}

// args[1] "encode", "decode" (256 x 256) or "transform" (1024 x 1024, whose
// scratch needs address space of its own). The coders' failure is -1; a
// transform that fails answers 0 and leaves the image untouched.
QOR_HOST_SCENARIO(sweep_wavelet) {
  using W = QORWaveletCompression;
  const std::string what = Arg(args, 1, "encode");
  const int w = what == "transform" ? 1024 : 256, h = w, method = 7;
  std::vector<int> image(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image[size_t(y) * w + x] = int(2000.0 * std::sin(x * 0.05) * std::cos(y * 0.07));
  W::Transform_32(image.data(), w, h, 2, 0, -1);
  std::vector<unsigned char> stream(size_t(12) * w * h + 1024);
  if (what == "transform") {
    std::vector<float> f(image.begin(), image.end());
    const std::vector<float> before = f;
    int result = 0;
    {
      ScopedLimit limit(args);
      result = W::Transform_32f(f.data(), w, h, 0, 0, -1);
    }
    if (result == 0)
      std::printf("0 %s\n", f == before ? "untouched" : "changed");
    else
      std::printf("%d %016llx\n", result, (unsigned long long)Hash(f));
    return 0;
  }
  if (what == "decode") {
    const int length = W::Encode_32(image.data(), w, h, stream.data(), method, 0, -1);
    std::vector<int> out(image.size(), 0);
    int count = 0;
    {
      ScopedLimit limit(args);
      count = W::Decode_32(stream.data(), length, w, h, out.data(), method, 0, -1);
    }
    if (count < 0)
      std::printf("-1\n");
    else
      std::printf("%d %016llx\n", count, (unsigned long long)Hash(out));
    return 0;
  }
  int length = 0;
  {
    ScopedLimit limit(args);
    length = W::Encode_32(image.data(), w, h, stream.data(), method, 0, -1);
  }
  if (length < 0)
    std::printf("-1\n");
  else
    std::printf("%d %016llx\n", length, (unsigned long long)Hash(stream.data(), size_t(length)));
  return 0;
}

// The isometry search of a body against a moved copy: its report's bytes, or
// "oom" when it raises the library's out-of-memory error.
QOR_HOST_SCENARIO(sweep_similarity) {
  qortest::Body body, moved;
  qortest::MakeBody(body);
  qortest::Move(body, qortest::DirectMotion(), moved);
  auto a = qortest::Signature(body, 10.0, false), b = qortest::Signature(moved, 10.0, true);
  QORSoftwareConfiguration config;
  QORTrdReport report;
  HRESULT rc = S_OK;
  const char* raised = nullptr;
  {
    ScopedLimit limit(args);
    try {
      rc = a->IsSimilar(config, *b, 1.0, QORTrdOptionsDefault, report);
    } catch (QORError::ThrowSmartPtr& e) {
      raised = QORZULIsANoMoreMemoryError(e.Get()) ? "oom" : "other error";
    }
  }
  if (raised != nullptr) {
    std::printf("%s\n", raised);
    return 0;
  }
  unsigned char* bytes = nullptr;
  int length = 0;
  report.Stream(bytes, length);
  std::printf("%d %016llx\n", int(rc), (unsigned long long)Hash(bytes, size_t(length)));
  ::operator delete(bytes);
  return 0;
}

// args[1] the reader ("bson-file", "bson-stream" or "json-file") of a
// document of 20000 members, written to a scratch folder first. Prints
// "whole" when it reads back as written; "oom" (the library's out-of-memory
// error) is its documented failure.
QOR_HOST_SCENARIO(sweep_json_read) {
  const std::string reader = Arg(args, 1, "bson-file");
  const char* base = std::getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/qor-sweep-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return 3;
  std::string path = dir + (reader == "json-file" ? "/doc.json" : "/doc.bson");
  KOBSysJSONObject doc;
  for (int i = 0; i < 20000; ++i) {
    KOBSysJSONObject point;
    point.Push(KOBSysJSONPair("X", i * 0.5));
    KOBSysJSONValue name;
    name.Set(("point number " + std::to_string(i)).c_str(), false);
    point.Push(KOBSysJSONPair("Name", std::move(name)));
    doc.Push(KOBSysJSONPair(("P" + std::to_string(i)).c_str(), KOBSysJSONValue(std::move(point))));
  }
  const KOBSysJSONValue expected(std::move(doc));
  const bool written = reader == "json-file" ? QORMathJSON::writeToFile(expected, path.c_str())
                                              : QORMathJSON::toBsonFile(expected, path);
  const char* outcome = "not written";
  if (written) {
    std::ifstream stream;
    if (reader == "bson-stream") stream.open(path, std::ios::binary);
    ScopedLimit limit(args);
    try {
      const KOBSysJSONValue got = reader == "json-file"     ? QORMathJSON::readFromFile(path.c_str())
                                  : reader == "bson-stream" ? QORMathJSON::fromBson(stream)
                                                            : QORMathJSON::fromBsonFile(path);
      outcome = got == expected ? "whole" : "short";
    } catch (QORError::ThrowSmartPtr& e) {
      outcome = QORZULIsANoMoreMemoryError(e.Get()) ? "oom" : "other error";
    }
  }
  std::remove(path.c_str());
  rmdir(dir.c_str());
  std::printf("%s\n", outcome);
  return 0;
}
