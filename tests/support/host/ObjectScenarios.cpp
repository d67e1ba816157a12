// Scenarios of the kernel's object services that keep process-wide state.
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORZULDynamic.h"

QOR_HOST_SCENARIO(library_register) {
  int count = 0, first = 0, repeated = 0;
  QORZULSummaryOfLibraryLoaded(&count, &first, &repeated);
  // The state before any declaration here: later counts are read against it, and it shows whether
  // 1 was already loaded.
  std::printf("%d %d %d %d\n", count, first, repeated, QORZULIsLibraryLoaded(1));
  // Declared twice, so the next summary can tell a repeated declaration from a new one such as 70.
  QORZULDeclareLibraryLoading(3);
  QORZULDeclareLibraryLoading(3);
  QORZULDeclareLibraryLoading(70);
  QORZULSummaryOfLibraryLoaded(&count, &first, &repeated);
  std::printf("%d %d %d %d %d %d %d\n", count, first, repeated, QORZULIsLibraryLoaded(3), QORZULIsLibraryLoaded(4),
              QORZULIsLibraryLoaded(70), QORZULIsLibraryLoaded(-5));
  QORZULDeclareLibraryLoading(1);
  QORZULSummaryOfLibraryLoaded(&count, &first, &repeated);
  std::printf("%d %d %d\n", count, first, repeated);
  return 0;
}

#include "QORMathematics/QORZULUseCounted.h"
#include "QORMathematics/QORZULVirtual.h"

namespace {
QORZULVirtualItf* NoRoot(QORZULVirtual&, QORZULItfDestrBehavior) { return nullptr; }
}  // namespace

QOR_HOST_SCENARIO(itf_meta_missing_linked) {
  static const IID iid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  QORZULVirtualMetaClass cls(nullptr);
  QORZULItfMetaClass meta(iid, nullptr, cls, &NoRoot, nullptr);
  std::printf("made\n");
  // The next call stops the process, and text still in the stdio buffer could be lost with it.
  std::fflush(stdout);
  // Never read: the stop comes first.
  alignas(16) static unsigned char last[64];
  meta.MakeLinkedItf(*reinterpret_cast<QORZULVirtualItf*>(last));
  return 0;
}

// Releases a new object with no AddRef before it, so the release has no reference to match; exit
// code 0 means Release returned.
QOR_HOST_SCENARIO(use_count_below_zero) {
  QORZULUseCounted* u = new QORZULUseCounted;
  u->Release();
  return 0;
}
