/*
 * Keeps records describing a geometry object and the feature it belongs to, prints them as
 * fixed-width or comma-separated rows, and indexes them in hash tables. The three tables share
 * ownership and lookup through QORZULItfNames and differ in their key: a pair of tags, a spec
 * number with a second key, or a type name. Their hash and compare functions raise an error on a
 * record that lacks its key, so the key must be set before Insert or Locate. A table deletes the
 * records it still holds when it is destroyed. DumpSetOfChar also reads the type table of the
 * measure singleton to complete instance rows.
 */
#include "QORMathematics/QORZULItfName.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>

#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "kernel/memory/QORZULPooledNew.h"

QORZUL_DEFINE_POOLED_NEW_N(QORZULItfName, "G7XP", 10)
QORZUL_DEFINE_POOLED_NEW_N(QORZULItfNameByTag, "G7XP", 10)
QORZUL_DEFINE_POOLED_NEW_N(QORZULItfNameByDiezele, "G7XP", 10)
QORZUL_DEFINE_POOLED_NEW_N(QORZULItfNameByType, "G7XP", 10)

uint32_t QORZULItfName::_HistoryCounter = 0;
uint32_t QORZULItfNames::_HistoryCounter = 0;

namespace {

constexpr const char* kSource = R"(Mathematics\QORZULKernel.m\src\QORZULItfName)";

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Measures the text with a first vsnprintf, then writes it into a string of exactly that length.
// Empty text and a formatting error both give an empty string.
std::string Format(const char* format, ...) {
  va_list a, b;
  va_start(a, format);
  // The measuring call uses up its va_list, so the writing call needs a copy taken beforehand.
  va_copy(b, a);
  int n = std::vsnprintf(nullptr, 0, format, a);
  va_end(a);
  std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, b);
  va_end(b);
  return s;
}

// setw pads short text but does not shorten long text; cutting first keeps the columns aligned.
std::string Cut(std::string s, int w) {
  if (static_cast<int>(s.size()) > w) s.resize(static_cast<size_t>(w));
  return s;
}

// The hash and compare functions reach their records through this check; the dereference relies on
// QORZULnull not returning.
const QORZULItfName& Record(void* p) {
  if (!p) QORZULnull(kSource, 40);
  return *static_cast<const QORZULItfName*>(p);
}

}  // namespace

// ---- the record

QORZULItfName::QORZULItfName(const _QORZULItfIdentifier& id, const char* featureName)
    : _GeometryName(id.geometryName),
      _Tag(id.tag),
      _Tag2(id.tag2),
      _FeatureName(featureName ? featureName : ""),
      _Flags(AliveMarker | (id.identity > 0 ? Loaded : 0u)),
      _Serial(++_HistoryCounter) {}

QORZULItfName::~QORZULItfName() {
  // A destructor cannot raise: a second destruction stops the process.
  if ((_Flags & AliveMarker) != AliveMarker)
    QORFatalErrorSimple("(_Flags & 0xF000) == 0xF000", kSource, 97);
  // Clearing the marker is what lets a second destruction be noticed by the test above.
  _Flags &= ~static_cast<uint32_t>(AliveMarker);
  _SpecNumber = 0;
  _SpecKey2 = 0;
  _ParentElement = 0;
  if (_Transient) _Transient->Release();
  _Transient = nullptr;
  _GMData = QORPEVMeasureGMData();
}

// Names and tags are replaced, while the feature name, serial and counts stay. Since
// QORZULItfNameByTag hashes _Tag and _Tag2, a record must be out of such a table while they
// change, or it can no longer be found.
void QORZULItfName::SetObject(const _QORZULItfIdentifier& id) {
  _Tag = id.tag;
  _Tag2 = id.tag2;
  if (id.identity > 0) _Flags |= Loaded;
  else _Flags &= ~static_cast<uint32_t>(Loaded);
  _GeometryName = id.geometryName;
}

// The record holds one reference on a non-null interface, given back here on replacement or in the
// destructor. Passing null just drops it.
void QORZULItfName::SetTransient(QORBaseUnknown* transient) {
  if (transient == _Transient) return;
  // The new reference first: the old interface may own the new one.
  if (transient) transient->AddRef();
  if (_Transient) _Transient->Release();
  _Transient = transient;
}

// A dimension of zero or less turns the sum into -1 for good, while the results are still counted.
// From a sum of 0, the dimensions 3, 2, 0, 4 give 3, 5, -1, -1 and add 4 to the count.
void QORZULItfName::AddCumulatedDimOfWorkingResult(int dim) {
  ++_WorkingResultCount;
  if (_CumulatedDim < 0) return;
  _CumulatedDim = dim > 0 ? _CumulatedDim + dim : -1;
}

