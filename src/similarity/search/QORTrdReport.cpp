/*
 * Holds the outcome of matching two lists of reps: a transformation, a similarity, and for sides 0
 * and 1 the reps, their tags and a map to the other side. Lists count from 1. A map entry is the
 * partner's position for a full match, its negative for a partial one and 0 for none, and the
 * queries read that sign. Reps are only pointed to, while alternatives are owned reports, a tree
 * that copy construction, streaming and dumping walk recursively. Tags are taken from the reps
 * when first needed and stand in for them in the stream, which carries no reps.
 */
#include "QORMathematics/QORTrdReport.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "QORMathematics/QORTrd.h"
#include "QORMathematics/QORTrdByteReader.h"
#include "QORMathematics/QORTrdRep.h"

QORTrdReport::QORTrdReport() : _Similarity(0.0), _ProgressBar(nullptr) {}

QORTrdReport::QORTrdReport(const QORTrdReport& o)
    : QORZULVirtual(o), _Transformation(o._Transformation), _Similarity(o._Similarity), _ProgressBar(o._ProgressBar) {
  for (int s = 0; s < 2; ++s) {
    _Rep[s] = o._Rep[s];
    _RepMap[s] = o._RepMap[s];
    _RepTag[s] = o._RepTag[s];
  }
  // Alternatives are copied deeply because either report deletes its own. Null entries are kept,
  // so positions in the list stay the same.
  for (int n = 1; n <= o._Alternatives.Size(); ++n)
    _Alternatives.Append(o._Alternatives[n] ? new QORTrdReport(*o._Alternatives[n]) : nullptr);
}

QORTrdReport::QORTrdReport(const unsigned char* buffer, int& position) : QORTrdReport() {
  QORTrdByteReader reader(buffer, position, -1);
  // The result is not passed on: a failed read leaves the report as the default constructor made
  // it, and position still moves to where the reader stopped.
  ReadStream(reader);
  position = reader.Position();
}

QORTrdReport::~QORTrdReport() {
  _ProgressBar = nullptr;
  for (int s = 0; s < 2; ++s) {
    _RepMap[s].RemoveAll();
    _Rep[s].RemoveAll();
    _RepTag[s].RemoveAll();
  }
  DeleteAlternatives();
}

void QORTrdReport::DeleteAlternatives() {
  // Each delete runs the destructor, which comes back here for the nested alternatives, so the
  // whole tree goes.
  for (int n = _Alternatives.Size(); n >= 1; --n) delete _Alternatives[n];
  _Alternatives.RemoveAll();
}

QORTrdReport& QORTrdReport::operator=(const QORTrdReport& o) {
  if (this == &o) return *this;
  _ProgressBar = o._ProgressBar;
  for (int s = 0; s < 2; ++s) {
    _Rep[s] = o._Rep[s];
    _RepMap[s] = o._RepMap[s];
    _RepTag[s] = o._RepTag[s];
  }
  _Transformation = o._Transformation;
  _Similarity = o._Similarity;
  // Copies first: the source may be one of our own alternatives.
  std::vector<QORTrdReport*> copies;
  // Null alternatives are left out here, whereas copy construction keeps them.
  for (int n = 1; n <= o._Alternatives.Size(); ++n)
    if (o._Alternatives[n]) copies.push_back(new QORTrdReport(*o._Alternatives[n]));
  // Nothing may read o after this point: if it is one of our own alternatives, it is deleted here.
  DeleteAlternatives();
  for (QORTrdReport* c : copies) _Alternatives.Append(c);
  return *this;
}

// Copies everything but the alternatives, so the clone starts without any. The copy constructor is
// the one that takes them along.
QORTrdReport* QORTrdReport::Clone() const {
  QORTrdReport* c = new QORTrdReport;
  c->_ProgressBar = _ProgressBar;
  for (int s = 0; s < 2; ++s) {
    c->_Rep[s] = _Rep[s];
    c->_RepMap[s] = _RepMap[s];
    c->_RepTag[s] = _RepTag[s];
  }
  c->_Transformation = _Transformation;
  c->_Similarity = _Similarity;
  return c;
}

