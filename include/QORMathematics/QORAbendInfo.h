// The system's abend report: libraries register sections whose Dump text is
// written into the report when the process ends abnormally.
#ifndef QORMathematics_QORAbendInfo_h
#define QORMathematics_QORAbendInfo_h

#include <cstdio>

#include "QORMathematics/QORBase.h"

class QOR_API QORAbendInfo {
 public:
  explicit QORAbendInfo(int sectionId);
  QORAbendInfo(const QORAbendInfo& o);
  QORAbendInfo& operator=(const QORAbendInfo& o);
  virtual ~QORAbendInfo();

  // The section's text, null or empty when there is nothing to say.
  virtual const char* Dump();
  int GetSectionId() const { return _SectionId; }

  // Title and two flags of a section, kept for the report.
  static void SetInformationSpecs(int sectionId, const char* title, int flag1, int flag2);
  // Writes every registered section with text: "== <title> (<id>) ==" and the text.
  static void WriteReport(std::FILE* out);

 private:
  int _SectionId;
};

#endif
