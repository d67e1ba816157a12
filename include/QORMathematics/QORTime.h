// A moment of the system services: seconds since 1970 (UTC), read as local
// time or as UTC.
#ifndef QORMathematics_QORTime_h
#define QORMathematics_QORTime_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORUnicodeString.h"

class QOR_API QORTime {
 public:
  // 1970-01-01 00:00:00 UTC, read as UTC.
  QORTime() = default;
  QORTime(int64_t secondsSince1970, bool local) : _Seconds(secondsSince1970), _Local(local) {}

  static QORTime GetCurrentLocalTime();
  static QORTime GetCurrentTime();

  // The moment written with a strftime format ("%Y W%W D%d %A %d %B.");
  // empty when the format is null or the text would exceed 4095 bytes.
  QORUnicodeString ConvertToString(const char* format) const;

  int64_t GetTime() const { return _Seconds; }
  bool IsLocal() const { return _Local; }
  int GetYear() const;
  int GetMonth() const;      // 1 .. 12
  int GetDay() const;        // 1 .. 31
  int GetHour() const;       // 0 .. 23
  int GetMinute() const;     // 0 .. 59
  int GetSecond() const;     // 0 .. 60
  int GetDayOfWeek() const;  // 0 Sunday .. 6

 private:
  bool Broken(void* tmOut) const;
  int64_t _Seconds = 0;
  bool _Local = false;
};

#endif
