// History keys take the caller's addresses, kinds and values: any sequence of
// lookups, copies, ends of working objects and ends of the life cycle keeps
// every record's count whole and hands every host object back.
#include <cstdint>
#include <cstdlib>

#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORDUFHistory.h"
#include "QORMathematics/QORError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QORBaseUnknown* hosts[3] = {new QORBaseUnknown, new QORBaseUnknown, new QORBaseUnknown};
  int plain[3] = {};
  {
    QORDUFHistory::Key keys[4];
    for (size_t at = 0; at + 3 <= size; at += 3) {
      const uint8_t op = data[at], a = data[at + 1], v = data[at + 2];
      QORDUFHistory::Key& key = keys[op & 3];
      try {
        switch ((op >> 2) & 7) {
          case 0: QORDUFHistory::Key::FindOrCreate(hosts[a % 3], key); break;
          case 1: {
            static const uint64_t kinds[] = {16, 32, 64, 48};
            const uint64_t kind = kinds[(a >> 4) & 3];
            void* address = kind == 64 ? static_cast<void*>(hosts[a % 3])
                                       : (a & 8 ? nullptr : static_cast<void*>(&plain[a % 3]));
            QORDUFHistory::Key::FindOrCreate(address, kind, uint64_t{v} * 0x10001u, key);
            break;
          }
          case 2: key = keys[a & 3]; break;
          case 3: key.EndOfWorkingObject(); break;
          case 4: QORDUFHistory::Management::EndOfLifeCycle(); break;
          case 5: key = QORDUFHistory::Key(); break;
          default: {
            QORDUFHistory::Key copy(key);
            if (copy.IsNull() != key.IsNull()) std::abort();
          }
        }
      } catch (QORError::ThrowSmartPtr&) {
      }
    }
    QORDUFHistory::Management::EndOfLifeCycle();
  }
  for (QORBaseUnknown* h : hosts) {
    if (h->GetRefCount() != 1) std::abort();
    h->Release();
  }
  return 0;
}
