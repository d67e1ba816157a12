/*
 * Keeps a registry of dummy objects, each with a key and a count, and reports creation, count
 * changes and deletion to one optional callback. The extern "C" functions find an object by its
 * key in three parallel lists that must change together. Deleted positions are gathered at the
 * front of the lists and reused from there by later creations. Once the registry is destroyed at
 * unload, these functions do nothing and the debug views report an empty registry.
 */
#include "QORMathematics/QORZULDummyObject.h"

#include <iostream>

#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORStaticZUL.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "instrumentation/trace/QORUntilUnload.h"
#include "kernel/memory/QORZULNewInternal.h"
#include "kernel/memory/QORZULPooledNew.h"

QORZUL_DEFINE_POOLED_NEW_N(QORZULDummyObject, "D666", 20)

namespace {

// With the pools gone the cell class went with them: the object's memory
// stays where it is.
bool CellClassGone() { return !qor::memory::PoolsAlive(); }

void PostExitNotice(const void* object) {
  std::cout << " *** (QORZULDummyObjectPostExitDelete breakpoint) Post-exit delete: QORZULDummyObject deleted "
               "without memory free at address #"
            << object << std::endl;
}

// Three parallel lists; the empty positions are always the first `holes`.
struct Registry : QORStaticZUL {
  QORRawCollPV objects;
  QORRawCollPV keys;
  QORRawCollint counts;
  int32_t holes = 0;

  // Positions are 1-based and 0 means not found. The test on objects[i] keeps a null key from
  // matching an emptied position; if a key was created twice, the lower position wins.
  int Find(void* key) const {
    for (int i = 1; i <= keys.Size(); ++i)
      if (objects[i] && keys[i] == key) return i;
    return 0;
  }
  void Empty(int i) {
    objects[i] = nullptr;
    keys[i] = nullptr;
    counts[i] = 0;
  }
};

constinit QORZULDummyObjectCallBack g_callback = nullptr;
constinit void* g_user = nullptr;

// Null once destroyed at unload: later requests find nothing.
Registry* TheRegistry() { return qor::trace::UntilUnload<Registry>(); }

void Notify(int32_t event, QORZULDummyObject* object, void* key, int32_t count) {
  if (g_callback) g_callback(event, object, key, count, g_user);
}

// An unknown key is ignored without an error. A count that falls to zero removes nothing: the
// object stays until DeleteZULDummyObject.
void ChangeCount(void* key, int32_t delta, int32_t event) {
  Registry* r = TheRegistry();
  if (!r) return;
  int i = r->Find(key);
  if (!i) return;
  r->counts[i] += delta;
  Notify(event, static_cast<QORZULDummyObject*>(r->objects[i]), key, r->counts[i]);
}

}  // namespace

QORZULDummyObject::~QORZULDummyObject() {
  _Key = nullptr;
  if (CellClassGone()) PostExitNotice(this);
}

extern "C" void CreateZULDummyObject(void* key) {
  Registry* r = TheRegistry();
  if (!r) return;
  if (r->keys.Size() == 0) r->holes = 0;
  auto* object = new QORZULDummyObject(key);
  int h = r->holes;
  // The last hole, next to the live entries, is filled first, so the remaining holes still form an
  // unbroken front.
  if (h > 0 && !r->objects[h]) {
    r->objects[h] = object;
    r->keys[h] = key;
    r->counts[h] = 1;
    r->holes = h - 1;
  } else {
    r->objects.Append(object);
    r->keys.Append(key);
    r->counts.Append(1);
  }
  Notify(1, object, key, 1);
}

extern "C" void AddRefZULDummyObject(void* key) { ChangeCount(key, 1, 2); }
extern "C" void ReleaseZULDummyObject(void* key) { ChangeCount(key, -1, 3); }

extern "C" void DeleteZULDummyObject(void* key) {
  Registry* r = TheRegistry();
  if (!r) return;
  if (r->keys.Size() == 0) r->holes = 0;
  int i = r->Find(key);
  if (!i) {
    qorzulerror();
  } else {
    auto* object = static_cast<QORZULDummyObject*>(r->objects[i]);
    // The key is cleared by hand because the destructor does not run when the pools are gone.
    object->_Key = nullptr;
    // After the pools went there is nothing to release into.
    if (CellClassGone()) PostExitNotice(object);
    else delete object;
    r->Empty(i);
    Notify(4, object, key, 0);
    // The first live entry moves into the gap so that the holes stay at the front. With 5
    // positions, 2 holes and a deletion at 4, entry 3 moves to 4, position 3 is emptied and holes
    // becomes 3.
    int firstLive = r->holes + 1;
    if (firstLive != i) {
      r->objects[i] = r->objects[firstLive];
      r->keys[i] = r->keys[firstLive];
      r->counts[i] = r->counts[firstLive];
      r->Empty(firstLive);
    }
    ++r->holes;
  }
  // With no live entry left, the lists are emptied instead of being kept as holes only.
  if (r->holes == r->keys.Size()) {
    r->objects.RemoveAll();
    r->keys.RemoveAll();
    r->counts.RemoveAll();
    r->holes = 0;
  }
}

extern "C" void SetZULDummyObjectCallBack(QORZULDummyObjectCallBack callback, void* user) {
  g_callback = callback;
  g_user = user;
}

namespace qor::debug {

// The first number counts the holes as well; the live entries are the difference of the two.
DummyRegistryView DummyRegistry() {
  Registry* r = TheRegistry();
  return r ? DummyRegistryView{r->keys.Size(), r->holes} : DummyRegistryView{0, 0};
}

void* DummyKeyAt(int position) {
  Registry* r = TheRegistry();
  return r && position >= 1 && position <= r->keys.Size() ? r->keys[position] : nullptr;
}

int32_t DummyCountAt(int position) {
  Registry* r = TheRegistry();
  return r && position >= 1 && position <= r->counts.Size() ? r->counts[position] : 0;
}

}  // namespace qor::debug
