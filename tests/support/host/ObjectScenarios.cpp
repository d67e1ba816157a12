// Scenarios of the kernel's object services that keep process-wide state.
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORZULDynamic.h"

QOR_HOST_SCENARIO(library_register) {
  int count = 0, first = 0, repeated = 0;
  QORZULSummaryOfLibraryLoaded(&count, &first, &repeated);
  std::printf("%d %d %d %d\n", count, first, repeated, QORZULIsLibraryLoaded(1));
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
