/*
 * Turns message ids and parameters into readable text, in two separate ways. FindCatalogEntry
 * gives the fixed texts of a built-in entry, whose "/p1" style marks SubstituteParams fills in,
 * while BuildFromSegments assembles a table message from length and parameter codes. Nothing here
 * keeps state, so the calls need no order.
 */
#include "platform/hostsys/QORErrorCatalog.h"

#include <cstring>

namespace qor::hostsys {
namespace {

constexpr CatalogEntry kEntries[] = {
    {"QORMathematics", "MathIntNullPointer_ERR_100", "Null pointer or broken precondition.",
     "A required object is missing.", ""},
    {"QORMathematics", "MathInNoMoreMemory_ERR_106", "Not enough memory.",
     "An allocation of /p1 bytes failed.", "Free memory or reduce the size of the model."},
    {"QORMathematics", "MathInIndexOutOfRange_ERR_107", "Index out of range.",
     "The index /p1 is outside the range [/p2, /p3].", ""},
    {"QORMathematics", "MathInteruptedOperator_ERR_110", "The operation was interrupted.", "", ""},
    {"QORMathematics", "MathInterruptedOperator_ERR_110", "The operation was interrupted.", "", ""},
    {"QORMathematics", "MathInvalidFloatingPoint_ERR_111", "Invalid floating-point value.",
     "An operation produced an invalid floating-point value.", ""},
    {"ZULComponent", "ZULContractAssert_2000", "Contract check failed.",
     "The condition \"/p1\" is false in /p2 at line /p3.", ""},
};

}  // namespace

const CatalogEntry* FindCatalogEntry(const char* catalog, const char* msgId) {
  if (!catalog || !msgId) return nullptr;
  for (const CatalogEntry& e : kEntries)
    if (std::strcmp(e.catalog, catalog) == 0 && std::strcmp(e.msgId, msgId) == 0) return &e;
  return nullptr;
}

std::string SubstituteParams(const char* text, const std::vector<std::string>& params) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p; ++p) {
    // The tests stop at the terminator, so a text ending in "/p" is not read past its end. One
    // digit counts: "/p12" gives parameter 1 followed by "2". Inserted text is not scanned again.
    if (p[0] == '/' && p[1] == 'p' && p[2] >= '1' && p[2] <= '9') {
      std::size_t i = static_cast<std::size_t>(p[2] - '1');
      if (i < params.size()) out += params[i];
      p += 2;
      continue;
    }
    out += *p;
  }
  return out;
}

std::string BuildFromSegments(const QORMsgDsc& msg, const std::vector<std::string>& params) {
  std::string out;
  if (!msg.text) return out;
  std::size_t len = std::strlen(msg.text), pos = 0;
  int count = msg.count < 0 ? 0 : (msg.count > 12 ? 12 : msg.count);
  for (int k = 0; k < count; ++k) {
    unsigned char c = msg.codes[k];
    // A code from 0x80 up copies the next code - 0x80 bytes, '1' to '9' insert a parameter, and
    // other codes do nothing. Text "Row:ok" with codes 0x84, '1', 0x82 and parameter "7" gives
    // "Row:7ok".
    if (c >= 0x80) {
      std::size_t n = c - 0x80u;
      // pos never passes len, so len - pos cannot wrap.
      if (n > len - pos) n = len - pos;
      out.append(msg.text + pos, n);
      pos += n;
    } else if (c >= '1' && c <= '9') {
      std::size_t i = static_cast<std::size_t>(c - '1');
      if (i < params.size()) out += params[i];
    }
  }
  return out;
}

}  // namespace qor::hostsys
