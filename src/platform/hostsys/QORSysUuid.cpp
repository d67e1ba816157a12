/*
 * Builds a version 4 UUID from getrandom, asking again for the remainder when a call returns fewer
 * bytes than requested.
 */
#include "platform/hostsys/QORSysUuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "QORMathematics/QORUuid.h"

int getuuid(unsigned char uuid[16]) {
  if (!uuid) return -1;
  std::size_t got = 0;
  while (got < 16) {
    ssize_t n = ::getrandom(uuid + got, 16 - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::memset(uuid, 0, 16);
      return -1;
    }
    got += static_cast<std::size_t>(n);
  }
  // Only the high four bits change: a random 0xAB becomes 0x4B.
  uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x40);  // version 4
  uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return 0;
}

QORUuid::QORUuid() { getuuid(_Bytes); }
