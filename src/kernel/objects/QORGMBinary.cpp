/*
 * Holds a block of bytes that copies share through one counted Holder, whose deallocator runs when
 * the last of them lets go. Equality compares the bytes, and Duplicate makes a separate block.
 */
#include "QORMathematics/QORGMBinary.h"

#include <cstring>
#include <utility>

#include "kernel/memory/QORZULPooledNew.h"

QORZUL_DEFINE_POOLED_NEW_N(QORGMBinary, "TEMP", 3)

void zul::DeallocateData(void* data) { delete[] static_cast<uint8_t*>(data); }
void zul::NoDeallocate(void*) {}

QORGMBinary::Holder::~Holder() {
  // Without a deallocator the bytes stay the caller's to free.
  if (deallocator) deallocator(data);
}

QORGMBinary::QORGMBinary(void* data, uint64_t size, zul::Deallocator deallocator)
    : _Size(size), _Holder(std::make_shared<Holder>(deallocator, data, size)) {}

QORGMBinary::QORGMBinary(QORGMBinary&& o) noexcept : QORZULVirtual(o), _Size(o._Size), _Holder(std::move(o._Holder)) {
  // Moving the holder empties it but leaves the number behind, so the size is cleared by hand to
  // match.
  o._Size = 0;
}

QORGMBinary& QORGMBinary::operator=(const QORGMBinary& o) {
  _Holder = o._Holder;
  _Size = o._Size;
  return *this;
}

QORGMBinary& QORGMBinary::operator=(QORGMBinary&& o) noexcept {
  // On a self-move the reset below would throw away the object's own bytes.
  if (this != &o) {
    _Holder = std::move(o._Holder);
    _Size = o._Size;
    o._Holder.reset();
    o._Size = 0;
  }
  return *this;
}

QORGMBinary::~QORGMBinary() { _Size = 0; }

const void* QORGMBinary::Data() const { return _Holder ? _Holder->data : nullptr; }

bool QORGMBinary::Empty() const { return !_Holder || !_Holder->data; }

bool QORGMBinary::operator==(const QORGMBinary& o) const {
  // Also covers two objects without a holder.
  if (_Holder == o._Holder) return true;
  if (_Size != o._Size) return false;
  if (_Size == 0) return true;
  // A buffer made without bytes compares by its missing bytes, never reads them.
  const void* a = Data();
  const void* b = o.Data();
  if (!a || !b) return a == b;
  return std::memcmp(a, b, _Size) == 0;
}

bool QORGMBinary::IsEqual(const void* bytes, uint64_t length) const {
  if (length != _Size) return false;
  if (length == 0) return true;
  const void* a = Data();
  if (!a || !bytes) return a == bytes;
  return std::memcmp(a, bytes, length) == 0;
}

// The caller owns the result and frees it with delete[]; an empty buffer gives null and size 0.
uint8_t* QORGMBinary::Duplicate(uint64_t& size) const {
  size = 0;
  if (Empty() || _Size == 0) return nullptr;
  uint8_t* copy = new uint8_t[_Size];
  std::memcpy(copy, _Holder->data, _Size);
  size = _Size;
  return copy;
}

// The copy comes from new[], so the deallocator has to suit that, as zul::DeallocateData does.
QORGMBinary QORGMBinary::Duplicate(zul::Deallocator deallocator) const {
  uint64_t size = 0;
  uint8_t* copy = Duplicate(size);
  if (!copy) return QORGMBinary();
  return QORGMBinary(copy, size, deallocator);
}
