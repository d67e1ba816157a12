// The end-of-process leak watchdog: counts the objects taken from the pooled
// cell classes and never given back, and fails the test run when there are
// more than it is allowed.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "QORMathematics/QORMathDebug.h"
#include "QORMathematics/QORMathJQT.h"
#include "QORMathematics/QORPEVMEM.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULDebugAvailable.h"
#include "QORMathematics/QORZULDebugHooks.h"
#include "QORMathematics/QORZULError.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "QORMathematics/QORZUL_LightSession.h"
#include "QORMathematics/QORZULemoryPOOL_Session.h"
#include "QORMathematics/QORechSetOfChar.h"
#include "instrumentation/debug/QORZULDeveloperSwitch.h"
#include "instrumentation/testsupport/QORAllowanceFile.h"
#include "kernel/memory/QORZULCellWalk.h"
#include "kernel/memory/QORZULPageAllocator.h"
#include "kernel/parallel/QORZULThreadRecords.h"
#include "platform/hostsys/QORSysFile.h"

namespace {

using Session = QORZULemoryPOOL_Session;

// A cell whose first 32-bit word holds this value is taken as given back and left out of the
// listing.
constexpr uint32_t kFreedMarker = 0xFACADE17u;
// Larger allowance files are read up to this size.
constexpr size_t kMaxAllowanceBytes = 1 << 20;

// -1 means no limit is known, and the comparison in SortieFinale is then skipped. 0 is different:
// it allows no lost object at all.
int32_t g_allowed = -1;

// Reads the allowance once: from the test support, else from the file.
void ReadAllowance() {
  // The sources are asked in order and the first that answers decides. The result holds for the
  // whole process, so later changes of the environment or the file have no effect.
  static std::once_flag once;
  std::call_once(once, [] {
    if (QORMathJQT::FrameworkWithHardTreatment("QORCX_MEMORY", nullptr, 0)) {
      // The limit replaces this 0 only when HardTreatment returns 0. It is cut to 32 bits, so a
      // limit of 0xFFFFFFFF becomes -1 and turns the comparison off.
      g_allowed = 0;
      size_t limit = 0x7fffffff;
      if (!QORMathJQT::HardTreatment("QORCX_MEMORY.txt", 1, &limit, 0, 1))
        g_allowed = static_cast<int32_t>(static_cast<uint32_t>(limit));
      return;
    }
    if (QORMathJQT::HardTreatment("QORCX_ZERO_ZUL_LEAK", 0, nullptr, 0, 0)) {
      g_allowed = 0;
      return;
    }
    const char* input = QORZULIsUnderJQT::GetInput();
    // Without an accessible input directory the allowance stays at -1, so losses are reported but
    // do not fail the test.
    if (!input || _QORFileAccess(input, 4, 0) != 0) return;
    // This switch forces an allowance of 0 and leaves the file unread.
    if (QORZULDebugAvailable() && QORMathDebug::stringGetEnv("Code77Reactivation")) {
      g_allowed = 0;
      return;
    }
    qorcxio();
    const std::string path = qor::hostsys::NativePath(input) + "/autorised.QORCX_MEMORY";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    // From here on the file exists, so the default changes from "no limit" to 0: a test that the
    // file does not list may lose nothing. A missing file left -1 in place just above.
    g_allowed = 0;
    const char* testName = Session::GetGlobalSession()._TestName;
    // The session's test name comes first; the driver's name is used only when the former is null
    // or empty.
    if (!testName || !*testName) testName = QORZULIsUnderJQT::GetJQTName();
    if (testName) {
      std::vector<char> text(kMaxAllowanceBytes);
      const size_t n = std::fread(text.data(), 1, text.size(), f);
      int32_t allowed = 0;
      // The buffer has no terminator, so the number of bytes read bounds the search. When no pair
      // matches, the 0 set above stands.
      if (qor::testsupport::FindAllowance(text.data(), n, testName, allowed)) g_allowed = allowed;
    }
    std::fclose(f);
  });
}

// Until these hold, nbmaxAutorised does not read the allowance, so the single read is not spent
// too early.
bool AllowanceConditions() {
  return QORZUL_LightSession::Get()._InsideMain && QORZULControlInternalVQ_GVQTST() && QORZULControlUnderJQT();
}

// The name is valid only while its flag is set. A non-null result also makes the final report
// verbose.
const char* LogName(const Session& s) { return (s._Flags & Session::Flag_LogNameSet) ? s._LogName : nullptr; }

// Classes whose objects carry no tag word.
bool Untagged(const char* name) {
  static const char* const kPrefixes[] = {"QORSubd",     "QORCXCellHash", "QORZULJournal", "QORMath", "QOR3D",
                                          "QORec",       "QORZULArray",   "__",            "QORSoftware"};
  // Prefixes are compared, not whole names, so "QORMath" also covers a class called
  // "QORMathCurve". Adding a short prefix here can hide the tags of many classes.
  for (const char* p : kPrefixes)
    if (std::strncmp(name, p, std::strlen(p)) == 0) return true;
  return false;
}

void PrintFramed(const char* const* lines, size_t count) {
  const std::string frame(95, '*');
  std::printf("%s\n", frame.c_str());
  for (size_t i = 0; i < count; ++i) {
    // A line that starts with a star brings its own border and is printed as it stands. The others
    // are padded to 92 columns, which with "* " and the closing star makes the 95 of the frame; a
    // longer text pushes the closing star out.
    if (lines[i][0] == '*')
      std::printf("%s\n", lines[i]);
    else
      std::printf("* %-92s*\n", lines[i]);
  }
  std::printf("%s\n", frame.c_str());
}

const char* const kClosing[] = {
    "",
    "When the cause is not found this way, run the test through the test driver under a",
    "memory-checking tool: it reports where every lost object was allocated.",
};

void PrintHelp(int code) {
  // Only pointers are collected, which is enough because the texts are string literals and live as
  // long as the process.
  std::vector<const char*> lines;
  auto add = [&](std::initializer_list<const char*> l) { lines.insert(lines.end(), l); };
  switch (code) {
    case 77:
      add({"The leak watchdog found more lost objects than this test is allowed (memory regression).",
           "",
           "Identify first the high-level objects lost: journal lists, operators, iterators and",
           "factories; then the topological and geometrical objects; last the mathematical functions.",
           "A lost high-level object usually holds many of the lower ones.",
           "",
           "Step 1: define the environment",
           "    QORDevelopmentStage=TRUE",
           "    QORCX_MEMORY=follow",
           "  and replay the test: the lost objects of each class are listed with their numbers.",
           "",
           "Step 2, for a lacking delete: follow the n-th object of a class with QORCX_MEMORY and",
           "  put a breakpoint in qorcxfollow; the call stack shows where it was created.",
           "",
           "Step 2, for a lacking release: follow the object's tag with the variable QORZULFollowTag",
           "  and put a breakpoint in qorzulfollowtag or qorcxtag; every reference taken and released",
           "  stops there, pair them to find the one without release.",
           "",
           "Objects of the pool PERM are never counted; raw-array blocks are excluded for now."});
      add({kClosing[0], kClosing[1], kClosing[2]});
      add({"", "The allowance of a test comes from the test support or from the file",
           "autorised.QORCX_MEMORY of the test's input directory."});
      break;
    case 84:
      add({"* Test scenario failed with 84 as returned Value, (Lacking a QORGeoFactory Close).            *",
           "",
           "A geometric factory was created and not closed before the end of the process.",
           "",
           "Possible causes:",
           "  - a forgotten close of the factory: define the variable QORCX_FACTORY and put a",
           "    breakpoint in qorcxfactory to find the factory created and never closed;",
           "  - an exception not caught in the scenario, which left before the close;",
           "  - a severe failure of the scenario before its end.",
           "",
           "Check that every factory opened by the scenario is closed on every road out of it,",
           "the failure roads included.",
           "",
           "With QORDevelopmentStage=TRUE the creation of each factory is listed.",
           ""});
      add({kClosing[0], kClosing[1], kClosing[2]});
      // Two columns short, as this text has always been printed.
      add({"", "* The code 84 wins over every other exit code of the test.                                  *"});
      break;
    case 85:
      add({"* Test scenario failed with 85 as returned Value.(Lacking at least One QORGeoFactory Release).*",
           "",
           "A geometric factory received more references than releases.",
           "",
           "List every reference taken and released on the factory: define QORDevelopmentStage=TRUE",
           "and QORZULFollowTag=0, replay the test, and pair each reference with its release;",
           "the reference left without a pair is the one to mend.",
           "",
           "Do not release a factory more often than it was referenced either."});
      break;
    case 86:
      add({"* Test scenario failed with 86 as returned Value.(Lacking at least QORZULJournalList deletion).*",
           "",
           "Journal lists were created and not deleted before the end of the process.",
           "",
           "Match the constructions of the journal lists with their destructions: every journal list",
           "created by the scenario (or by an operator it runs) must be deleted by its owner.",
           "With QORDevelopmentStage=TRUE the journal lists left are listed."});
      add({kClosing[0], kClosing[1], kClosing[2]});
      break;
    default:
      // Codes without a text of their own, 0 included, leave here before the frame is printed.
      return;
  }
  PrintFramed(lines.data(), lines.size());
}

// Sums over all pools, filled during the walk in SortieFinale. The lost count is signed because a
// class may record more objects killed than born.
struct Totals {
  int64_t lost = 0;
  int32_t classesWithLeaks = 0;
  int32_t classesUsed = 0;
  uint64_t born = 0;
  uint64_t cumulatedKiB = 0;
  uint64_t memoryBytes = 0;
};

// A line of the report's "@GMLeaks" section, kept while the report takes them.
void AddLeakLine(const std::string& line) {
  // The lines gather in a shared list, which SortieFinale writes to the report and then empties.
  if (QORPEVMeasureGlobal::_WithLeaks) QORPEVMeasureGlobal::_QORZULLeaks().Append(QORUnicodeString(line));
}

std::string Hex(uintptr_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "& 0x%llX", static_cast<unsigned long long>(v));
  return text;
}

