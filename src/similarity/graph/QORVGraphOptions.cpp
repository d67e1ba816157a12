/*
 * Holds five on/off flags that steer a graph mapping search, together with a list of faces and a
 * search box. The flags travel through a versioned byte stream: Stream writes version 4, and
 * ReadStream also accepts versions 1 to 3, taking the flags they lack as off. The faces and the
 * box are not streamed, so they have to be set again after a restore.
 */
#include "QORMathematics/QORVGraphOptions.h"

#include <cstdlib>
#include <iostream>

#include "QORMathematics/QORError.h"
#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORZULError.h"
#include "kernel/memory/QORZULNoMoreMemoryError.h"

// Nothing in the library reads it while it loads.
const QORVGraphOptions QORVGraphOptionsDefault;

namespace {
constexpr short kVersion = 4;
// Two bytes of version and one for each of the five flags. Stream allocates exactly this much, so
// another flag has to raise it.
constexpr int kBytes = 7;
}  // namespace

QORVGraphOptions::QORVGraphOptions() : QORVGraphOptions(0, 0, 0, 0, 0) {}

// The link-check flag is the second argument here but the third byte in the stream, where
// alternative mapping comes second.
QORVGraphOptions::QORVGraphOptions(unsigned char allowOverConstrainedInstance, unsigned char relaxLinkCheck,
                                   unsigned char allowFindingAlternativeMapping,
                                   unsigned char deactivateGrowInstance, unsigned char localSearchOnly)
    : _AllowOverConstrainedInstance(allowOverConstrainedInstance),
      _RelaxLinkCheck(relaxLinkCheck),
      _AllowFindingAlternativeMapping(allowFindingAlternativeMapping),
      _DeactivateGrowInstance(deactivateGrowInstance),
      _LocalSearchOnly(localSearchOnly) {}

// Delegating first puts every flag at 0, which is what remains when the read fails: its result is
// dropped here, and position is taken from the reader either way.
QORVGraphOptions::QORVGraphOptions(const unsigned char* buffer, int& position) : QORVGraphOptions() {
  QORTrdByteReader reader(buffer, position, -1);
  ReadStream(reader);
  position = reader.Position();
}

// Out of line so the exported symbols stay in the library.
QORVGraphOptions::QORVGraphOptions(const QORVGraphOptions&) = default;
QORVGraphOptions& QORVGraphOptions::operator=(const QORVGraphOptions&) = default;
QORVGraphOptions::~QORVGraphOptions() = default;

HRESULT QORVGraphOptions::ReadStream(QORTrdByteReader& reader) {
  unsigned char v[5] = {0, 0, 0, 0, 0};  // in stream order
  const short version = reader.ReadShort();
  // A version 2 stream brings three flags, so v[3] and v[4] stay 0. An unknown version reads no
  // flag and still succeeds, with all five off.
  const int count = version == 1 ? 1 : version == 2 ? 3 : version == 3 ? 4 : version == 4 ? 5 : 0;
  for (int i = 0; i < count; ++i) v[i] = reader.ReadUChar();
  // Tested before the first assignment, so a truncated stream leaves the object as it was.
  if (reader.Failed()) return E_FAIL;
  _AllowOverConstrainedInstance = v[0];
  _AllowFindingAlternativeMapping = v[1];
  _RelaxLinkCheck = v[2];
  _DeactivateGrowInstance = v[3];
  _LocalSearchOnly = v[4];
  return S_OK;
}

void QORVGraphOptions::Stream(unsigned char*& buffer, int& length) const {
  // The caller receives the buffer and must release it with free, not delete.
  buffer = static_cast<unsigned char*>(std::malloc(kBytes));
  if (!buffer)
    QORZULThrowFunction(QORZULNoMoreMemoryError(kBytes), nullptr, 0)->Throw("QORVGraphOptions", __LINE__);
  length = 0;
  QORTrd::WriteShort(buffer, length, kVersion);
  QORTrd::WriteUChar(buffer, length, _AllowOverConstrainedInstance);
  QORTrd::WriteUChar(buffer, length, _AllowFindingAlternativeMapping);
  QORTrd::WriteUChar(buffer, length, _RelaxLinkCheck);
  QORTrd::WriteUChar(buffer, length, _DeactivateGrowInstance);
  QORTrd::WriteUChar(buffer, length, _LocalSearchOnly);
}

void QORVGraphOptions::GetFacesForReuse(QORRawCollPV& out) const { out.Append(_FacesForReuse); }

// Adds to the faces already held; a second call does not replace the first.
void QORVGraphOptions::SetFacesForReuse(QORRawCollPV faces) { _FacesForReuse.Append(faces); }

void QORVGraphOptions::SetLocalSearchBoxForInstance(const QORMathBox& box) {
  // The margin goes on a copy, so the caller's box is unchanged and repeated calls do not add up
  // their margins.
  _SearchBox = QORMathBox(box);
  _SearchBox.Inflate(0.1);
}

void QORVGraphOptions::Dump(std::ostream* os) const {
  std::ostream& out = os ? *os : std::cout;
  const auto flag = [&out](const char* name, unsigned char v) { out << name << (v ? "T" : "F") << " "; };
  flag("AllowOverConstrainedInstance=", _AllowOverConstrainedInstance);
  flag("AllowFindingAlternativeMapping=", _AllowFindingAlternativeMapping);
  flag("RelaxLinkCheck=", _RelaxLinkCheck);
  flag("DeactivateGrowInstance=", _DeactivateGrowInstance);
  flag("SearchInLocalAreaOnly=", _LocalSearchOnly);
}