// Bits of mode choose the columns: 1 adds the feature part, 16 reduces that part to a narrow spec
// number, 4 adds the two levels and 2 leaves out the line end. The widths must match those in
// DumpBetween.
void QORZULItfName::Dump(std::ostream& os, unsigned int mode) const {
  const bool known = _Flags & FeatureStatusKnown;
  os << std::left << "|" << std::setw(32) << _GeometryName.GetString() << ((_Flags & Loaded) ? " " : "*") << "|";
  os << std::setw(64) << _Type.GetString() << " |";
  if (mode & 1) {
    const int w = (mode & 16) ? 8 : 16;
    // Becomes true exactly when bit 16 is set, with or without a spec number, so the narrow form
    // has no scope or feature columns.
    bool partDone = false;
    if (_SpecNumber) {
      if (mode & 16) {
        os << std::right << std::setw(w) << _SpecNumber << "|";
        partDone = true;
      } else {
        std::string text;
        if (known)
          text = (_Flags & NoFeature) ? std::string("No Feature")
                                      : Format("%s%s #%d", (_Flags & Aggregated) ? "!AGG" : "",
                                               (_Flags & Updated) ? "!UPD" : "", static_cast<int>(_SpecNumber));
        // Status and number share 16 characters: "!AGG!UPD #1234567" has 17 and loses its last
        // digit.
        os << std::right << std::setw(w) << Cut(text, w) << "|";
      }
    } else {
      os << std::string(static_cast<size_t>(w), ' ') << "|";
      partDone = (mode & 16) != 0;
    }
    if (!partDone) {
      if (_ScopeElement) {
        std::string text = Format("%s *%d", known && (_Flags & Active) ? "!ACTIF" : "", static_cast<int>(_ScopeElement));
        os << std::right << std::setw(w) << Cut(text, w) << "|";
      } else {
        os << std::string(static_cast<size_t>(w), ' ') << "|";
      }
      // 32 characters, a blank and 32 more make the 65 that DumpBetween reserves for the feature
      // title.
      os << std::left << std::setw(32) << _FeatureName.GetString() << " " << std::setw(32) << _Type.GetString() << "|";
    }
  }
  if (mode & 4) {
    os << std::right;
    if (_CfgLevel < 1) os << "      ";
    else os << std::setw(6) << _CfgLevel;
    os << "|";
    if (_ResultLevel < 1) os << "      ";
    else os << std::setw(6) << _ResultLevel;
    os << "|";
  }
  os << std::left;
  if (!(mode & 2)) os << '\n';
  os << std::flush;
}

// Kind 0 draws a rule of dashes, kind 1 writes the column titles, and other kinds leave the cells
// blank. Empty titles padded with the fill character produce the rule, so one sequence of columns
// serves all kinds.
void QORZULItfName::DumpBetween(std::ostream& os, unsigned int mode, short kind) {
  if (kind == 0) {
    // C and C++ streams buffer separately; flushing them before a rule keeps earlier output ahead
    // of the table.
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout << std::flush;
    std::cerr << std::flush;
    os << std::flush;
  }
  const char fill = kind == 0 ? '-' : ' ';
  const char* sep = kind == 0 ? "+" : "|";
  auto title = [kind](const char* t) { return kind == 1 ? t : ""; };
  const char oldFill = os.fill(fill);
  os << std::left << sep << std::setw(32) << title("GeometryName") << fill << sep << std::setw(64) << title("Type")
     << fill << sep;
  if (mode & 1) {
    const int w = (mode & 16) ? 8 : 16;
    os << std::setw(w) << title("# Spec") << sep;
    if (!(mode & 16))
      os << std::setw(w) << title("* Scope") << sep << std::setw(65) << title("Name and Type of Feature") << sep;
  }
  if (mode & 4) os << std::setw(6) << title("FeaLvl") << sep << std::setw(6) << title("GeoLvl") << sep;
  if (!(mode & 2)) os << '\n';
  os << std::flush;
  // Unlike the width, the fill character stays set on a stream, so the caller's one is put back.
  os.fill(oldFill);
}