HRESULT QORTrdReport::MatchAdjacentReps(QORSoftwareConfiguration&, double, double) { return S_OK; }
void QORTrdReport::CreateSimilarBodies(QORSoftwareConfiguration*, QORGeoFactory*) {}
void QORTrdReport::SetProgress(double, double) {}

// Takes ownership and nulls the caller's pointer, so that the report cannot be deleted from both
// places. A null pointer is ignored.
void QORTrdReport::Append(QORTrdReport*& alternative) {
  if (!alternative) return;
  _Alternatives.Append(alternative);
  alternative = nullptr;
}

void QORTrdReport::GetAlternatives(QORListPtrQORTrdReport& out) {
  // Ownership moves with the pointers: the list is emptied without deleting, and the caller must
  // delete the reports.
  out = _Alternatives;
  _Alternatives.RemoveAll();
}

// Replaces the match itself. Tags, alternatives and the progress bar stay as they were, and tags
// already filled are not taken anew from the new reps.
void QORTrdReport::Set(const QORMathTransformation& T, double similarity, QORListPtrQORTrdRep& reps0,
                       QORListPtrQORTrdRep& reps1, QORRawCollint& map0, QORRawCollint& map1) {
  _Transformation = T;
  _Similarity = similarity;
  _Rep[0] = reps0;
  _Rep[1] = reps1;
  _RepMap[0] = map0;
  _RepMap[1] = map1;
}

HRESULT QORTrdReport::SetMatching(int position0, int position1, unsigned char fully) {
  // The bounds are those of the rep lists, so each map must already have an entry for every rep
  // before the writes below.
  if (position0 < 1 || position0 > _Rep[0].Size() || position1 < 1 || position1 > _Rep[1].Size()) return E_FAIL;
  // Both directions are written together: positions 2 and 5 give map 0 the value 5 at 2 and map 1
  // the value 2 at 5, or -5 and -2 when the match is partial. A former partner of either position
  // keeps its old entry.
  _RepMap[0][position0] = fully ? position1 : -position1;
  _RepMap[1][position1] = fully ? position0 : -position0;
  return S_OK;
}

void QORTrdReport::FillTags() const {
  for (int s = 0; s < 2; ++s) {
    // Tags already present are kept. A report read from a stream depends on this, as it has no
    // reps to ask.
    if (_RepTag[s].Size() != 0) continue;
    // A null rep gets tag 0 instead of being skipped, so that tag k still belongs to rep k.
    for (int k = 1; k <= _Rep[s].Size(); ++k) _RepTag[s].Append(_Rep[s][k] ? _Rep[s][k]->GetTag() : 0u);
  }
  for (int n = 1; n <= _Alternatives.Size(); ++n)
    if (_Alternatives[n]) _Alternatives[n]->FillTags();
}

void QORTrdReport::SetRepTag() { FillTags(); }

// Gives 0 outside the list instead of failing. The 64-bit position lets callers pass the negated
// value of any map entry without overflow.
uint32_t QORTrdReport::TagAt(int side, int64_t k) const {
  return k >= 1 && k <= _RepTag[side].Size() ? _RepTag[side][k] : 0u;
}

int QORTrdReport::MapAt(int side, int k) const { return k >= 1 && k <= _RepMap[side].Size() ? _RepMap[side][k] : 0; }

// --- queries ------------------------------------------------------------------

unsigned char QORTrdReport::IsFullyIsometric() const {
  // One unmatched or partial entry on either side is enough for 0, and so is an empty side: no
  // reps is not a full match.
  for (int s = 0; s < 2; ++s) {
    if (_RepMap[s].Size() == 0 || _Rep[s].Size() == 0) return 0;
    for (int k = 1; k <= _RepMap[s].Size(); ++k)
      if (_RepMap[s][k] < 1) return 0;
  }
  return 1;
}

