/*
 * Keeps 64-bit values under 64-bit keys by passing each operation on to a standard map, with one
 * call that adds or overwrites and two that look up without inserting.
 */
#include "QORMathematics/QORZULMapQORULONGPTR.h"

#include "kernel/memory/QORZULPooledNew.h"

QORZUL_DEFINE_POOLED_NEW_N(QORZULMapQORULONGPTR, "TEMP", 5)

QORZULMapQORULONGPTR::QORZULMapQORULONGPTR(uint32_t) {}
QORZULMapQORULONGPTR::QORZULMapQORULONGPTR(const QORZULMapQORULONGPTR& o) : QORZULVirtual(o), _Map(o._Map) {}

QORZULMapQORULONGPTR& QORZULMapQORULONGPTR::operator=(const QORZULMapQORULONGPTR& o) {
  if (this != &o) GetMap() = o.GetMap();
  return *this;
}

QORZULMapQORULONGPTR::~QORZULMapQORULONGPTR() = default;

int QORZULMapQORULONGPTR::Map(uint64_t key, uint64_t value) {
  auto [it, added] = GetMap().try_emplace(key, value);
  // try_emplace leaves an existing value alone, so it is overwritten here; the result 0 then means
  // replaced, not failed.
  if (!added) it->second = value;
  return added ? 1 : 0;
}

// On a miss value is not touched.
unsigned char QORZULMapQORULONGPTR::Locate(uint64_t key, uint64_t& value) const {
  auto it = GetMap().find(key);
  if (it == GetMap().end()) return 0;
  value = it->second;
  return 1;
}

// Pick an absent value that is never stored, or a miss looks like a hit.
uint64_t QORZULMapQORULONGPTR::Search(uint64_t key, uint64_t absent) const {
  auto it = GetMap().find(key);
  return it == GetMap().end() ? absent : it->second;
}

uint64_t QORZULMapQORULONGPTR::GetDynamicMemoryBytes() const { return 0; }
uint64_t QORZULMapQORULONGPTR::GetStaticMemoryBytes() const { return QORZULVirtual::GetStaticMemoryBytes(); }
