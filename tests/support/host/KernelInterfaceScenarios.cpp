#include <cstdint>
#include <cstdio>

#include "HostScenario.h"
#include "QORMathematics/QORZULVirtualItf.h"

// Prints whether the table's word for an object's first interface is that
// interface with bit 63 flipped, and whether a second query finds it.
QOR_HOST_SCENARIO(kernel_itf_table_words) {
  (void)args;
  QORZULVirtual object;
  QORZULVirtualItf* itf = QORZULItfProtectedServices::QueryInterface(&object, IID_QORIZULVirtual, QORZULItfDestr_KeepObject);
  if (!itf) return 2;
  const auto word = reinterpret_cast<uintptr_t>(QORZULItfInternalData::GetTableWord(QORZULItfInternalData::GetTableSize()));
  const bool hidden = word == (reinterpret_cast<uintptr_t>(itf) ^ (uintptr_t{1} << 63));
  QORZULVirtualItf* again = QORZULItfProtectedServices::QueryInterface(&object, IID_QORIZULVirtual, QORZULItfDestr_KeepObject);
  std::printf("hidden %d found %d\n", hidden ? 1 : 0, again == itf ? 1 : 0);
  again->Release();
  itf->Release();
  return QORZULItfInternalData::GetTableSize() == 0 ? 0 : 3;
}

#include "QORMathematics/QORechSetOfChar.h"
#include "kernel/objects/QORDUFHistoryFile.h"
#include "platform/hostsys/QORSysFile.h"

// A stale file at the path; the first write of the process recreates it and
// the second appends.
QOR_HOST_SCENARIO(kernel_history_file) {
  if (args.empty()) return 2;
  int f = 0;
  if (QORFOpen(args[0].c_str(), "wb", &f) != S_OK) return 3;
  QORFWrite(f, "stale\n", 6);
  QORFClose(f);
  QORechSetOfChar one, two;
  one.Fill("first\n");
  two.Fill("second\n");
  if (!qor::kernel::AppendHistoryFile(args[0].c_str(), one)) return 4;
  if (!qor::kernel::AppendHistoryFile(args[0].c_str(), two)) return 5;
  return 0;
}

#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORMathJQT.h"

// With the test support loaded (it journals), the stream service counts as
// active for callers that ask also under test.
QOR_HOST_SCENARIO(kernel_stream_under_test) {
  (void)args;
  const int before = QORDUF_STREAM::IsActive(1) != nullptr;
  const int available = QORMathJQT::IsAvailable();
  std::printf("before %d available %d under-test %d plain %d\n", before, available,
              QORDUF_STREAM::IsActive(1) != nullptr, QORDUF_STREAM::IsActive(0) != nullptr);
  return 0;
}
