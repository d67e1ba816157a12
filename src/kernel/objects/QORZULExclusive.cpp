// Owner rings: a circular doubly linked ring of contents, first content
// first; the first's previous is the last.
#include "QORMathematics/QORZULExclusive.h"

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORZULError.h"

namespace {

constexpr const char* kOwnerSource = R"(Mathematics\QORZULKernel.m\src\QORZULOwner)";

// A broken ring: raised as the null-pointer error, or, inside a destructor
// (which must not throw), a stop of the process.
void Broken(bool stop, const char* expression, int line) {
  if (stop) QORFatalErrorSimple(expression, kOwnerSource, line);
  QORZULnull();
}

}  // namespace

QORZULExclusive::~QORZULExclusive() {
  if (_Owner) {
    // A broken ring cannot be raised from here: stop instead.
    QORZULOwner* owner = _Owner;
    if (!owner->_FirstContent) QORFatalErrorSimple("_pOwner->_FirstContent != NULL", kOwnerSource, 30);
    SetOwner(nullptr);
  }
  _Owner = nullptr;
  _Next = _Previous = nullptr;
}

void* QORZULExclusive::GetMeta() const {
  static QORZULExclusive key;
  return &key;
}

void QORZULExclusive::SetOwner(QORZULOwner* owner) {
  if (owner == _Owner) return;
  if (QORZULOwner* old = _Owner) {
    if (!old->_FirstContent) QORZULnull();
    if (old->_FirstContent == this && _Next == this) {
      old->_FirstContent = nullptr;
    } else {
      if (!_Next || !_Previous) QORZULnull();
      if (old->_FirstContent == this) old->_FirstContent = _Next;
      _Previous->_Next = _Next;
      _Next->_Previous = _Previous;
    }
    old->_ContentCount--;
    _Owner = nullptr;
    // Cleared so that a detached object can be attached again.
    _Next = _Previous = nullptr;
  }
  if (!owner) return;
  if (_Next || _Previous) QORZULnull();
  if (!owner->_FirstContent) {
    owner->_FirstContent = this;
    _Next = _Previous = this;
  } else {
    QORZULExclusive* first = owner->_FirstContent;
    QORZULExclusive* last = first->_Previous;
    if (!last) QORZULnull();
    last->_Next = this;
    _Previous = last;
    _Next = first;
    first->_Previous = this;
  }
  _Owner = owner;
  owner->_ContentCount++;
}

QORZULExclusive* QORZULOwner::SearchByMeta(void* key) const {
  if (!key || !_FirstContent) return nullptr;
  QORZULExclusive* c = _FirstContent;
  for (uint32_t i = 0; c && i < _ContentCount; ++i, c = c->_Next)
    if (c->GetMeta() == key) return c;
  return nullptr;
}

void QORZULOwner::DetachAll(bool stop) {
  if (!_FirstContent) return;
  if (_ContentCount == 0) Broken(stop, "_ContentCount != 0", 60);
  while (QORZULExclusive* c = _FirstContent) {
    if (c->_Owner != this) Broken(stop, "_FirstContent->_Owner == this", 63);
    c->SetOwner(nullptr);
  }
  if (_ContentCount != 0) Broken(stop, "_ContentCount == 0", 66);
}

void QORZULOwner::ClearAllContents() { DetachAll(false); }

QORZULOwner::~QORZULOwner() {
  DetachAll(true);
  if (_ContentCount != 0) QORFatalErrorSimple("_ContentCount == 0", kOwnerSource, 80);
  _FirstContent = nullptr;
  _ContentCount = 0;
}
