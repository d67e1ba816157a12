// A mailbox of small records keyed by an identifier, addressed from a sender
// to a receiver, read newest first: a stack of values per receiver. Not
// locked: one thread at a time uses a mailbox.
#ifndef QORMathematics_QORFedEx_h
#define QORMathematics_QORFedEx_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

enum QORFedEx_MailStatus : int32_t { QORFedEx_Posted = 1, QORFedEx_Read = 2 };

class QOR_API QORFedEx {
 public:
  struct Mail {
    int32_t identifier;
    QORFedEx_MailStatus status;
    void* from;
    void* to;
    void* data;  // owned by the sender
    Mail* previous;
    Mail* next;
  };

  constexpr QORFedEx() noexcept : _First(nullptr), _Last(nullptr), _Free(nullptr), _Trace(0) {}
  QORFedEx(const QORFedEx&) = delete;
  QORFedEx& operator=(const QORFedEx&) = delete;
  ~QORFedEx();

  void Put(int32_t identifier, void* from, void* to, void* data);
  // 1 when a mail of that identifier for that receiver is found (newest
  // first), with its sender, data and status before the call; unless peek is
  // set the mail becomes read. 0 and null, null, 0 otherwise.
  int Get(int32_t identifier, void* to, int peek, void*& from, void*& data, QORFedEx_MailStatus& status);
  // Removes the newest mails down to and including the newest one of that
  // identifier from that sender; nothing when there is none.
  void UnstackUntil(int32_t identifier, void* from);

  const Mail* GetFirstMail() const { return _First; }
  const Mail* GetLastMail() const { return _Last; }
  const Mail* GetFirstFreeMail() const { return _Free; }
  // A switch for other libraries' traces; the library never sets it.
  int32_t GetTrace() const { return _Trace; }
  void SetTrace(int32_t trace) { _Trace = trace; }

 private:
  Mail* _First;
  Mail* _Last;
  Mail* _Free;
  int32_t _Trace;
};

// The process-wide mailboxes.
QOR_API extern QORFedEx _QORHotMailZULK13SP4;
QOR_API extern QORFedEx _QORK15ZULMail;
struct QOR_API QORK14ZULMail {
  static constexpr int32_t identifier = 2;  // the debug-scale mailbox
  static QORFedEx instance;
};

#endif
