// What the math thread pool takes from the platform layer.
#include "linalg/pool/QORPoolSystem.h"

#include "platform/os/QOROsAffinity.h"
#include "platform/os/QOROsThreads.h"

namespace qor::linalg::pool {

std::vector<int> PoolProcessors(bool hyperThreading) {
  std::vector<int> cpus = qor::os::ProcessAffinity();
  return hyperThreading ? qor::os::FirstProcessorPerCore(cpus) : cpus;
}

}  // namespace qor::linalg::pool
