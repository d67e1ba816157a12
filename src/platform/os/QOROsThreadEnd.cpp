/*
 * Wraps a pthread key so that a value set by a thread reaches the end function when it exits.
 */
#include "platform/os/QOROsThreadEnd.h"

namespace qor::os {

ThreadEndKey::ThreadEndKey(EndFn end) { _Made = pthread_key_create(&_Key, end) == 0; }

bool ThreadEndKey::Set(void* value) { return _Made && pthread_setspecific(_Key, value) == 0; }

void ThreadEndKey::Delete() {
  if (!_Made) return;
  _Made = false;
  pthread_key_delete(_Key);
}

}  // namespace qor::os