void QORTrdReport::GetMatchedFacesCount(int& matched0, int& count0, int& matched1, int& count1) const {
  // Only full matches are counted as matched. The totals come from the rep lists and not from the
  // maps, so they are 0 for a report read from a stream.
  int* matched[2] = {&matched0, &matched1};
  int* count[2] = {&count0, &count1};
  for (int s = 0; s < 2; ++s) {
    *count[s] = _Rep[s].Size();
    *matched[s] = 0;
    for (int k = 1; k <= _RepMap[s].Size(); ++k)
      if (_RepMap[s][k] >= 1) ++*matched[s];
  }
}

void QORTrdReport::GetMatchedFacesCount(int& fully0, int& fully1, int& partially0, int& partially1, int& not0,
                                        int& not1) const {
  int* fully[2] = {&fully0, &fully1};
  int* partially[2] = {&partially0, &partially1};
  int* none[2] = {&not0, &not1};
  for (int s = 0; s < 2; ++s) *fully[s] = *partially[s] = *none[s] = 0;
  // Counts map entries by sign: a map of 3, -1, 0 adds one to each of the three counts of its
  // side.
  for (int s = 0; s < 2; ++s)
    for (int k = 1; k <= _RepMap[s].Size(); ++k) {
      const int v = _RepMap[s][k];
      ++*(v > 0 ? fully[s] : v < 0 ? partially[s] : none[s]);
    }
}

HRESULT QORTrdReport::GetMappedRep(QORListPtrQORTrdRep& fully0, QORListPtrQORTrdRep& fully1,
                                   QORListPtrQORTrdRep& partially0, QORListPtrQORTrdRep& partially1,
                                   QORListPtrQORTrdRep& not0, QORListPtrQORTrdRep& not1) {
  // Holds every rep already given out, over both sides, so that the pass over side 1 does not
  // repeat the pairs found from side 0. The output lists are appended to, not emptied first.
  QORListPtrQORTrdRep listed;
  QORListPtrQORTrdRep* none[2] = {&not0, &not1};
  for (int s = 0; s < 2; ++s) {
    for (int k = 1; k <= _Rep[s].Size(); ++k) {
      QORTrdRep* r = _Rep[s][k];
      if (!r || listed.Locate(r)) continue;
      const int v = MapAt(s, k);
      if (v == 0) {
        listed.Append(r);
        none[s]->Append(r);
        continue;
      }
      // A position beyond the other list stops the process, as any list does.
      const int64_t at = v < 0 ? -int64_t{v} : v;
      QORTrdRep* partner = _Rep[1 - s][at > _Rep[1 - s].Size() ? 0 : static_cast<int>(at)];
      // If an earlier pair took the partner, r is skipped without being listed. The second pass
      // may still reach it as the partner of a rep on side 1.
      if (!partner || listed.Locate(partner)) continue;
      listed.Append(r);
      listed.Append(partner);
      // The pair is put back in side order, so that equal positions in the two output lists belong
      // together whichever side it was found from.
      QORTrdRep* side0 = s == 0 ? r : partner;
      QORTrdRep* side1 = s == 0 ? partner : r;
      (v > 0 ? fully0 : partially0).Append(side0);
      (v > 0 ? fully1 : partially1).Append(side1);
    }
  }
  return S_OK;
}

HRESULT QORTrdReport::GetFullyMappedRep(QORListPtrQORTrdRep& out0, QORListPtrQORTrdRep& out1) {
  // The lists nobody asked for are filled and thrown away, which keeps the pairing rules in one
  // place.
  QORListPtrQORTrdRep p0, p1, n0, n1;
  return GetMappedRep(out0, out1, p0, p1, n0, n1);
}

HRESULT QORTrdReport::GetPartiallyMappedRep(QORListPtrQORTrdRep& out0, QORListPtrQORTrdRep& out1) {
  QORListPtrQORTrdRep f0, f1, n0, n1;
  return GetMappedRep(f0, f1, out0, out1, n0, n1);
}

