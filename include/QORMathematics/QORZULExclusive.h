// Exclusive ownership: a QORZULExclusive belongs to at most one QORZULOwner
// and sits in that owner's ring of contents. An owner that dies detaches its
// contents; it never deletes them.
#ifndef QORMathematics_QORZULExclusive_h
#define QORMathematics_QORZULExclusive_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULUnknown.h"

class QORZULOwner;

class QOR_API QORZULExclusive : public QORZULUnknown {
 public:
  // Free: no owner, no neighbours. A copy never takes its source's owner.
  QORZULExclusive() noexcept : _Owner(nullptr), _Next(nullptr), _Previous(nullptr) {}
  QORZULExclusive(const QORZULExclusive&) noexcept : QORZULExclusive() {}
  ~QORZULExclusive() override;

  // A key for the kind of object (SearchByMeta); derived classes may return
  // the address of a static of their own.
  virtual void* GetMeta() const;

  // Moves the object to the new owner; a null owner only detaches it.
  void SetOwner(QORZULOwner* owner);
  QORZULOwner* GetOwner() const { return _Owner; }
  QORZULExclusive* GetNext() const { return _Next; }
  QORZULExclusive* GetPrevious() const { return _Previous; }

 protected:
  // Copies nothing: ownership and ring links stay with the object.
  QORZULExclusive& operator=(const QORZULExclusive&) noexcept { return *this; }

 private:
  friend class QORZULOwner;
  QORZULOwner* _Owner;
  QORZULExclusive* _Next;
  QORZULExclusive* _Previous;
};

class QOR_API QORZULOwner : public QORZULExclusive {
 public:
  QORZULOwner() noexcept : _FirstContent(nullptr), _ContentCount(0) {}
  QORZULOwner(const QORZULOwner&) noexcept : QORZULOwner() {}
  // Detaches every content, then leaves its own owner.
  ~QORZULOwner() override;

  QORZULExclusive* GetFirstContent() const { return _FirstContent; }
  uint32_t GetContentCount() const { return _ContentCount; }

 protected:
  QORZULOwner& operator=(const QORZULOwner&) noexcept { return *this; }
  bool HasContents() const { return _FirstContent != nullptr; }
  // The first content whose GetMeta() is the key, or null.
  QORZULExclusive* SearchByMeta(void* key) const;

 private:
  friend class QORZULExclusive;
  void ClearAllContents();
  // With stop set, a broken invariant stops the process instead of raising.
  void DetachAll(bool stop);

  QORZULExclusive* _FirstContent;
  uint32_t _ContentCount;
};

#endif
