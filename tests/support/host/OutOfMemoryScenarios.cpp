// Scenarios of memory exhaustion: bookings under an address-space limit until
// they fail. Fixed once per process (the limit), so in a child process.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <new>
#include <vector>

#include "../AddressLimit.h"
#include "HostScenario.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORZULNewMetaBloc.h"
#include "QORMathematics/QORZULemory.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

// args: provider letter ('m', 'a', 'h', 'n', 's', 'x'), or 'c' for cells of
// a class of the "TEMP" pool; args[1] "busy": every slot of the out-of-memory
// error is taken first, so the null-pointer substitute is needed. Three rounds: book until the booking fails, each
// failure must be the out-of-memory error; everything is given back between
// rounds.
QOR_HOST_SCENARIO(memory_exhaustion) {
  const char provider = args.empty() || args[0].empty() ? 'x' : args[0][0];
  QORZULNewMetaBloc* cells[3] = {qorzulinit(24, 8, 5, "Exhaust24", qorzulPoolTEMP),
                                 qorzulinit(56, 8, 5, "Exhaust56", qorzulPoolTEMP),
                                 qorzulinit(200, 8, 5, "Exhaust200", qorzulPoolTEMP)};
  const size_t sizes[3] = {24, 56, 200};
  struct Held {
    void* p;
    int kind;
  };
  std::vector<Held> held;
  held.reserve(size_t(8) << 20);
  std::vector<QORError*> busy;
  if (args.size() > 1 && args[1] == "busy")
    while (QORError* e = QORZULNoMoreMemoryError(1)) busy.push_back(e);
  // The limit leaves room for what the process already has, plus 96 MiB.
  rlimit lim{};
  lim.rlim_cur = lim.rlim_max = qortest::AddressSpaceBytes() + (size_t(96) << 20);
  if (setrlimit(RLIMIT_AS, &lim) != 0) return 4;
  int caught = 0;
  for (int round = 0; round < 3; ++round) {
    bool failed = false;
    try {
      for (size_t i = 0;; ++i) {
        const int kind = int(i % 3);
        void* p = provider == 'c' ? qorzulnew(cells[kind], sizes[kind]) : QORZULemBook(sizes[kind] + (i % 7) * 8, provider);
        if (!p) {
          std::printf("null\n");
          return 5;
        }
        if (held.size() == held.capacity()) break;  // no failure within the room given
        held.push_back({p, kind});
      }
    } catch (QORError::ThrowSmartPtr& e) {
      failed = true;
      if (QORZULIsANoMoreMemoryError(e.Get())) ++caught;
    } catch (const std::bad_alloc&) {
      std::printf("bad_alloc\n");
      return 2;
    }
    if (!failed) {
      std::printf("no failure\n");
      return 3;
    }
    for (const Held& h : held) {
      if (provider == 'c')
        qorzuldel(cells[h.kind], h.p);
      else
        QORZULemClear(h.p, provider);
    }
    held.clear();
  }
  for (QORError* e : busy) e->Release();
  std::printf("caught %d\n", caught);
  return caught == 3 ? 0 : 1;
}
