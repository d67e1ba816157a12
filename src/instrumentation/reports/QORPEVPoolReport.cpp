// The pool memory report: what the pools and their cell classes hold, in csv
// sections for the main report or as a boxed text.
#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "QORMathematics/QORZULNicePrint.h"
#include "QORMathematics/QORZULemory.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "instrumentation/reports/QORPEVReportText.h"
#include "kernel/memory/QORZULPageAllocator.h"

using qor::reports::Out;

namespace {

using Session = QORZULemoryPOOL_Session;

// Gathers the counters of the session's pools and cell classes and prints them as csv sections or
// as a boxed text. DumpGMCXMemory prints nothing unless the session keeps statistics. Otherwise it
// puts the SSE control word into words, has Collect make one row for each pool, adds up the
// classes' maxBytes as the base for their shares, and hands this to Csv or Text by flag 0x10. Flag
// 0x2 asks for the class table and 0x4 for the lost objects, while 0x1 matters to Text alone.
// Collecting also changes the pools: it relinks class lists and raises stored peaks.
constexpr uint32_t kDenormalMask = 0x3000000, kRoundingMask = 0x300, kPrecisionMask = 0x30000;

// The SSE control word in the encoding of the runtime's _controlfp; x64
// computes in double precision with projective infinity.
uint32_t ControlWord() {
  // Bits 7 to 12 mask one exception each, and a set bit means masked in both encodings. The usual
  // start value 0x1F80 sets all six and gives 0x9001F here.
  const uint32_t csr = _mm_getcsr();
  uint32_t w = 0x10000;  // _PC_53
  if (csr & 0x0080) w |= 0x10;       // invalid
  if (csr & 0x0100) w |= 0x80000;    // denormal
  if (csr & 0x0200) w |= 0x8;        // zero divide
  if (csr & 0x0400) w |= 0x4;        // overflow
  if (csr & 0x0800) w |= 0x2;        // underflow
  if (csr & 0x1000) w |= 0x1;        // inexact
  static const uint32_t kRounding[] = {0, 0x100, 0x200, 0x300};
  // Bits 13 and 14 hold the rounding mode; both encodings number the modes alike, as nearest,
  // down, up and toward zero.
  w |= kRounding[(csr >> 13) & 3];
  const bool daz = (csr & 0x40) != 0, ftz = (csr & 0x8000) != 0;
  // Bit 6 treats denormal operands as zero and bit 15 flushes denormal results. The runtime's
  // encoding has one value for both together and one for either alone.
  if (daz && ftz) w |= 0x1000000;
  else if (daz) w |= 0x2000000;
  else if (ftz) w |= 0x3000000;
  return w;
}

std::string ControlText(uint32_t w) {
  std::string s;
  // The two states in which just one of operands and results is flushed have no text, so nothing
  // is printed for them.
  if ((w & kDenormalMask) == 0) s += " _DN_SAVE ";
  else if ((w & kDenormalMask) == 0x1000000) s += " _DN_FLUSH ";
  static const struct { uint32_t bit; const char* text; } kMasks[] = {
      {0x10, " _EM_INVALID "}, {0x80000, " _EM_DENORMAL "}, {0x8, " _EM_ZERODIVIDE "},
      {0x4, " _EM_OVERFLOW "}, {0x2, " _EM_UNDERFLOW "}, {0x1, " _EM_INEXACT "}};
  for (const auto& m : kMasks)
    if (w & m.bit) s += m.text;
  s += (w & 0x40000) ? " _IC_AFFINE " : " _IC_PROJECTIVE ";
  static const char* const kRc[] = {" _RC_NEAR ", " _RC_DOWN ", " _RC_UP ", " _RC_CHOP "};
  s += kRc[(w & kRoundingMask) >> 8];
  // The field has two bits and can hold 3, so the empty fourth text keeps the index inside the
  // table.
  static const char* const kPc[] = {" _PC_64 ", " _PC_53 ", " _PC_24 ", ""};
  s += kPc[(w & kPrecisionMask) >> 16];
  return s;
}

const char* StrategyText(int32_t strategy) {
  switch (strategy) {
    case QORPEVMEM::Strategy_Block: return "Block[Objects same Class] ";
    case QORPEVMEM::Strategy_Synchronous: return "SynchronousDelete ";
    case QORPEVMEM::Strategy_Page: return "Page[Objects same Size] ";
    default: return "UnknownStrategy ";
  }
}

struct ClassRow {
  QORZULNewMetaBloc* cls;
  uint64_t born, alive, maxBytes, cumul;
};

struct PoolRow {
  QORZULemoryPOOL* pool;
  bool page;
  uint64_t born = 0, peak = 0, cumul = 0, kept = 0;
  std::vector<ClassRow> classes;
};

// Names byte by byte; a missing name sorts by record address after.
bool ClassBefore(const QORZULNewMetaBloc* a, const QORZULNewMetaBloc* b) {
  if (a == b) return false;
  if (!a || !b) QORZULnull();
  if (!a->_Name || !b->_Name) return a < b;
  return std::strcmp(a->_Name, b->_Name) < 0;
}

// The pool's classes in report order: 2 to 511 are sorted by name and the
// pool's list is relinked in that order.
std::vector<QORZULNewMetaBloc*> SortedClasses(QORZULemoryPOOL& pool) {
  std::vector<QORZULNewMetaBloc*> list;
  // The walk stops at 512 classes, so a list of that length may be cut short. It is then neither
  // sorted nor relinked, since ending the chain at its last member would drop the classes behind
  // it.
  for (QORZULNewMetaBloc* c = pool.GetFirstClass(); c && list.size() < 512; c = c->_Previous) list.push_back(c);
  if (list.size() >= 2 && list.size() <= 511) {
    for (QORZULNewMetaBloc* c : list)
      if (!c) QORZULnull();
    std::stable_sort(list.begin(), list.end(), ClassBefore);
    for (size_t i = 0; i + 1 < list.size(); ++i) list[i]->_Previous = list[i + 1];
    list.back()->_Previous = nullptr;
    // The head is stored after the links, with release order, so a thread that loads this head
    // with acquire order also sees the new links.
    pool._Classes.store(list.front(), std::memory_order_release);
  }
  return list;
}

// Takes one snapshot of the counters, so that the totals and the tables printed from it agree with
// each other. Classes come in the order SortedClasses gives them.
std::vector<PoolRow> Collect() {
  std::vector<PoolRow> rows;
  const Session& s = Session::GetGlobalSession();
  QORZULemoryPOOL* head = s._Pools;
  for (QORZULemoryPOOL* p = head; p; p = static_cast<QORZULemoryPOOL*>(p->GetNext())) {
    PoolRow row;
    row.pool = p;
    row.page = p->GetStrategy() == QORPEVMEM::Strategy_Page;
    for (QORZULNewMetaBloc* c : SortedClasses(*p)) {
      ClassRow cr{c, c->Born(), 0, 0, 0};
      const uint64_t killed = c->Killed();
      cr.alive = cr.born - killed;
      // Raises the stored peak to the present count, so maxBytes is not below what is alive now.
      // This writes to the class record itself and stays in force for later reports.
      if (cr.alive > c->_Peak) c->_Peak = cr.alive;
      // Cell sizes are in 8-byte words: a peak of 100 cells of 6 words gives 4800 bytes.
      cr.maxBytes = c->_Peak * c->_CellWords * 8;
      // In a page pool this is the size of every cell ever born, including those already deleted;
      // in other pools it is the memory the class holds.
      cr.cumul = row.page ? cr.born * c->_CellWords * 8 : c->_WordsHeld.load(std::memory_order_relaxed) * 8;
      row.born += cr.born;
      row.cumul += cr.cumul;
      row.classes.push_back(cr);
    }
    if (row.page) {
      // The peak counter is signed; a negative value counts as zero, because the conversion to
      // unsigned would turn it into a huge number. Peak and kept stay zero for pools that are not
      // page pools.
      row.peak = static_cast<uint64_t>(std::max<int64_t>(0, p->_PeakWords.load(std::memory_order_relaxed))) * 8;
      if (p->_Allocators)
        for (uint32_t slot = 0; slot < p->_AllocatorSlots; ++slot)
          for (uint32_t i = 0; i < p->_Allocators[slot]._Count; ++i)
            if (QORZULPageAllocator* a = p->_Allocators[slot]._Items[i])
              row.kept += static_cast<uint64_t>(a->GetNumberOfLockedPage()) * 4096;
    }
    rows.push_back(std::move(row));
    // The pool list may be a ring or end with null. The loop condition handles the null end, and
    // this test stops a ring before its first pool is reported twice.
    if (p->GetNext() == head) break;
  }
  return rows;
}

// Objects alive in the "PERM" pool are not reported as lost.
bool Lost(const PoolRow& p, const ClassRow& c) { return std::strcmp(p.pool->GetName(), "PERM") != 0 && c.alive != 0; }

// Exactly 32 characters: shorter names are filled with blanks, longer ones are cut, and a null
// name gives blanks alone. The table columns rely on this width.
std::string Padded(const char* name) {
  std::string s = name ? name : "";
  s.resize(32, ' ');
  return s;
}

// The share is in parts per thousand, not percent: 50 bytes of 200 give 250. A class that makes up
// the whole total gives 999.99, and so does a total of zero, which avoids the division.
double Share(uint64_t maxBytes, uint64_t total) {
  if (total == 0) return 999.99;
  const float share = static_cast<float>(static_cast<uint32_t>(maxBytes)) * 1000.0f / static_cast<float>(total);
  return share >= 1000.0f ? 999.99 : share;
}

// The arguments of an Out call are all evaluated before it formats them. A call that prints
// several of these numbers therefore gives each its own slot; keep the slots distinct when adding
// a column.
const char* Nice(uint64_t n, short slot) { return QORZULNiceDigitsPrintStatic(n, 1, slot); }

long long S(uint64_t v) { return static_cast<long long>(v); }
unsigned long long U(uint64_t v) { return static_cast<unsigned long long>(v); }

// The control word, the pool section and the close counters do not depend on the flags. The flags
// add the class section and the lost rows.
void Csv(QORechSetOfChar& b, unsigned int flags, const std::vector<PoolRow>& pools, uint64_t totalMax,
         const std::string& control) {
  Out(b, ",_controlfp,%s\n", control.c_str());
  Out(b, "@InMemory.GMPOOL,Pool,#Objects,#Classes,PEAK,CUMUL,LEAK,Provider,Modus,\n");
  for (const PoolRow& p : pools)
    Out(b, ",%s,%lld,%lld,%llu,%llu,%llu,%s,%s,\n", p.pool->GetName(), S(p.born), S(p.classes.size()), U(p.peak),
        U(p.cumul), U(p.kept), QORPEVMEM::ProviderName(p.pool->GetProvider()), StrategyText(p.pool->GetStrategy()));
  if (flags & 0x2) {
    Out(b, "@InMemory.GMClasses,Class,Pool,#Born,#Leak,MaxBytes,%%,#DW,PerPage,USED,\n");
    for (const PoolRow& p : pools)
      for (const ClassRow& c : p.classes) {
        const std::string name = Padded(c.cls->_Name);
        const double share = Share(c.maxBytes, totalMax);
        // With nothing alive the #Leak cell is left empty instead of showing 0, but its comma
        // stays so that later columns keep their place.
        if (c.alive == 0)
          Out(b, ",%s,%s,%llu,,%llu,%7.1f,%lld,%lld,USED,\n", name.c_str(), p.pool->GetName(), U(c.born),
              U(c.maxBytes), share, S(c.cls->_CellWords), S(c.cls->_CellsPerBlock));
        else
          Out(b, ",%s,%s,%llu,%llu,%llu,%7.1f,%lld,%lld,USED,\n", name.c_str(), p.pool->GetName(), U(c.born),
              U(c.alive), U(c.maxBytes), share, S(c.cls->_CellWords), S(c.cls->_CellsPerBlock));
      }
  }
  // Lost rows get no heading line; the tag @GMLeaks at the end of the row marks them. The
  // percentage is cut to a whole number: 3 alive of 8 born give 37.
  if (flags & 0x4)
    for (const PoolRow& p : pools)
      for (const ClassRow& c : p.classes)
        if (Lost(p, c))
          Out(b, ",%s,%s,%lld #, %lld %%,LOST,@GMLeaks,\n", Padded(c.cls->_Name).c_str(), p.pool->GetName(),
              S(c.alive), c.born ? S(c.alive * 100 / c.born) : 0LL);
  QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false);
  // The heading is printed only if at least one of the four counters is set, so there is no empty
  // section.
  if (m && (m->_CloseCounts[0] || m->_CloseCounts[1] || m->_CloseCounts[2] || m->_CloseCounts[3])) {
    Out(b, "@InMemory.GMAtClose,Category,#Factories,#Objects,\n");
    static const char* const kNames[] = {"Create", "Partial", "Full", "Complementary"};
    for (int k = 0; k < 4; ++k)
      if (m->_CloseCounts[k])
        Out(b, ",%s,%llu,%llu,@GMLoadAtClose,\n", kNames[k], U(m->_CloseCounts[k]), U(m->_CloseBytes[k]));
  }
}

