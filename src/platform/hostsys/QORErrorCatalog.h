// Built-in message catalogues: the texts behind the message ids that errors
// carry. "/p1" to "/p9" in a text stand for the parameters of that part.
#ifndef QOR_platform_hostsys_QORErrorCatalog_h
#define QOR_platform_hostsys_QORErrorCatalog_h

#include <string>
#include <vector>

#include "QORMathematics/QORError.h"

namespace qor::hostsys {

struct CatalogEntry {
  const char* catalog;
  const char* msgId;
  const char* request;
  const char* diagnostic;
  const char* advice;
};

// The entry of that message id in that catalogue, or null.
const CatalogEntry* FindCatalogEntry(const char* catalog, const char* msgId);

// Replaces "/p1".."/p9" by the parameters; a missing parameter inserts nothing.
std::string SubstituteParams(const char* text, const std::vector<std::string>& params);

// Rebuilds a table message from its segment codes. Codes that run past the
// text or name a missing parameter are cut short, never read past the end.
std::string BuildFromSegments(const QORMsgDsc& msg, const std::vector<std::string>& params);

}  // namespace qor::hostsys

#endif
