// Ordered map from unsigned 64-bit keys to unsigned 64-bit values.
#ifndef QORMathematics_QORZULMapQORULONGPTR_h
#define QORMathematics_QORZULMapQORULONGPTR_h

#include <cstdint>
#include <map>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULPooledNew.h"
#include "QORMathematics/QORZULVirtual.h"

class QOR_API QORZULMapQORULONGPTR : public QORZULVirtual {
  QORZUL_DECLARE_POOLED_NEW()

 public:
  explicit QORZULMapQORULONGPTR(uint32_t sizeHint = 0);
  QORZULMapQORULONGPTR(const QORZULMapQORULONGPTR& o);
  QORZULMapQORULONGPTR& operator=(const QORZULMapQORULONGPTR& o);
  ~QORZULMapQORULONGPTR() override;

  // 1 when the pair was added, 0 when the key was there (its value replaced).
  int Map(uint64_t key, uint64_t value);
  // 1 and the value when the key is present, else 0.
  unsigned char Locate(uint64_t key, uint64_t& value) const;
  uint64_t Search(uint64_t key, uint64_t absent) const;
  int Size() const { return static_cast<int>(_Map.size()); }

  // Counted elsewhere: these do nothing.
  virtual void AddRef() {}
  virtual void Release() {}

 protected:
  uint64_t GetDynamicMemoryBytes() const override;
  uint64_t GetStaticMemoryBytes() const override;

 private:
  std::map<uint64_t, uint64_t>& GetMap() { return _Map; }
  const std::map<uint64_t, uint64_t>& GetMap() const { return _Map; }
  std::map<uint64_t, uint64_t> _Map;
};

#endif