void Text(QORechSetOfChar& b, unsigned int flags, const std::vector<PoolRow>& pools, uint64_t totalMax,
          const std::string& control) {
  const Session& s = Session::GetGlobalSession();
  const std::string rule = " +" + std::string(131, '-');
  uint64_t born = 0, lostObjects = 0;
  int64_t classes = 0, lostClasses = 0;
  // The totals are needed before printing starts: the lost table decides on its heading by
  // lostClasses, and the closing box prints all four.
  for (const PoolRow& p : pools) {
    born += p.born;
    classes += static_cast<int64_t>(p.classes.size());
    for (const ClassRow& c : p.classes)
      if (Lost(p, c)) {
        ++lostClasses;
        lostObjects += c.alive;
      }
  }
  if (flags & 0x1) {
    Out(b, "\n%s\n", rule.c_str());
    Out(b, " |  _controlfp = %s\n", control.c_str());
    Out(b, " | DATA GM DefaultMemoryProvider = %s\n", QORPEVMEM::ProviderName(s._DefaultPoolProvider));
    uint64_t chunkBytes = 0;
    for (const PoolRow& p : pools) {
      // Summed while the pools are printed, for the page line further down.
      chunkBytes += p.pool->_ChunkBytes;
      Out(b, " |  \"%s\" : %s Objects %lld Class ", p.pool->GetName(), Nice(p.born, 1), S(p.classes.size()));
      if (p.page && p.peak) Out(b, " PEAK (%s ) ", Nice(p.peak, 1));
      Out(b, " CUMUL(%s ) ", Nice(p.cumul, 1));
      if (p.page && p.kept) Out(b, " KEPT (%s ) ", Nice(p.kept, 1));
      Out(b, "%s%s\n", StrategyText(p.pool->GetStrategy()), QORPEVMEM::ProviderName(p.pool->GetProvider()));
    }
    uint64_t tooBig = 0, tooBigBytes = 0, tooBigPeak = 0;
    QORZULArrayStatsOutside(&tooBig, &tooBigBytes, &tooBigPeak);
    if (tooBig) {
      Out(b, " | TOO BIG []  %lld Allocs ", S(tooBig));
      if (tooBigBytes) Out(b, " CUMUL(%s ) ", Nice(tooBigBytes, 1));
      if (tooBigPeak) Out(b, " PEAK (%s ) ", Nice(tooBigPeak, 1));
      Out(b, "\n");
    }
    Out(b, " | ZUL Page's  %lld Allocs ", static_cast<long long>(s._PageChunks.load()));
    if (chunkBytes) Out(b, " CUMUL(%s ) ", Nice(chunkBytes, 1));
    if (totalMax) Out(b, " PEAK (%s ) ", Nice(totalMax, 1));
    Out(b, "\n");
    if (const uint64_t raw = s._RawBooked.load()) {
      Out(b, " | QORZULemory %lld Allocs ", S(raw));
      if (const uint64_t bytes = s._RawBookedBytes.load()) Out(b, " CUMUL(%s ) ", Nice(bytes, 1));
      Out(b, "%s", QORPEVMEM::ProviderName(s._DefaultRawProvider));
      if (const uint64_t kept = s._RawOutstanding.load()) Out(b, "  %lld  KEPT Allocs.", S(kept));
      Out(b, "\n | ... 64BytesBlocs ");
      // Bucket k is stored at k - 1. Empty buckets are left out, and the last one is shown with a
      // "+".
      for (int k = 1; k <= Session::HistogramBuckets; ++k)
        if (const uint32_t n = s._RawSizeHistogram[k - 1].load())
          Out(b, " [%d%s]=%u", k, k == Session::HistogramBuckets ? "+" : "", n);
      Out(b, "\n");
    }
    Out(b, " |   GM Default Pool Memory Management : ");
    if (s._Flags & Session::Flag_MemoryChecker) Out(b, "UnderPurify ");
    if (s._Flags & Session::Flag_Mode) Out(b, "needfollow ");
    if (s._Flags & Session::Flag_Statistics) Out(b, "withNameClass ");
    if (s._Flags & Session::Flag_Companion400) Out(b, "DetectUseCountStillUsedAtDelete ");
    if (s._Flags & Session::Flag_GuardWords) Out(b, "ShowClassName ");
    Out(b, " PageAllocator_Granularity(%llu bytes) ", U(s._ChunkSize));
    if (s._Flags & Session::Flag_ReportVariant)
      Out(b, "Init Value(%8x) Exit Value(%8x) ", static_cast<unsigned>(s._ReportValue1),
          static_cast<unsigned>(s._ReportValue2));
    Out(b, "\n");
    if (QORPEVMeasure* m = QORPEVMeasure::GetSingleton(false)) {
      static const char* const kClose[] = {" | GM.AtClose(Create)      #=%llu  #Objects=%llu \n",
                                           " | GM.AtClose(PartialLoad) #=%llu  #Objects=%llu \n",
                                           " | GM.AtClose(FullLoad)    #=%llu  #Objects=%llu \n"};
      // The text form prints the first three close counters; the fourth, "Complementary", appears
      // only in the csv form.
      for (int k = 0; k < 3; ++k)
        if (m->_CloseCounts[k]) Out(b, kClose[k], U(m->_CloseCounts[k]), U(m->_CloseBytes[k]));
    }
    Out(b, "\n%s\n", rule.c_str());
  }
  if (flags & 0x2) {
    const char* classRule =
        "     +--------------------------------+----------------+----------------+-------------------------+---------+\n";
    Out(b, "%s", classRule);
    Out(b, " POOL|   used PEV-ClassName           |       Obj born |       Obj alive|       max bytes   999.9 |  DW Page|\n");
    Out(b, "%s", classRule);
    for (const PoolRow& p : pools)
      for (const ClassRow& c : p.classes)
        Out(b, "=%s|%s|%s|%s|%s %7.1f | %lld %lld | \n", p.pool->GetName(), Padded(c.cls->_Name).c_str(),
            Nice(c.born, 1), QORZULNiceDigitsPrintStatic(c.alive, 1, 2), QORZULNiceDigitsPrintStatic(c.maxBytes, 1, 3),
            Share(c.maxBytes, totalMax), S(c.cls->_CellWords), S(c.cls->_CellsPerBlock));
    Out(b, "%s", classRule);
  }
  if (flags & 0x4) {
    const char* lostRule = "     +--------------------------------+----------------+--------+\n";
    // If nothing is lost, the heading is printed only when the summary was not asked for, so a
    // report of lost objects alone is not blank. The closing rule needs at least one lost class.
    if (lostClasses || !(flags & 0x1)) {
      Out(b, "%s", lostRule);
      Out(b, "     |     lost PEV-Objects           |     Nb Obj lost|  %%born | POOL\n");
    }
    for (const PoolRow& p : pools)
      for (const ClassRow& c : p.classes)
        if (Lost(p, c))
          Out(b, "*%s|%s|%s|%lld |\n", p.pool->GetName(), Padded(c.cls->_Name).c_str(), Nice(c.alive, 1),
              c.born ? S(c.alive * 100 / c.born) : 0LL);
    if (lostClasses) Out(b, "%s", lostRule);
  }
  // Testing born also protects the percentage of lost objects below from a division by zero.
  if ((flags & 0x1) && born) {
    const char* endRule = " +--------------------------------------------+------------------------------+\n";
    const char* test = QORZULIsUnderJQT::IsUnderJQT(0, 0, nullptr, nullptr) ? QORZULIsUnderJQT::GetJQTName() : nullptr;
    Out(b, "%s", endRule);
    Out(b, " |%s GM Classes used in session |%s objects used | %s\n", Nice(static_cast<uint64_t>(classes), 1),
        QORZULNiceDigitsPrintStatic(born, 1, 2), test ? test : "");
    if (lostObjects)
      Out(b, " |%s GM Classes lost in session |%s objects lost | %lld %% \n", Nice(static_cast<uint64_t>(lostClasses), 1),
          QORZULNiceDigitsPrintStatic(lostObjects, 1, 2), S(lostObjects * 100 / born));
    Out(b, "%s\n", endRule);
  }
}

}  // namespace

void QORMathJQT::DumpProvider(QORechSetOfChar& buffer, unsigned char letter) {
  Out(buffer, "%s", QORPEVMEM::ProviderName(static_cast<char>(letter)));
}

void QORMathJQT::DumpGMCXMemory(QORechSetOfChar& buffer, unsigned int flags) {
  if (!(Session::GetGlobalSession()._Flags & Session::Flag_Statistics)) return;
  const std::string control = ControlText(ControlWord());
  const std::vector<PoolRow> pools = Collect();
  // Added up after Collect, which may have raised some peaks. Classes can reach their peaks at
  // different times, so the sum may exceed what was in use at any one moment.
  uint64_t totalMax = 0;
  for (const PoolRow& p : pools)
    for (const ClassRow& c : p.classes) totalMax += c.maxBytes;
  if (flags & 0x10)
    Csv(buffer, flags, pools, totalMax, control);
  else
    Text(buffer, flags, pools, totalMax, control);
}