// Writes one comma-separated row. A record without identity (no TypeRecord flag in type mode,
// otherwise zero tag, spec number and scope) yields the row of titles instead. Titles and values
// line up only if both rows are written with the same mode and the same state of the 0x100 bit
// read below.
void QORZULItfName::DumpSetOfChar(QORechSetOfChar& out, unsigned int mode, int section) const {
  const bool typeMode = mode & 64;
  const bool header = typeMode ? !(_Flags & TypeRecord) : (_Tag == 0 && _SpecNumber == 0 && _ScopeElement == 0);
  std::string row;
  // Title and value of a field must contain the same number of commas, or the following columns
  // shift; hence ",," for an empty pair.
  auto field = [&](const char* title, const std::string& value) { row += header ? std::string(title) : value; };

  QORPEVMeasure* measure = QORPEVMeasure::GetSingleton(false);
  const bool userExit = measure && (measure->GetW2() & 0x100);
  // Instance rows borrow the counts they lack from their type's record.
  const QORZULItfName* typeRecord = nullptr;
  // The first type record with the same type name is taken; without a singleton or a type table
  // nothing is borrowed.
  if (!typeMode && !header && measure) {
    if (const QORZULItfNameByType* types = measure->GetTypeTable())
      for (int i = 0; i < types->Size() && !typeRecord; ++i)
        if (types->Get(i)->_Type == _Type) typeRecord = types->Get(i);
  }
  auto counts = [&](uint32_t own, uint32_t QORZULItfName::*member) {
    return own || !typeRecord ? own : typeRecord->*member;
  };
  auto gmPair = [&](uint64_t a, uint64_t b, uint64_t QORPEVMeasureGMData::*ma, uint64_t QORPEVMeasureGMData::*mb) {
    // The pair is borrowed only when both numbers are zero, so numbers of two records never mix:
    // own 0 and 3 stay "0,3,", while own 0 and 0 with 5 and 2 in the type record give "5,2,".
    if (!a && !b && typeRecord) a = typeRecord->_GMData.*ma, b = typeRecord->_GMData.*mb;
    return a || b ? Format("%llu,%llu,", static_cast<unsigned long long>(a), static_cast<unsigned long long>(b))
                  : std::string(",,");
  };
  auto results = [&] {
    uint32_t wrc = counts(_WorkingResultCount, &QORZULItfName::_WorkingResultCount);
    int32_t dim = _CumulatedDim || !typeRecord ? _CumulatedDim : typeRecord->_CumulatedDim;
    field("#GMRoot,", wrc ? Format("%lu,", static_cast<unsigned long>(wrc)) : ",");
    // The average is left as a division: a sum of 6 over 3 results gives "=6/3,". A negative sum,
    // meaning that some dimension was not positive, gives "-1,".
    field("GeometricalDimension,", dim > 0 && wrc > 0 ? Format("=%ld/%lu,", static_cast<long>(dim),
                                                               static_cast<unsigned long>(wrc))
                                   : dim < 0        ? std::string("-1,")
                                                    : std::string(","));
    if (userExit)
      field("# GM Lean, # GM Locked,",
            gmPair(_GMData.lean, _GMData.locked, &QORPEVMeasureGMData::lean, &QORPEVMeasureGMData::locked));
    field("#GM New,#GM Deleted,",
          gmPair(_GMData.created, _GMData.deleted, &QORPEVMeasureGMData::created, &QORPEVMeasureGMData::deleted));
  };
  const std::string updates = _UpdateCount || _UpToDateCount
                                  ? Format("%lu,%lu,", static_cast<unsigned long>(_UpdateCount),
                                           static_cast<unsigned long>(_UpToDateCount))
                                  : std::string(",,");
  const std::string status =
      (_Flags & NoFeature) ? std::string("No Feature,")
                           : Format("%s%s,", (_Flags & Aggregated) ? "!AGG" : "", (_Flags & Updated) ? "!UPD" : "");

  if (mode & 8) row += ",";
  if (typeMode) {
    field("Type,", _Type.GetString() + ",");
    field("#Update,#IsUpToDate,", updates);
    if (mode & 32) results();
  } else {
    if (mode & 1) {
      field("Type,", _Type.GetString() + ",");
      field("Name,", _FeatureName.GetString() + ",");
      field("Diezele,", Format("%lu,", static_cast<unsigned long>(_SpecNumber)));
      field("Tag,", _Tag ? Format("%lu,", static_cast<unsigned long>(_Tag)) : ",");
    }
    if (mode & 32) {
      field("WorkingTag,", _WorkingTag ? Format("%lu,", static_cast<unsigned long>(_WorkingTag)) : ",");
      results();
    }
    if (mode & 1) {
      field("FeatureStatus,", status);
      // Both element columns depend on _ScopeElement, so they are filled or left empty together.
      field("ParentEle,", _ScopeElement ? Format("%lu,", static_cast<unsigned long>(_ParentElement)) : ",");
      field("BrpEle,", _ScopeElement ? Format("%lu,", static_cast<unsigned long>(_ScopeElement)) : ",");
    }
    if (mode & 4)
      field("CfgLevel,ResultLevel,",
            _CfgLevel > 0 || _ResultLevel > 0 ? Format("%d,%d,", _CfgLevel, _ResultLevel) : std::string(",,"));
    field("Loaded,ObjectName,", Format("%c,", (_Flags & Loaded) ? 'R' : 'C') + _GeometryName.GetString() + ",");
    field("#Update,#IsUpToDate,", updates);
    field("$History,", _Serial ? Format("%d,", static_cast<int>(_Serial)) : ",");
  }
  // The row ends with a section marker and a line feed, title rows included; a section other than
  // -1 and 0 counts as closing.
  row += section == -1 ? "@RunningSummary,\n" : section == 0 ? "@RunningInstances,\n" : "@Closing,\n";
  out.Fill(row.data(), row.size());
}

