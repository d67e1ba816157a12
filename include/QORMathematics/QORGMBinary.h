// An immutable byte buffer shared between copies; the bytes are released by
// a caller-chosen deallocator when the last copy goes.
#ifndef QORMathematics_QORGMBinary_h
#define QORMathematics_QORGMBinary_h

#include <cstdint>
#include <memory>

#include "QORMathematics/QORZULPooledNew.h"
#include "QORMathematics/QORZULVirtual.h"

namespace zul {
typedef void (*Deallocator)(void* data);
// Frees a block from the global array operator new (of bytes); null does nothing.
QOR_API void DeallocateData(void* data);
// Does nothing: the caller keeps the bytes.
QOR_API void NoDeallocate(void* data);
}  // namespace zul

class QOR_API QORGMBinary : public QORZULVirtual {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  QORGMBinary() noexcept : _Size(0) {}
  // Takes ownership of the bytes (no copy).
  QORGMBinary(void* data, uint64_t size, zul::Deallocator deallocator);
  QORGMBinary(const QORGMBinary& o) = default;
  QORGMBinary(QORGMBinary&& o) noexcept;
  QORGMBinary& operator=(const QORGMBinary& o);
  QORGMBinary& operator=(QORGMBinary&& o) noexcept;
  ~QORGMBinary() override;

  uint64_t Size() const { return _Size; }
  const void* Data() const;
  // No holder, or no bytes.
  bool Empty() const;
  bool operator==(const QORGMBinary& o) const;
  bool operator!=(const QORGMBinary& o) const { return !(*this == o); }
  bool IsEqual(const void* bytes, uint64_t length) const;
  // A copy of the bytes from the global array operator new, owned by the
  // caller; null and size 0 when there is nothing to copy.
  uint8_t* Duplicate(uint64_t& size) const;
  // A buffer owning such a copy; an empty buffer when there is nothing to copy.
  QORGMBinary Duplicate(zul::Deallocator deallocator) const;

 private:
  struct Holder {
    Holder(zul::Deallocator d, void* p, uint64_t n) : deallocator(d), data(p), size(n) {}
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    zul::Deallocator deallocator;
    void* data;
    uint64_t size;
    ~Holder();
  };
  uint64_t _Size;
  std::shared_ptr<Holder> _Holder;
};

#endif
