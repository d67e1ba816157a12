/*
 * Turns a count of seconds into calendar fields or formatted text. Nothing is cached: the
 * accessors break _Seconds down afresh through Broken, in local time or UTC as _Local says.
 */
#include "QORMathematics/QORTime.h"

#include <ctime>

namespace {

bool Break(int64_t seconds, bool local, std::tm& out) {
  std::time_t t = static_cast<std::time_t>(seconds);
  return local ? ::localtime_r(&t, &out) != nullptr : ::gmtime_r(&t, &out) != nullptr;
}

}  // namespace

QORTime QORTime::GetCurrentLocalTime() { return QORTime(static_cast<int64_t>(std::time(nullptr)), true); }

QORTime QORTime::GetCurrentTime() { return QORTime(static_cast<int64_t>(std::time(nullptr)), false); }

bool QORTime::Broken(void* tmOut) const { return Break(_Seconds, _Local, *static_cast<std::tm*>(tmOut)); }

QORUnicodeString QORTime::ConvertToString(const char* format) const {
  std::tm tm{};
  if (!format || !*format || !Broken(&tm)) return QORUnicodeString();
  char buf[4096];
  // strftime returns 0 when the text and its NUL do not fit in buf, so overlong results come back
  // empty.
  std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return n ? QORUnicodeString(buf, static_cast<int>(n)) : QORUnicodeString();
}

#define QOR_TIME_FIELD(Name, expr)   \
  int QORTime::Name() const {        \
    std::tm tm{};                    \
    return Broken(&tm) ? (expr) : 0; \
  }
// tm_year counts from 1900, so 124 gives 2024; a failed breakdown gives 0.
QOR_TIME_FIELD(GetYear, tm.tm_year + 1900)
QOR_TIME_FIELD(GetMonth, tm.tm_mon + 1)
QOR_TIME_FIELD(GetDay, tm.tm_mday)
QOR_TIME_FIELD(GetHour, tm.tm_hour)
QOR_TIME_FIELD(GetMinute, tm.tm_min)
QOR_TIME_FIELD(GetSecond, tm.tm_sec)
QOR_TIME_FIELD(GetDayOfWeek, tm.tm_wday)
#undef QOR_TIME_FIELD
