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
