// Positions out of range in the kernel's lists and raw collections: each
// scenario stops the process.
#include <cstdio>
#include <string>

#include "HostScenario.h"
#include "QORMathematics/QORRawCollQORULONGPTR.h"
#include "QORMathematics/QORZULPointerPList.h"

// The first argument picks one bad access, since a stopped process cannot try a second. The list
// holds two elements at positions 1 and 2, so 0 and 3 fall just outside; the other lists stay
// empty, where even position 1 is out of range.
QOR_HOST_SCENARIO(plist_bad_position) {
  const std::string op = args.empty() ? "" : args[0];
  int a = 1, b = 2;
  QORListPtrZULVoidP l;
  l.Append(&a);
  l.Append(&b);
  QORListPtrQORTrd trd;
  QORListPtrQORPEVreport_Measures measures;
  QORListPtrQORZULCockpit cockpits;
  // Flushed first, because output still buffered could be lost when the access stops the process.
  std::fflush(stdout);
  if (op == "index") (void)l[3];
  if (op == "index_const") (void)static_cast<const QORListPtrZULVoidP&>(l)[0];
  if (op == "insert0") l.InsertAt(0, &a);
  if (op == "insert_past") l.InsertAt(4, &a);
  if (op == "remove") l.RemovePosition(3);
  if (op == "swap") l.Swap(1, 3);
  if (op == "trd_index") (void)trd[1];
  if (op == "trd_insert") trd.InsertAt(2, nullptr);
  if (op == "measures_index") (void)measures[1];
  if (op == "cockpit_index") (void)cockpits[0];
  // Reached when the access did not stop the process, or when the operation is unknown.
  return 0;
}

QOR_HOST_SCENARIO(rawcoll_bad_position) {
  const std::string op = args.empty() ? "" : args[0];
  QORRawCollQORULONGPTR c;
  QORRawCollQORULONG32 s;
  std::fflush(stdout);
  if (op == "insert") c.InsertAt(2, 1);
  if (op == "index") (void)c[1];
  if (op == "swap32") {
    s.Append(1);
    // Position 1 exists after the append, so only the 2 is out of range.
    s.Swap(1, 2);
  }
  if (op == "locate") (void)c.Locate(1, 0);
  if (op == "size") s.Size(-1);
  return 0;
}