// ---- the tables

QORZULItfNames::QORZULItfNames(const _QORZULItfInputData& input, QORZULHashKeyFunction hash,
                               QORZULHashCompareFunction compare, int size)
    : QORZULHashTable(size, hash, compare),
      _InputValue(input.value),
      _InputText(input.text),
      _Serial(++_HistoryCounter) {}

// The pointers are dropped after the deletes so that the base table is not left holding destroyed
// records.
QORZULItfNames::~QORZULItfNames() {
  for (int i = QORZULHashTable::Size(); i-- > 0;) delete Get(i);
  RemoveAll();
}

// The table takes ownership: the record must come from new and may sit in only one of these tables
// at a time.
int QORZULItfNames::Insert(QORZULItfName* record) {
  if (!record) QORZULnull(kSource, 301);
  return QORZULHashTable::Insert(record);
}

// The argument serves as a probe and needs only the key fields of the table; the result is the
// stored record, or null.
QORZULItfName* QORZULItfNames::Locate(QORZULItfName* record) const {
  void** entry = QORZULHashTable::Locate(record);
  return entry ? static_cast<QORZULItfName*>(*entry) : nullptr;
}

// Nothing is deleted here, so a removed record is again the caller's to delete.
int QORZULItfNames::Remove(QORZULItfName* record) { return QORZULHashTable::Remove(record); }

QORZULItfNameByTag::QORZULItfNameByTag(const _QORZULItfInputData& input, int size)
    : QORZULItfNames(input, &Hash, &Compare, size) {}

// Different pairs may share a hash: _Tag2 1 with _Tag 1 gives 8192 + 1 = 8193, as does _Tag2 0
// with _Tag 8193. Compare then tells them apart.
unsigned int QORZULItfNameByTag::Hash(void* p) {
  const QORZULItfName& r = Record(p);
  if (!r._Tag) QORZULnull(kSource, 330);
  return (r._Tag2 << 13) + r._Tag;
}

// The result says only equal (0) or different (1); it gives no order to sort by.
int QORZULItfNameByTag::Compare(void* a, void* b) {
  const QORZULItfName &x = Record(a), &y = Record(b);
  if (!x._Tag || !y._Tag) QORZULnull(kSource, 337);
  return x._Tag == y._Tag && x._Tag2 == y._Tag2 ? 0 : 1;
}

QORZULItfNameByDiezele::QORZULItfNameByDiezele(const _QORZULItfInputData& input, int size)
    : QORZULItfNames(input, &Hash, &Compare, size) {}

// _SpecKey2 is left out of the hash, so records with the same number collide and are separated by
// Compare.
unsigned int QORZULItfNameByDiezele::Hash(void* p) {
  const QORZULItfName& r = Record(p);
  if (!r._SpecNumber) QORZULnull(kSource, 348);
  return r._SpecNumber;
}

int QORZULItfNameByDiezele::Compare(void* a, void* b) {
  const QORZULItfName &x = Record(a), &y = Record(b);
  if (!x._SpecNumber || !y._SpecNumber) QORZULnull(kSource, 355);
  return x._SpecNumber == y._SpecNumber && x._SpecKey2 == y._SpecKey2 ? 0 : 1;
}

QORZULItfNameByType::QORZULItfNameByType(const _QORZULItfInputData& input, int size)
    : QORZULItfNames(input, &Hash, &Compare, size) {}

// The flag is required because instance records carry a _Type too and must not enter this table.
unsigned int QORZULItfNameByType::Hash(void* p) {
  const QORZULItfName& r = Record(p);
  if (!(r._Flags & QORZULItfName::TypeRecord)) QORZULnull(kSource, 366);
  return r._Type.ComputeHashKey();
}

int QORZULItfNameByType::Compare(void* a, void* b) {
  const QORZULItfName &x = Record(a), &y = Record(b);
  if (!(x._Flags & QORZULItfName::TypeRecord) || !(y._Flags & QORZULItfName::TypeRecord)) QORZULnull(kSource, 373);
  // A result of 2 from the string comparison is taken as equality and turned into the 0 that the
  // hash table expects.
  return x._Type.Compare(y._Type) == 2 ? 0 : 1;
}