// Lists the lost cells of a block-strategy class, slot by slot.
void ListLostCells(const QORZULNewMetaBloc& cls, uint32_t slots, bool guardWords) {
  const char* name = cls._Name;
  // Cell sizes are kept in words of 8 bytes, whereas the tag index below counts words of 4 bytes.
  const size_t cellBytes = 8 * static_cast<size_t>(cls._CellWords);
  const bool cvm = std::strncmp(name, "QORCVM", 6) == 0;
  const size_t tagIndex = cvm ? 3 : 24;
  // The tag must lie inside the cell. Index 24 starts at byte 96, so a cell of 12 words (24
  // half-words) is too small and one of 13 words (26) is enough. For the QORCVM classes the index
  // is 3 and the minimum of 8 words decides.
  const bool tagged = cls._CellWords >= 8 && !Untagged(name) && 2 * cls._CellWords >= tagIndex + 1;
  for (uint32_t slot = 0; slot < slots && cls._Records; ++slot) {
    // The count starts again for each slot, so the limit below applies per slot and not per class.
    int listed = 0;
    qor::memory::ForEachBlock(cls, cls._Records[slot], [&](char* first, char* end) {
      for (char* cell = first; cell + cellBytes <= end; cell += cellBytes) {
        uint32_t head;
        std::memcpy(&head, cell, sizeof head);
        if (head == kFreedMarker) continue;
        // Without guard words a slot lists 17 cells; the eighteenth prints dots, and false asks
        // the walk to stop. With guard words the listing has no limit, since the number of every
        // lost object is wanted.
        if (listed == 17 && !guardWords) {
          AddLeakLine(",...,@GMLeaks,\n");
          std::printf(" %s .....\n", name);
          return false;
        }
        ++listed;
        std::printf(" %s lost ", name);
        std::string line = std::string(",") + name + ",";
        if (tagged) {
          uint32_t tag;
          // The tag is copied out byte by byte because a cell is raw memory with no known type
          // here.
          std::memcpy(&tag, cell + 4 * tagIndex, sizeof tag);
          std::printf(cvm ? "   CVMTag=%lu" : "   Tag=%lu", static_cast<unsigned long>(tag));
          line += "Tag" + std::to_string(tag);
        }
        const uintptr_t address = reinterpret_cast<uintptr_t>(cell);
        line += "," + Hex(address) + ",";
        std::printf(" ");
        // With guard words every block starts with a pad, so the word lies inside the block.
        if (guardWords) {
          int32_t number;
          std::memcpy(&number, cell - 8, sizeof number);
          std::printf("# %d", number);
          line += "# " + std::to_string(number);
        } else {
          std::printf("%s", Hex(address).c_str());
        }
        std::printf(" <0x%llX>\n", static_cast<unsigned long long>(address));
        AddLeakLine(line + ",@GMLeaks,\n");
      }
      return true;
    });
  }
}

}  // namespace