HRESULT QORTrdReport::GetNotMappedRep(QORListPtrQORTrdRep& out0, QORListPtrQORTrdRep& out1) {
  QORListPtrQORTrdRep f0, f1, p0, p1;
  return GetMappedRep(f0, f1, p0, p1, out0, out1);
}

void QORTrdReport::GetUnMatchedReps(QORListPtrQORTrdRep* const out) {
  for (int s = 1; s >= 0; --s) {
    // Starts from all reps of side s and strikes out those the other side's map fully matches: if
    // map 0 holds 2 and -3, out[1] loses position 2 and keeps position 3, since a partial match
    // counts as unmatched. Nulls are removed only after the loop, because the map's positions
    // refer to the full list.
    out[s] = _Rep[s];
    const QORRawCollint& map = _RepMap[1 - s];
    // A report read from a stream has maps but no reps: nothing to remove.
    for (int k = 1; k <= map.Size(); ++k)
      if (map[k] > 0 && map[k] <= out[s].Size()) out[s][map[k]] = nullptr;
    out[s].RemoveNulls();
  }
}

void QORTrdReport::GetMappedIndexes(QORListPtrQORTrdReport& reports, int position, QORRawCollint& out) {
  if (position < 1) return;
  // Collects, over all reports, the side 1 position fully matched with this side 0 position.
  // Reports with a shorter map or a partial match add nothing, and a value found twice is added
  // twice.
  for (int n = 1; n <= reports.Size(); ++n) {
    QORTrdReport* r = reports[n];
    if (!r || position > r->_RepMap[0].Size()) continue;
    const int v = r->_RepMap[0][position];
    if (v > 0) out.Append(v);
  }
}

// --- stream -------------------------------------------------------------------

int QORTrdReport::GetStreamLength() const {
  // The fixed part is 12 coefficients and the similarity at 8 bytes each (104), a map count and a
  // rep count per side (16) and the alternatives count (4), 124 in all. A map entry adds 4 bytes
  // and its tag another 4. This must stay in step with Write, as the buffer is allocated from it.
  int length = 124 + 8 * (_RepMap[0].Size() + _RepMap[1].Size());
  for (int n = 1; n <= _Alternatives.Size(); ++n)
    if (_Alternatives[n]) length += _Alternatives[n]->GetStreamLength();
  return length;
}

void QORTrdReport::Stream(unsigned char*& buffer, int& length) const {
  FillTags();
  // The caller owns the buffer and must release it with the matching global operator delete.
  buffer = static_cast<unsigned char*>(::operator new(static_cast<std::size_t>(GetStreamLength())));
  length = 0;
  Write(buffer, length);
}

void QORTrdReport::Write(unsigned char* buffer, int& position) const {
  FillTags();
  double coef[12];
  _Transformation.GetCoef(coef, 12);
  QORTrd::WriteDoubles(buffer, position, coef, 12);
  QORTrd::WriteDoubles(buffer, position, &_Similarity, 1);
  for (int s = 0; s < 2; ++s) {
    const int c = _RepMap[s].Size();
    QORTrd::WriteInt(buffer, position, c);
    for (int k = 1; k <= c; ++k) QORTrd::WriteInt(buffer, position, _RepMap[s][k]);
    QORTrd::WriteInt(buffer, position, _Rep[s].Size());
    // The reader takes one tag per map entry: tags kept from an earlier
    // search are cut or padded to that count.
    for (int k = 1; k <= c; ++k) QORTrd::WriteInt(buffer, position, static_cast<int>(TagAt(s, k)));
  }
  // Null alternatives are not written, so they must not be counted either, or the reader would
  // expect more reports than follow.
  int count = 0;
  for (int n = 1; n <= _Alternatives.Size(); ++n)
    if (_Alternatives[n]) ++count;
  QORTrd::WriteInt(buffer, position, count);
  for (int n = 1; n <= _Alternatives.Size(); ++n)
    if (_Alternatives[n]) _Alternatives[n]->Write(buffer, position);
}

