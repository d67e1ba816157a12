/*
 * Keeps posted messages in a doubly linked list, oldest first, and recycles removed nodes through
 * a free list. Put appends; Get searches from the newest back and leaves the message in place,
 * marked as read unless the caller only peeks. The from, to and data pointers are stored but never
 * freed here.
 */
#include "QORMathematics/QORFedEx.h"

#include <initializer_list>

// Constant-initialised: usable from the first load-time step on.
constinit QORFedEx _QORHotMailZULK13SP4;
constinit QORFedEx _QORK15ZULMail;
constinit QORFedEx QORK14ZULMail::instance;

QORFedEx::~QORFedEx() {
  for (Mail* list : {_First, _Free}) {
    while (list) {
      Mail* next = list->next;
      delete list;
      list = next;
    }
  }
  _First = _Last = _Free = nullptr;
}

void QORFedEx::Put(int32_t identifier, void* from, void* to, void* data) {
  Mail* m = _Free;
  if (m) {
    _Free = m->next;
    if (_Free) _Free->previous = nullptr;
  } else {
    m = new Mail;
  }
  *m = Mail{identifier, QORFedEx_Posted, from, to, data, _Last, nullptr};
  if (_Last)
    _Last->next = m;
  else
    _First = m;
  _Last = m;
}

int QORFedEx::Get(int32_t identifier, void* to, int peek, void*& from, void*& data, QORFedEx_MailStatus& status) {
  from = nullptr;
  data = nullptr;
  status = static_cast<QORFedEx_MailStatus>(0);
  for (Mail* m = _Last; m; m = m->previous) {
    if (m->identifier != identifier || m->to != to) continue;
    from = m->from;
    data = m->data;
    status = m->status;
    if (!peek) m->status = QORFedEx_Read;
    return 1;
  }
  return 0;
}

// Removes the newest match and everything posted after it. With four posts and the second one
// matching, the fourth, third and second go to the free list and the first becomes the last;
// without a match nothing changes.
void QORFedEx::UnstackUntil(int32_t identifier, void* from) {
  Mail* found = nullptr;
  for (Mail* m = _Last; m && !found; m = m->previous)
    if (m->identifier == identifier && m->from == from) found = m;
  if (!found) return;
  Mail* remaining = found->previous;
  for (Mail* m = _Last; m != remaining;) {
    Mail* older = m->previous;
    m->previous = nullptr;
    m->next = _Free;
    if (_Free) _Free->previous = m;
    _Free = m;
    m = older;
  }
  _Last = remaining;
  if (remaining)
    remaining->next = nullptr;
  else
    _First = nullptr;
}
