// Report sections of the cockpit and of the handled objects: the working
// features, the cockpit operation report "@Operations"/"@OpRelations" (and
// its reader, which tools use to merge runs) and the GM-type files.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "QORMathematics/QORZULItfName.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "instrumentation/reports/QORPEVReportFiles.h"
#include "instrumentation/reports/QORPEVReportText.h"
#include "QORMathematics/QORZULCockpitTable.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysReportFile.h"
#include "platform/hostsys/QORSysWholeFile.h"

using namespace QORPEVOption;
using qor::reports::Cell;
using qor::reports::Out;

namespace {

// uint64_t may be unsigned long on some platforms, while %llu needs exactly unsigned long long.
unsigned long long U(uint64_t v) { return static_cast<unsigned long long>(v); }

// --- working features

void DumpSet(QORechSetOfChar& b, const QORZULItfNames& set, unsigned int flags, int j, bool byType) {
  // The sort works on a local list of pointers, so the order of the set itself does not change.
  QORListPtrQORZULItfName list;
  for (int i = 0; i < set.Size(); ++i)
    if (QORZULItfName* n = set.Get(i)) list.Append(n);
  if (byType)
    list.QuickSort([](QORZULItfName* a, QORZULItfName* c) { return QORPEVCompareNamesByType(a, c); });
  else
    list.QuickSort([](QORZULItfName* a, QORZULItfName* c) { return QORPEVCompareNamesByInstance(a, c); });
  const QORZULItfName columns(_QORZULItfIdentifier(), "");
  columns.DumpSetOfChar(b, flags, j);
  for (int i = 1; i <= list.Size(); ++i) list[i]->DumpSetOfChar(b, flags, j);
}

// --- cockpit operation report

std::string Texts(const QORZULCockpit* e) {
  // Domain first, then operation, joined by the dash that EntryOf splits on when the report is
  // read back.
  if (!e) return "-";
  return Cell(e->_Context._Type) + "-" + Cell(e->_Context._Name);
}

// A counter column: empty for 0.
void Column(std::string& row, uint64_t v) {
  // The empty column reads back as 0, because ReadUnsigned returns 0 for a text that does not
  // start with a digit.
  if (v) row += std::to_string(v);
  row += ",";
}

// #Lean to #Locked.
void Counters(std::string& row, const QORZULCockpit* e) {
  // Appends seven columns in the order of both header lines; a change here must be matched in the
  // two headers and in the column indexes of GetCockpitReporting. The two "All" columns are sums:
  // 4 created and 3 created elsewhere give #New 4 and #AllNew 7.
  Column(row, e->_Lean);
  if (e->_LeanWorkingSetDelta) row += std::to_string(e->_LeanWorkingSetDelta);
  row += ",";
  Column(row, e->_Created);
  Column(row, e->_Deleted);
  Column(row, e->_Created + e->_OtherCreated);
  Column(row, e->_Deleted + e->_OtherDeleted);
  Column(row, e->_Locked);
}

// The format may hold up to three %llu. With two, the third argument is passed and ignored, which
// is why it can default to 0.
std::string Printf(const char* format, unsigned long long a, unsigned long long b, unsigned long long c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Numbers of a row read back: digits only (an optional sign for the signed
// one); anything else, or a value out of range, reads as 0.
uint64_t ReadUnsigned(const char* s) {
  // The first character is tested here because strtoull itself would skip leading blanks and
  // accept a minus sign, turning "-1" into the largest value.
  if (!s || *s < '0' || *s > '9') return 0;
  // strtoull sets errno on overflow but does not clear it on success, so an older ERANGE would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(s, &end, 10);
  if (errno == ERANGE || (end && *end != '\0')) return 0;
  return v;
}

int64_t ReadSigned(const char* s) {
  if (!s || !*s) return 0;
  // The character after the sign must be a digit: "-12" gives -12, while "--1" and "- 1" give 0.
  const char* digits = (*s == '-' || *s == '+') ? s + 1 : s;
  if (*digits < '0' || *digits > '9') return 0;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  if (errno == ERANGE || (end && *end != '\0')) return 0;
  return v;
}

// The entry "Domain-Operation" of a column, found or made in the table.
QORZULCockpit* EntryOf(QORZULCockpitTable& table, char* text) {
  // Splits at the first dash and overwrites it in the caller's buffer. "Part-Undo-All" becomes
  // domain "Part" and operation "Undo-All"; without a dash the whole text is the domain and the
  // operation is empty.
  char* dash = std::strchr(text, '-');
  const char* operation = "";
  if (dash) {
    *dash = '\0';
    operation = dash + 1;
  }
  QORZULCockpit* e = table.FindOrInsert(new QORZULCockpit(operation, text, nullptr));
  if (!e->_Index) QORZULnull();
  return e;
}

// The section a tag line opens: 1 "@Operations", 2 "@OpRelations", else 0.
// The tag is the line's first column (the writer puts the column names after
// it on the same line).
int SectionOf(const char* line) {
  // Comparing the length as well as the text keeps a longer tag such as "@OperationsX" from
  // matching. A tag with no comma after it still matches, since strcspn then returns the length of
  // the line.
  const size_t n = std::strcspn(line, ",");
  if (n == 11 && !std::strncmp(line, "@Operations", n)) return 1;
  if (n == 12 && !std::strncmp(line, "@OpRelations", n)) return 2;
  return 0;
}

}  // namespace

// The two orders of name records.
int QORPEVCompareNamesByInstance(const QORZULItfName* a, const QORZULItfName* b) {
  if (!a || !b) QORZULnull();
  // Compares instead of subtracting, so large values cannot overflow and flip the order. The keys
  // are tried in turn and the first that differs decides.
  auto order = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (int c = order(a->_SpecKey2, b->_SpecKey2)) return c;
  if (int c = order(a->_SpecNumber, b->_SpecNumber)) return c;
  if (int c = order(a->_Tag2, b->_Tag2)) return c;
  if (int c = order(a->_ParentElement, b->_ParentElement)) return c;
  if (int c = order(a->_ScopeElement, b->_ScopeElement)) return c;
  return order(a->_Tag, b->_Tag);
}

int QORPEVCompareNamesByType(const QORZULItfName* a, const QORZULItfName* b) {
  if (!a || !b) QORZULnull();
  // Types ascend, but within one type the larger update count comes first, then the larger lean
  // value: of two records of the same type with counts 5 and 9, the one with 9 is listed first.
  if (int c = a->_Type.SortCompare(b->_Type)) return c < 0 ? -1 : 1;
  if (a->_UpdateCount != b->_UpdateCount) return a->_UpdateCount > b->_UpdateCount ? -1 : 1;
  if (a->_GMData.lean != b->_GMData.lean) return a->_GMData.lean > b->_GMData.lean ? -1 : 1;
  return 0;
}

void QORPEVMeasureGlobal::SetUpdatedStatusReporting(QORechSetOfChar& b) {
  // _TypeTable is reached through the derived class, so this object must really be a
  // QORPEVMeasure.
  auto* self = static_cast<QORPEVMeasure*>(this);
  const int n = static_cast<int>(_FeatureSets.size());
  // One loop covers three sources: -1 is the table by types, 0 the first name table, and 1 to n
  // the feature sets, stored at index j - 1. A missing or empty set writes no tag line.
  for (int j = -1; j <= n; ++j) {
    const QORZULItfNames* set = j == -1  ? self->_TypeTable
                                : j == 0 ? static_cast<const QORZULItfNames*>(_NameTables[0])
                                         : _FeatureSets[static_cast<size_t>(j - 1)];
    if (!set || set->Size() == 0) continue;
    // The type table gets flags 0x69 and the other sets 0x29; W1_FeatLevel adds 0x4, giving 0x6D
    // and 0x2D.
    unsigned int flags = 0x9 | ((_W1 & W1_FeatLevel) ? 0x4 : 0) | (j == -1 ? 0x60 : 0x20);
    const std::string text = Cell(set->_InputText);
    if (j == -1)
      Out(b, "@WorkingFeaturesByTypes,%llu,%s,\n", U(set->_InputValue), text.c_str());
    else if (j == 0)
      Out(b, "@WorkingFeaturesByInstances,,%llu,%s,\n", U(set->_InputValue), text.c_str());
    else
      Out(b, "@WorkingFeatures,,%lld,%llu,%s,\n", static_cast<long long>(j), U(set->_InputValue), text.c_str());
    DumpSet(b, *set, flags, j, j == -1);
  }
  // The feature sets are owned here and end with the report; the type table and the name table are
  // left in place. Clearing the vector drops the freed pointers.
  for (QORZULItfNames* set : _FeatureSets) delete set;
  _FeatureSets.clear();
}

// --- cockpit operation report

void QORPEVMeasureGlobal::FlushCockpitGraph(QORechSetOfChar& b) {
  QORZULCockpitTable* table = _CurrentCockpit;
  if (!table) return;
  uint64_t created = 0, deleted = 0;
  const QORListPtrQORZULCockpit& list = table->GetList();
  // Pair entries describe a caller and callee relation and are left out of the totals. The sums
  // are taken before the Admin rows are added, so those rows do not count towards them.
  for (int i = 1; i <= list.Size(); ++i)
    if (const QORZULCockpit* e = list[i]; e && !e->IsPair()) {
      created += e->_Created;
      deleted += e->_Deleted;
    }
  // Finds or adds the "Admin" row of the given operation. Since the row may already be in the
  // table, for example from a merged report, the callers add to its counters instead of setting
  // them.
  auto admin = [table](const char* operation) {
    QORZULCockpit* e = table->FindOrInsert(new QORZULCockpit(operation, "Admin", nullptr));
    if (!e->_Index) QORZULnull();
    return e;
  };
  // Unsigned subtraction would wrap when the second value is larger. With 100 objects created in
  // total and 97 found in the rows, LackLifeCycle gets 3, and 97 against 100 gives the same 3.
  auto distance = [](uint64_t x, uint64_t y) { return x > y ? x - y : y - x; };
  if (_NbCreated != created || _NbDeleted != deleted) {
    QORZULCockpit* e = admin("LackLifeCycle");
    ++e->_Calls;
    e->_Created += distance(_NbCreated, created);
    e->_Deleted += distance(_NbDeleted, deleted);
  }
  if (_NbCreated != _NbDeleted) {
    QORZULCockpit* e = admin("CurrentLeaks");
    ++e->_Calls;
    // Only the surplus side is filled: 100 created and 90 deleted add 10 to the created column,
    // and the reverse adds 10 to the deleted one.
    if (_NbCreated > _NbDeleted)
      e->_Created += _NbCreated - _NbDeleted;
    else
      e->_Deleted += _NbDeleted - _NbCreated;
  }
  if (_NbCreatedOutside || _NbDeletedOutside) {
    QORZULCockpit* e = admin("OutsideStack");
    ++e->_Calls;
    e->_Created += _NbCreatedOutside;
    e->_Deleted += _NbDeletedOutside;
    // Reset once moved into the row, so that the next flush does not report them again.
    _NbCreatedOutside = _NbDeletedOutside = 0;
  }
  // Must run before the delete below, because the rows are written from the table's entries.
  QORPEVMeasure::SetReporting(table, b);
  _CurrentCockpit = nullptr;
  delete table;  // frees its entries
}

void QORPEVMeasure::SetReporting(QORZULCockpitTable* table, QORechSetOfChar& b) {
  if (!table || table->GetNumberOfIndex() == 0) return;
  // Sorted twice below, once for each section, as a copy, so the table keeps its own order.
  QORListPtrQORZULCockpit list = table->GetList();
  Out(b, "@Operations,Domain-Operation,#Callers,Comment,#Calls,#Lean,#LeanDeltaWorkingSet, #New,#Del, #AllNew,#AllDel,"
         "#Locked,\n");
  list.QuickSort([](QORZULCockpit* x, QORZULCockpit* y) { return SortQORZULCockpitByString(x, y); });
  for (int i = 1; i <= list.Size(); ++i) {
    const QORZULCockpit* e = list[i];
    if (!e || e->IsPair()) continue;
    std::string row;
    // Written as a spreadsheet formula for the mean depth. Keeping the sum and the count apart
    // lets runs be merged exactly: "=12/5" and "=8/3" add up to 20 over 8, a mean of 2.5, which
    // two finished averages could not give.
    if (e->_Calls && e->_DepthSum) row += Printf("=%llu/%llu", U(e->_DepthSum), U(e->_Calls));
    row += ",";
    row += Texts(e) + ",";
    Column(row, e->_Callers);
    // The text must stay free of commas: the reader splits at every comma and takes no notice of
    // quotes.
    row += Printf("\"<>  ->(%llu)  (%llu)->  \",", U(e->_Calls), U(e->_Callers));
    row += std::to_string(e->_Calls) + ",";
    Counters(row, e);
    row += "\n";
    Out(b, row);
  }
  Out(b, "@OpRelations,Domain-Operation(Callee),#CalledBy,Comment,Domain-Operation(Caller),#Lean,#LeanDeltaWorkingSet,"
         "#New,#Del,#AllNew,#AllDel,#Locked,\n");
  list.QuickSort([](QORZULCockpit* x, QORZULCockpit* y) { return SortQORZULCockpitByMeanDepth(x, y); });
  for (int i = 1; i <= list.Size(); ++i) {
    const QORZULCockpit* e = list[i];
    if (!e || !e->IsPair()) continue;
    std::string row = Printf("=%llu/%llu,", U(e->_DepthSum), U(e->_Calls));
    row += Texts(e->_Callee) + ",";
    Column(row, e->_Calls);
    // A pair must have both its callee and its caller set, since both are dereferenced here.
    row += Printf("\"==> %llu-(%llu)->%llu \",", U(e->_Callee->_Calls), U(e->_Calls), U(e->_Caller->_Calls));
    row += Texts(e->_Caller) + ",";
    Counters(row, e);
    row += "\n";
    Out(b, row);
  }
}

// Adds the rows to what the table already holds, so reading several reports one after another
// merges them. Returns the number of rows taken; rows that are skipped do not count.
int QORPEVMeasure::GetCockpitReporting(QORZULCockpitTable* table, const QORListValQORUnicodeString& lines) {
  if (!table || lines.Size() == 0) return 0;
  int taken = 0;
  char buffer[4096];
  for (int l = 1; l <= lines.Size(); ++l) {
    std::memset(buffer, 0, sizeof buffer);
    const std::string& text = lines[l].GetString();
    // At most 4095 bytes are copied into the zeroed buffer, so the last byte stays zero and the
    // string searches below always end.
    std::memcpy(buffer, text.data(), text.size() < sizeof buffer - 1 ? text.size() : sizeof buffer - 1);
    if (buffer[0] == '\0' || buffer[0] == '@') continue;
    // Steps over the formula sign, so that "=12/5" is read as 12 and 5.
    char* at = buffer[0] == '=' ? buffer + 1 : buffer;
    // Columns 1 to 11, each ended by a comma inside the buffer: a row cut
    // short (a truncated file) is skipped rather than read with a partial
    // last number.
    char* column[11];
    int found = 0;
    while (found < 11) {
      char* comma = std::strchr(at, ',');
      if (!comma) break;
      *comma = '\0';
      column[found++] = at;
      at = comma + 1;
    }
    if (found < 11) continue;
    uint64_t a = 0, calls = 0;
    // Cutting at the slash leaves two separate numbers: the count after it goes to calls, and
    // column[0] now holds just the depth sum.
    if (char* slash = std::strchr(column[0], '/')) {
      *slash = '\0';
      calls = ReadUnsigned(slash + 1);
    }
    a = ReadUnsigned(column[0]);
    QORZULCockpit* callee = EntryOf(*table, column[1]);
    const uint64_t callers = ReadUnsigned(column[2]);
    QORZULCockpit* target = callee;
    // The row tells its own kind: this column is a plain number in "@Operations" and a
    // "Domain-Operation" caller in "@OpRelations". For a relation, both ends are found or made
    // first, and the counters then go to the pair instead of the callee.
    if (std::strchr(column[4], '-')) {
      QORZULCockpit* caller = EntryOf(*table, column[4]);
      target = table->FindOrInsert(new QORZULCockpit(caller, callee));
      if (!target->_Index || !target->_Callee) QORZULnull();
    } else if (target->_Callee) {
      QORZULnull();
    }
    target->_Calls += calls;
    target->_Lean += ReadUnsigned(column[5]);
    target->_LeanWorkingSetDelta += ReadSigned(column[6]);
    target->_Created += ReadUnsigned(column[7]);
    target->_Deleted += ReadUnsigned(column[8]);
    target->_OtherCreated += ReadUnsigned(column[9]);
    target->_OtherDeleted += ReadUnsigned(column[10]);
    target->_DepthSum += a;
    // In a relation row the third column repeats the number of calls, so it is not added as
    // callers.
    if (!target->IsPair()) target->_Callers += callers;
    ++taken;
  }
  return taken;
}

// Returns -1 if the file could not be read, otherwise the number of rows taken, which is 0 for a
// file without usable rows.
int QORPEVMeasure::GetReporting(QORZULCockpitTable* table, const QORUnicodeString& fileName) {
  // Read whole before any row is taken: a FIFO or device in the file's place
  // is refused at once, and a file above the limit changes nothing.
  constexpr std::size_t kMaxReportBytes = std::size_t(64) << 20;
  std::string text;
  if (qor::hostsys::ReadRegularFile(qor::hostsys::NativePath(fileName.ConvertToChar()), kMaxReportBytes, text) !=
      qor::hostsys::FileRead::Read)
    return -1;
  int total = 0;
  int section = 0;
  QORListValQORUnicodeString lines;
  auto endSection = [&] {
    // Rows ahead of the first tag, or under a tag SectionOf does not know, have section 0 and are
    // dropped. Which of the two known sections it was need not be passed on, as each row shows its
    // kind.
    if (lines.Size() > 0 && section != 0) total += GetCockpitReporting(table, lines);
    lines.RemoveAll();
  };
  // Rows are read as through a 4096-byte line buffer: a line longer than
  // 4094 bytes is not a row and is dropped whole, so that a piece of it
  // starting with "@" cannot end a section. Zero bytes stay in their line.
  constexpr std::size_t kLongestLine = 4094;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lf = text.find('\n', at);
    const std::size_t stop = lf == std::string::npos ? text.size() : lf + 1;
    const std::size_t from = at;
    // Advanced before the length test, so that dropping a line still moves the loop forward.
    at = stop;
    // The line feed is not counted but a carriage return is: 4094 bytes plus the line feed are
    // kept, 4095 are dropped.
    if (stop - from - (lf == std::string::npos ? 0 : 1) > kLongestLine) continue;
    // The trimming stops at one byte, so line[0] below is always there. A blank line stays as a
    // single line-end character and is later skipped for having no columns.
    std::size_t n = stop - from;
    while (n > 1 && (text[from + n - 1] == '\n' || text[from + n - 1] == '\r')) --n;
    const std::string line = text.substr(from, n);
    if (line[0] == '@') {
      endSection();
      section = SectionOf(line.c_str());
    } else {
      lines.Append(QORUnicodeString(line));
    }
  }
  // The last section has no tag after it to end it.
  endSection();
  return total;
}

// --- GM-type files

void QORPEVMeasureGlobal::FlushGMTypes(QORechSetOfChar&) {
  QORUnicodeString home;
  if (_ObjectTypes && QORPEVMeasure::HasHomeDirectory(home)) {
    const char* fw = QORZULIsUnderJQT::GetFwName();
    const char* test = QORZULIsUnderJQT::GetJQTName();
    std::string label = fw ? fw : "";
    // With both names the label is "fw_test"; without a test name it is the framework name alone.
    if (test && *test) label += std::string("_") + test;
    const std::string directory = home.GetString() + "QORGeoFactory";
    for (int t = 1; t <= _ObjectTypes->Size(); ++t) {
      auto* contexts = static_cast<QORZULCockOperationContextTable*>(_ObjectTypes->GetValue(t));
      const std::string type = _ObjectTypes->GetKey(t)->GetString();
      // The type name comes from the caller: one file-name component only.
      const std::string file = qor::reports::NamePart(type);
      int f = 0;
      if (contexts && !file.empty() && qor::reports::EnsureDirectory(directory) &&
          qor::hostsys::OpenReportFile((directory + "\\" + file + ".csv").c_str(), "a", &f) == S_OK && f > 0) {
        for (int i = 1; i <= contexts->GetNumberOfIndex(); ++i) {
          const QORZULCockOperationContext* c = contexts->GetByIndex(i);
          char line[64];
          const std::string row = "  " + type + " , \"" + c->_Operation->_Name.GetString() + "\" , " +
                                  (std::snprintf(line, sizeof line, "%llu,   %llu,  %llu,  ", U(c->_Level),
                                                 U(c->_Operation->_RunCount), U(c->_Runs)),
                                   std::string(line)) +
                                  label + "  \n";
          QORFWrite(f, row.data(), row.size());
        }
        QORFClose(f);
      }
      // Done whether or not the file could be opened, so a type whose rows were not written is
      // released too.
      delete contexts;  // frees its contexts
    }
    delete _ObjectTypes;
    _ObjectTypes = nullptr;
  }
  // Open levels must not keep the operations freed here.
  for (QORPEVMeasureNode& level : static_cast<QORPEVMeasure*>(this)->_Levels) level._CockOperation = nullptr;
  // Has to come after the loop above, which reads the name and run count of each context's
  // operation.
  delete _Operations;  // frees its operations
  _Operations = nullptr;
}