HRESULT QORTrdReport::ReadStream(QORTrdByteReader& reader) { return ReadStream(reader, 0); }

HRESULT QORTrdReport::ReadStream(QORTrdByteReader& reader, int depth) {
  // Alternatives nest and the depth comes from the stream, so the recursion is bounded here. The
  // outermost report has depth 0.
  if (depth >= kMaxStreamDepth) {
    reader.Fail();
    return E_FAIL;
  }
  double coef[12], similarity = 0.0;
  reader.ReadDoubles(coef, 12);
  reader.ReadDoubles(&similarity, 1);
  QORRawCollint maps[2];
  QORRawCollQORULONG32 tags[2];
  for (int s = 0; s < 2; ++s) {
    // A count of zero or less gives an empty map: the size check and both loops are skipped, and
    // only the rep count is read for that side.
    const int c = reader.ReadInt();
    // Entries, the rep count and the tags must all be there first.
    if (c >= 1 && !reader.HasRecords(c, 8)) reader.Fail();
    if (reader.Failed()) return E_FAIL;
    for (int k = 0; k < c; ++k) maps[s].Append(reader.ReadInt());
    reader.ReadInt();  // the rep count: reps are not streamed
    for (int k = 0; k < c; ++k) tags[s].Append(static_cast<uint32_t>(reader.ReadInt()));
  }
  const int count = reader.ReadInt();
  // Each alternative is a whole report of at least the fixed part.
  if (count >= 1 && !reader.HasRecords(count, 124)) reader.Fail();
  if (reader.Failed()) return E_FAIL;
  // Everything is read into locals first. Any return before the assignments below frees the
  // alternatives read so far and leaves this report unchanged.
  std::vector<std::unique_ptr<QORTrdReport>> alternatives;
  for (int n = 0; n < count; ++n) {
    auto alt = std::make_unique<QORTrdReport>();
    if (alt->ReadStream(reader, depth + 1) != S_OK) return E_FAIL;
    alternatives.push_back(std::move(alt));
  }
  _Transformation.SetCoef(coef, 12);
  _Similarity = similarity;
  for (int s = 0; s < 2; ++s) {
    _Rep[s].RemoveAll();
    _RepMap[s] = maps[s];
    _RepTag[s] = tags[s];
  }
  DeleteAlternatives();
  // Ownership passes from the unique pointer to the list, which DeleteAlternatives later clears.
  for (auto& alt : alternatives) _Alternatives.Append(alt.release());
  return S_OK;
}

// --- dump ---------------------------------------------------------------------

