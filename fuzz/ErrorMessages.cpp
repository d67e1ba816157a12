// Error messages rebuilt from segment codes and parameter texts of any bytes:
// never read past the text or the parameters, never grow beyond them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/hostsys/QORErrorCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 13) return 0;
  // Byte 0: the segment count as stored (may be out of range); bytes 1..12:
  // the codes; the rest: the text, then parameters, separated by NUL bytes.
  QORMsgDsc msg{};
  msg.count = static_cast<int8_t>(data[0]);
  std::memcpy(msg.codes, data + 1, 12);
  std::vector<std::string> parts(1);
  for (size_t i = 13; i < size; ++i) {
    if (data[i] == 0)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  const std::string text = parts[0];
  const std::vector<std::string> params(parts.begin() + 1, parts.end());
  msg.text = text.c_str();

  std::size_t paramBytes = 0;
  for (const std::string& p : params) paramBytes += p.size();
  const std::string built = qor::hostsys::BuildFromSegments(msg, params);
  if (built.size() > text.size() + 12 * paramBytes) std::abort();
  const std::string substituted = qor::hostsys::SubstituteParams(text.c_str(), params);
  if (substituted.size() > text.size() + (text.size() / 3 + 1) * paramBytes) std::abort();
  return 0;
}
