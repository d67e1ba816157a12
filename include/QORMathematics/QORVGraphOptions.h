// The settings a valued graph carries into the sub-graph search: five
// switches, the faces of the caller's model whose nodes may be reused by
// several instances, and a local search box. The search itself reads
// AllowOverConstrainedInstance, whether faces are given, and the box; the
// other switches are kept for derived graphs.
#ifndef QORMathematics_QORVGraphOptions_h
#define QORMathematics_QORVGraphOptions_h

#include <iosfwd>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORMathBox.h"
#include "QORMathematics/QORRawColl.h"
#include "QORMathematics/QORZULVirtual.h"

class QORTrdByteReader;

class QOR_API QORVGraphOptions : public QORZULVirtual {
 public:
  // Every switch off, no faces, an empty box.
  QORVGraphOptions();
  QORVGraphOptions(unsigned char allowOverConstrainedInstance, unsigned char relaxLinkCheck,
                   unsigned char allowFindingAlternativeMapping, unsigned char deactivateGrowInstance,
                   unsigned char localSearchOnly);
  // Reads a record of any version at position and advances it; the buffer
  // is trusted as far as the record's version says. Faces and box take
  // their defaults.
  QORVGraphOptions(const unsigned char* buffer, int& position);
  QORVGraphOptions(const QORVGraphOptions& o);
  QORVGraphOptions& operator=(const QORVGraphOptions& o);
  ~QORVGraphOptions() override;

  // A short version, then the switches that version holds: 1
  // AllowOverConstrainedInstance; 2 also AllowFindingAlternativeMapping and
  // RelaxLinkCheck; 3 also DeactivateGrowInstance; 4 also LocalSearchOnly.
  // Any other version holds nothing. Every switch is 0 first. S_OK; E_FAIL
  // (options unchanged) when the record is cut.
  HRESULT ReadStream(QORTrdByteReader& reader);
  // A new 7-byte buffer of version 4 from malloc (the caller frees it with
  // free()); length 7.
  void Stream(unsigned char*& buffer, int& length) const;

  unsigned char GetAllowOverConstrainedInstance() const { return _AllowOverConstrainedInstance; }
  void SetAllowOverConstrainedInstance(unsigned char v) { _AllowOverConstrainedInstance = v; }
  unsigned char GetRelaxLinkCheck() const { return _RelaxLinkCheck; }
  void SetRelaxLinkCheck(unsigned char v) { _RelaxLinkCheck = v; }
  unsigned char GetAllowFindingAlternativeMapping() const { return _AllowFindingAlternativeMapping; }
  void SetAllowFindingAlternativeMapping(unsigned char v) { _AllowFindingAlternativeMapping = v; }
  unsigned char GetDeactivateGrowInstance() const { return _DeactivateGrowInstance; }
  void SetDeactivateGrowInstance(unsigned char v) { _DeactivateGrowInstance = v; }
  unsigned char GetLocalSearchOnly() const { return _LocalSearchOnly; }
  void SetLocalSearchOnly(unsigned char v) { _LocalSearchOnly = v; }

  // Appends the faces, in order, to out (not emptied first).
  void GetFacesForReuse(QORRawCollPV& out) const;
  // Appends the given faces to those already held.
  void SetFacesForReuse(QORRawCollPV faces);
  QORMathBox GetLocalSearchBoxForInstance() const { return _SearchBox; }
  // Keeps a copy grown by 0.1 on every side; an empty box stays empty.
  void SetLocalSearchBoxForInstance(const QORMathBox& box);

  // "AllowOverConstrainedInstance=F AllowFindingAlternativeMapping=F ..."
  // (five switches, each followed by a blank, no line end); null: standard
  // output.
  void Dump(std::ostream* os) const;

 private:
  unsigned char _AllowOverConstrainedInstance;
  QORRawCollPV _FacesForReuse;
  unsigned char _RelaxLinkCheck;
  unsigned char _AllowFindingAlternativeMapping;
  unsigned char _DeactivateGrowInstance;
  unsigned char _LocalSearchOnly;
  QORMathBox _SearchBox;
};

// All defaults; the slab graphs are built with it.
extern QOR_API const QORVGraphOptions QORVGraphOptionsDefault;

#endif