// Opens the main report once per process for the leak lines; they are kept
// only when it opens.
void QORMathJQT::OpenReportOnce(int& file) {
  static std::once_flag once;
  // Only the first call can set the file number; later calls leave the caller's variable as it
  // was. The file stays open on return, and SortieFinale must close it.
  std::call_once(once, [&file] {
    unsigned char isNew = 0;
    if (QORPEVMeasure::OpenMainCSV(isNew, file) && file) QORPEVMeasureGlobal::_WithLeaks = 1;
  });
}

int QORMathJQT::nbmaxAutorised() {
  // Outside these conditions the stored value is returned as it is, which is -1 as long as the
  // allowance has not been read.
  if (AllowanceConditions()) ReadAllowance();
  return g_allowed;
}

// Walks every pool and class to total the losses, writes the report, compares the total with the
// allowance and sets the exit code through its parameter. The order matters: the counters must be
// complete before the judgement, and the report must be written before its lines are dropped.
void QORMathJQT::SortieFinale(int& code) {
  const Session& session = Session::GetGlobalSession();
  const QORZUL_LightSession& light = QORZUL_LightSession::Get();
  const uint32_t mode = session._Flags & Session::Flag_Mode;
  const bool underDriver = light._InsideMain && QORZULControlUnderJQT();
  // The internal control is required in each case; beyond that, either mode 2 or higher or a run
  // under the driver inside main is enough. Otherwise the exit code is left untouched.
  if (!QORZULControlInternalVQ_GVQTST() || !(mode >= 2 || underDriver)) return;
  const char* logName = LogName(session);
  bool verbose = mode == 3 || logName;
  const bool guardWords = (session._Flags & Session::Flag_GuardWords) != 0;

  Totals t;
  int reportFile = 0;
  for (QORPEVMEM* p = reinterpret_cast<QORPEVMEM*>(session._Pools); p; p = p->GetNext()) {
    auto* pool = static_cast<QORZULemoryPOOL*>(p);
    // Pools with per-thread lists keep one record for each thread; the others have a single slot.
    const uint32_t slots = pool->HasPerThreadLists() ? zul::multithread::Private::_NbThreads : 1;
    const bool blockPool = pool->GetStrategy() == QORPEVMEM::Strategy_Block;
    const bool pagePool = pool->GetStrategy() == QORPEVMEM::Strategy_Page;
    for (QORZULNewMetaBloc* c = pool->GetFirstClass(); c; c = c->_Previous) {
      // Thread-local classes are skipped before any counter is touched, so they are missing from
      // the usage figures too.
      if (c->_Kind == QORZULNewMetaBloc::Kind_ThreadLocal) continue;
      ++t.classesUsed;
      const uint64_t born = c->Born(), killed = c->Killed();
      t.born += born;
      const uint64_t words = pagePool ? static_cast<uint64_t>(c->_CellWords) * born : c->_WordsHeld.load();
      // 128 words of 8 bytes make one KiB, and each class is rounded up by itself: 129 words count
      // as 2 KiB.
      t.cumulatedKiB += (words + 127) / 128;
      // The unsigned difference is read as signed: 3 born and 5 killed give -2, which is not zero
      // and so still enters the test below.
      const int64_t lost = static_cast<int64_t>(born - killed);
      // A class may have fewer slots than its pool, so the smaller number bounds the access to its
      // records. A stored 0 is taken as 1.
      const uint32_t classSlots = std::min(slots, c->_Slots ? c->_Slots : 1u);
      // The pool PERM and the pool's own thread-local bloc never count as losses, though their
      // objects were already added to the usage figures above.
      if (lost != 0 && std::strcmp(pool->GetName(), "PERM") != 0 && c != pool->_ThreadLocalBloc) {
        bool counts;
        // Above mode 2 each remaining class counts. Below that, the two watchdog cell classes
        // count only when the test support asks for it, the second one also only inside main;
        // other classes count only inside main.
        if (mode > 2)
          counts = true;
        else if (c == session._WatchdogCellClass)
          counts = QORMathJQT::FrameworkWithHardTreatment("QORCX_MEMORY", nullptr, 0);
        else if (c == session._WatchdogCellClass2)
          counts = QORMathJQT::FrameworkWithHardTreatment("QORCX_MEMORY", nullptr, 0) && light._InsideMain;
        else
          counts = light._InsideMain == 1;
        if (counts) {
          ++t.classesWithLeaks;
          t.lost += lost;
          if (c->_Name) {
            OpenReportOnce(reportFile);
            // An opened report switches the details on for this class and for those that follow,
            // as well as for the summary.
            if (QORPEVMeasureGlobal::_WithLeaks) verbose = true;
            if (verbose) {
              std::printf("\n ***PEV-OBJECT-LEAKS %s nb=%lld\n", c->_Name, static_cast<long long>(lost));
              AddLeakLine(std::string("# LOST,") + c->_Name + "," + std::to_string(static_cast<int>(lost)) +
                          ",@GMLeaks,\n");
              // Cells can be walked one by one only in block pools; other pools get just the line
              // with the count.
              if (blockPool) ListLostCells(*c, classSlots, guardWords);
            }
          }
        }
      }
      // Memory is added for classes without losses too, so the figure shows what the pools still
      // hold and not the size of the lost objects. A block of 1024 words adds 8200 bytes: 8192 for
      // the words and 8 more.
      if (blockPool && c->_Records)
        for (uint32_t s = 0; s < classSlots; ++s)
          qor::memory::ForEachBlock(*c, c->_Records[s], [&](char*, char*) {
            t.memoryBytes += 8 * static_cast<uint64_t>(c->_BlockWords) + 8;
            return true;
          });
    }
    // Page pools hold their memory in allocators instead of class records, so the chunk sizes are
    // summed once per pool, outside the class loop.
    if (pagePool && pool->_Allocators)
      for (uint32_t s = 0; s < pool->_AllocatorSlots; ++s)
        for (uint32_t i = 0; i < pool->_Allocators[s]._Count; ++i)
          if (QORZULPageAllocator* a = pool->_Allocators[s]._Items[i]) t.memoryBytes += a->ChunkSize();
  }
  // The number is nonzero only if the report was opened during this walk. The file is closed even
  // when no line was collected.
  if (reportFile) {
    if (QORPEVMeasureGlobal::_QORZULLeaks().Size() > 0) {
      QORechSetOfChar buffer;
      QORPEVMeasure::FlushGMLeaks(buffer);
      buffer.Write(reportFile);
    }
    QORFClose(reportFile);
  }
  // The list is emptied whether or not a file was written.
  QORPEVMeasureGlobal::_QORZULLeaks().RemoveAll();

  if (t.classesWithLeaks > 0) {
    if (verbose) {
      // The bytes are split into three units: 5243904 gives 5 Mb, 1 Kb and 0 bytes.
      const uint64_t mib = t.memoryBytes >> 20, kib = (t.memoryBytes >> 10) & 1023, bytes = t.memoryBytes & 1023;
      std::printf("\n*** PEV-LEAKED : %lld objects of %d Class leave %llu Mb %llu Kb %llu bytes\n",
                  static_cast<long long>(t.lost), t.classesWithLeaks, static_cast<unsigned long long>(mib),
                  static_cast<unsigned long long>(kib), static_cast<unsigned long long>(bytes));
      std::printf("... PEV-MEMSTA : %d Class used, %llu objects born, %llu KBytes cumulated\n", t.classesUsed,
                  static_cast<unsigned long long>(t.born), static_cast<unsigned long long>(t.cumulatedKiB));
      std::printf("*** For debugging purpose, before JQT replay, you may define the following environnement\n");
      std::printf("    set QORDevelopmentStage=TRUE\n");
      std::printf("    set QORCX_MEMORY=follow\n\n");
    }
    const int allowed = nbmaxAutorised();
    const uint64_t arrays = Session::GetCurrentNbBookOfArrayPool();
    // Raw-array blocks are taken off only when the total covers them: 10 lost with 4 arrays leaves
    // 6, while 10 lost with 12 arrays stays 10. The subtraction therefore never makes the total
    // negative. The test support can ask for the arrays to be kept in.
    if (arrays >= 1 && static_cast<uint64_t>(t.lost) >= arrays &&
        !QORMathJQT::FrameworkWithHardTreatment("QORCX_MEMORY", nullptr, 0)) {
      std::printf("*** Chien de garde PEV : %llu des objets perdus viennent de reservations de tableaux bruts, "
                  "temporairement exclus\n",
                  static_cast<unsigned long long>(arrays));
      t.lost -= static_cast<int64_t>(arrays);
    }
    bool regression = false;
    // Losing exactly the allowed number passes: with 5 allowed, 5 lost is accepted and 6 is a
    // regression. A negative allowance skips the test.
    if (allowed >= 0 && t.lost > allowed) {
      regression = true;
      std::printf("*** PEV watchdog: memory regression, %lld objects lost  AUTORISES=%d\n",
                  static_cast<long long>(t.lost), allowed);
      if (logName) {
        std::printf("*  current usage of PEV Objects accessible in file : \n");
        std::printf("*    %s\n", logName);
      }
      std::printf("%s\n", std::string(94, '*').c_str());
      // A code already set in the light session wins, then an incoming 84 is kept; any other code,
      // 85 and 86 included, becomes 77.
      if (light._ExitCode != 0)
        code = light._ExitCode;
      else if (code != 84)
        code = 77;
    }
    // The help follows the final code, so it must come after the choice above. Guard words alone,
    // with code 0, print no help.
    if (regression || guardWords || code != 0) PrintHelp(code);
  }

  // The output is flushed first because the exit call in the loop may not return. This check for
  // pools still in reset mode runs even when no object was lost.
  std::fflush(stdout);
  for (QORPEVMEM* p = reinterpret_cast<QORPEVMEM*>(session._Pools); p; p = p->GetNext())
    if (static_cast<QORZULemoryPOOL*>(p)->InResetMode()) QORZULExitForJQT(78, 0);

  if (code != 0 && (session._Flags & Session::Flag_HarnessLog)) {
    std::printf("\n<** RC=%d", code);
    // A code specified by the session is reported as such, and the return here keeps it out of the
    // conversion below.
    if (light._ExitCode != 0) {
      std::printf(" as specified from JQT \n\n");
      std::fflush(stdout);
      return;
    }
    switch (code) {
      case 77: std::printf(" (memory leak regression found by the PEV watchdog)"); break;
      case 84: std::printf(" Remaining Opened QORGeoFactory (lacking LifeCycleObject->remove() ?)"); break;
      case 85: std::printf(" Remaining alived QORGeoFactory (Too many AddRef for Release ?)"); break;
      case 86: std::printf(" Remaining Opened QORZULJournalList (delete QORZULJournalList ?)"); break;
      default: break;
    }
    std::printf("\n");
    // The conversion comes after the RC line, so the log shows the code as found while the caller
    // receives the converted one.
    code = QORMathDebug::musteChangeExit(code);
    std::printf("\n");
    std::fflush(stdout);
  }
}
