// The similarity search with the heap nearly used up: an address-space limit
// is fixed once per process, so each step is a child process.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "../../similarity/search/BodyFaces.h"
#include "../AddressLimit.h"
#include "HostScenario.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORSoftwareConfiguration.h"
#include "QORMathematics/QORTrdOptions.h"
#include "QORMathematics/QORTrdReport.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

namespace {

std::vector<unsigned char> Bytes(const QORTrdReport& report) {
  unsigned char* buffer = nullptr;
  int length = 0;
  report.Stream(buffer, length);
  std::vector<unsigned char> out(buffer, buffer + length);
  ::operator delete(buffer);
  return out;
}

}  // namespace

// args[0]: bytes of heap left to the search. The search runs once freely,
// then again under an address-space limit with the heap used up but for that
// room. Prints "same" (the free run's report), "oom" (the library's
// out-of-memory error), or what else came out.
QOR_HOST_SCENARIO(similarity_under_limit) {
  const size_t room = std::strtoul(args.at(0).c_str(), nullptr, 10);
  qortest::Body body, moved;
  qortest::MakeBody(body);
  qortest::Move(body, qortest::DirectMotion(), moved);
  auto a = qortest::Signature(body, 10.0, false), b = qortest::Signature(moved, 10.0, true);
  QORSoftwareConfiguration config;
  QORTrdReport expected;
  if (a->IsSimilar(config, *b, 1.0, QORTrdOptionsDefault, expected) != S_OK) return 3;
  const std::vector<unsigned char> want = Bytes(expected);
  std::printf("searching\n");
  std::fflush(stdout);

  // The heap is used up size by size, so that no free block of any size is
  // left but the room, freed last (large enough to serve any size).
  std::vector<void*> ballast;
  ballast.reserve(size_t(1) << 20);
  rlimit old{};
  if (getrlimit(RLIMIT_AS, &old) != 0) return 4;
  rlimit lim = old;
  lim.rlim_cur = qortest::AddressSpaceBytes() + (size_t(8) << 20);
  if (setrlimit(RLIMIT_AS, &lim) != 0) return 4;
  void* roomBlock = room ? std::malloc(room) : nullptr;
  if (room && !roomBlock) return 5;
  for (size_t size = 4096; size >= 8; size -= 8)
    while (ballast.size() < ballast.capacity())
      if (void* p = std::malloc(size))
        ballast.push_back(p);
      else
        break;
  if (ballast.size() == ballast.capacity()) return 5;  // the limit never bit
  std::free(roomBlock);

  const char* outcome = "same";
  HRESULT rc = S_OK;
  QORTrdReport report;
  try {
    rc = a->IsSimilar(config, *b, 1.0, QORTrdOptionsDefault, report);
  } catch (QORError::ThrowSmartPtr& e) {
    outcome = QORZULIsANoMoreMemoryError(e.Get()) ? "oom" : "other error";
  } catch (const std::bad_alloc&) {
    outcome = "bad_alloc";
  } catch (...) {
    outcome = "other exception";
  }
  for (void* p : ballast) std::free(p);
  ballast.clear();
  setrlimit(RLIMIT_AS, &old);
  if (std::strcmp(outcome, "same") == 0 && (rc != S_OK || Bytes(report) != want)) outcome = "different";
  std::printf("%s\n", outcome);
  return 0;
}
