// A program with a large static TLS segment, as one linked with OpenBLAS has:
// the math pool must still start all its threads (OMP_NUM_THREADS).
#include <cstdio>

#include "QORMathematics/QORMathPoolThread.h"

namespace {

thread_local char g_block[96 * 1024];

}  // namespace

int main() {
  g_block[sizeof g_block - 1] = 1;
  QORMathPoolThread* pool = QORMathPoolThread::Get();
  std::printf("threads %d tls %d\n", pool->GetMaxThreads(), int(g_block[sizeof g_block - 1]));
  return 0;
}