void QORTrdReport::Dump(std::ostream* os) const {
  std::ostream& o = os ? *os : std::cout;
  int fully[2], partially[2], none[2];
  GetMatchedFacesCount(fully[0], fully[1], partially[0], partially[1], none[0], none[1]);
  o << "Similarity=" << _Similarity << "\n";
  o << "nbFullyMapped / nbPartiallyMapped / nbNotMapped :"
    << "\n";
  for (int s = 0; s < 2; ++s) o << "  [" << s << "] " << fully[s] << " / " << partially[s] << " / " << none[s] << "\n";
  o << "\n"
    << "Transformation=";
  _Transformation.Dump(&o);
  // Tags are printed as stored. If nothing has filled them yet, the list is empty here and the
  // lines below show 0 for each tag.
  for (int s = 0; s < 2; ++s) {
    o << "\nRepTag[" << s << "]=";
    for (int k = 1; k <= _RepTag[s].Size(); ++k) o << "[" << k << "]" << _RepTag[s][k] << ", ";
  }
  o << "\n\n";

  // Side 1 positions already printed as partners of side 0, used to flag doubles and to keep the
  // pass over map 1 from repeating a pair.
  std::vector<int64_t> seen;
  auto wasSeen = [&seen](int64_t v) { return std::find(seen.begin(), seen.end(), v) != seen.end(); };
  const QORRawCollint& map0 = _RepMap[0];
  const QORRawCollint& map1 = _RepMap[1];

  o << "-------------------- FullyMapped = " << fully[0] << "/" << fully[1] << " --------------------"
    << "\n";
  for (int k = 1; k <= map0.Size(); ++k) {
    const int v = map0[k];
    if (v <= 0) continue;
    o << "[" << 0 << "][" << k << "] " << TagAt(0, k) << "\t<->\t"
      << "[" << 1 << "][" << v << "] " << TagAt(1, v);
    if (wasSeen(v)) o << "\t# WARNING # [" << 1 << "][" << v << "]" << TagAt(1, v) << " was already mapped !";
    o << "\n";
    seen.push_back(v);
  }
  // What is left here are side 1 entries that no full match of map 0 points to, so the two maps do
  // not mirror each other at k.
  for (int k = 1; k <= map1.Size(); ++k) {
    const int v = map1[k];
    if (v <= 0 || wasSeen(k)) continue;
    o << "[" << 0 << "][" << v << "] " << TagAt(0, v) << "\t<->\t"
      << "[" << 1 << "][" << k << "] " << TagAt(1, k) << "\t# WARNING # [" << 0 << "][" << v << "]" << TagAt(0, v)
      << " was already mapped !"
      << "\n";
  }

  o << "-------------------- PartiallyMapped = " << partially[0] << "/" << partially[1] << " --------------------"
    << "\n";
  seen.clear();
  for (int k = 1; k <= map0.Size(); ++k) {
    if (map0[k] >= 0) continue;
    // Widened before negating, because the smallest int has no positive counterpart in 32 bits.
    const int64_t v = -int64_t{map0[k]};
    o << "[" << 0 << "][" << k << "] " << TagAt(0, k) << "\t<~>\t"
      << "[" << 1 << "][" << v << "] " << TagAt(1, v);
    if (wasSeen(v)) o << "\t# WARNING # [" << 1 << "][" << v << "]" << TagAt(1, v) << " was already mapped !";
    o << "\n";
    seen.push_back(v);
  }
  for (int k = 1; k <= map1.Size(); ++k) {
    if (map1[k] >= 0 || wasSeen(k)) continue;
    const int64_t v = -int64_t{map1[k]};
    o << "[" << 0 << "][" << v << "] " << TagAt(0, v) << "\t<~>\t"
      << "[" << 1 << "][" << k << "] " << TagAt(1, k);
    if (wasSeen(v)) o << "# WARNING # [" << 0 << "][" << v << "]" << TagAt(0, v) << " was already mapped !";
    o << "\n";
  }

  for (int s = 0; s < 2; ++s) {
    o << "-------------------- NotMapped[" << s << "] = " << none[s] << " --------------------"
      << "\n";
    for (int k = 1; k <= _RepMap[s].Size(); ++k)
      if (_RepMap[s][k] == 0) o << "[" << s << "][" << k << "] " << TagAt(s, k) << ", ";
    o << "\n";
  }

  for (int s = 0; s < 2; ++s) {
    // Dumping also colours the reps by kind of match. The value c differs between the sides, so
    // that matched reps of side 0 and side 1 can be told apart.
    const int c = s == 0 ? 0 : 7;
    for (int k = 1; k <= _Rep[s].Size(); ++k) {
      QORTrdRep* r = _Rep[s][k];
      if (!r) continue;
      const int v = MapAt(s, k);
      if (v > 0)
        r->PutColor(0, 15, c);
      else if (v < 0)
        r->PutColor(0, c, 15);
      else
        r->PutColor(15, c, 0);
    }
  }

  for (int n = 1; n <= _Alternatives.Size(); ++n) {
    if (!_Alternatives[n]) continue;
    o << "\n"
      << "----------"
      << "\n"
      << " Alternative[" << n << "]=";
    _Alternatives[n]->Dump(&o);
  }
}
