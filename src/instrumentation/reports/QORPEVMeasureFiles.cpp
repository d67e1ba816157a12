// Names and places of the report files, and the identity of the run.
#include <cstdio>
#include <cstring>
#include <string>

#include "QORMathematics/QORMakePoint.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULIsUnderJQT.h"
#include "instrumentation/reports/QORPEVReportFiles.h"
#include "platform/hostsys/QORGetEnv.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysProcess.h"
#include "platform/hostsys/QORSysReportFile.h"
#include "platform/hostsys/QORSysUuid.h"
#include "platform/os/QOROsProcess.h"

using namespace QORPEVOption;

namespace qor::reports {

// Decides where the report files go, what they are called and how they are opened, and works out
// the computer, program and key that identify the run. Results found on first use are kept in the
// one ReportFiles object and in the strings and option bits of the measure singleton, with flags
// that stop a second attempt. The directories build on each other: home feeds the flush directory,
// which feeds the feature-type directory, the line report and, when no output prefix applies, the
// main report.
bool Exists(const std::string& path) { return _QORFileAccess(path.c_str(), 0, 0) == 0; }

// A null name counts as not having the prefix, so callers may pass the environment's answer
// straight in.
bool StartsWithJQT(const char* name) { return name && std::strncmp(name, "JQT_", 4) == 0; }

// Allocated once and never deleted, so a flush during process exit can still read the saved names
// after other statics are gone.
ReportFiles& Files() {
  static ReportFiles* const files = new ReportFiles;
  return *files;
}

namespace {

// Puts the first byte lowest, whatever the byte order of the machine: 01 02 03 04 gives
// 0x04030201.
uint32_t Word(const unsigned char* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

uint32_t Reversed(uint32_t w) { return __builtin_bswap32(w); }

void Build(ReportFiles& f) {
  if (f._ComputedGetComputerAndMain) return;
  // Set before the work, so the parts are gathered once even if some of the queries fail; a second
  // run would append them to the strings again.
  f._ComputedGetComputerAndMain = true;
  int32_t v = 0, r = 0, sp = 0, hf = 0;
  if (QORGetMURVOLevelInfo(&v, &r, &sp, &hf) == S_OK) {
    char level[96];
    // A hot fix number is shown only beside a service pack: 5, 30, 2, 1 gives V5R30SP2HF1, while
    // 5, 30, 0, 1 gives V5R30.
    if (sp != 0 && hf != 0)
      std::snprintf(level, sizeof level, "V%-dR%-dSP%-dHF%-d", v, r, sp, hf);
    else if (sp != 0)
      std::snprintf(level, sizeof level, "V%-dR%-dSP%-d", v, r, sp);
    else
      std::snprintf(level, sizeof level, "V%-dR%-d", v, r);
    f._TheComputer += level;
  }
  if (const char* os = QORGetEnv("TsdrvOS_Runtime")) f._TheComputer += std::string("_") + os;
  f._TheComputer += "_64bits";
  QORSystemInfo info;
  if (QORGetSystemInfo(&info) == S_OK) {
    f._TheComputer += std::string("@") + info.hostName + "." + info.systemName;
  } else {
    const std::string host = qor::os::HostName();
    // The bare host name replaces the whole string here, including the level and system parts
    // added above.
    if (!host.empty()) f._TheComputer = host;
  }
  const std::string exe = qor::os::ExecutablePath();
  if (!exe.empty()) {
    char file[4097];
    if (QORSplitPathEx(exe.c_str(), nullptr, 0, file, sizeof file) == S_OK) {
      std::string name = file;
      // Removes each ".exe" in the name, not just one at the end. Every pass shortens the string,
      // so the loop ends.
      for (std::string::size_type at; (at = name.find(".exe")) != std::string::npos;) name.erase(at, 4);
      f._ExeName += name;
    }
  }
}

void BuildKey(ReportFiles& f) {
  if (f._ComputedGetPrimayKEY) return;
  f._ComputedGetPrimayKEY = true;
  // Time and key are taken together and once, so file names and report headings of the same run
  // agree.
  f._tLocalTime = QORTime::GetCurrentLocalTime();
  unsigned char uuid[16];
  getuuid(uuid);
  FormatRunKey(uuid, f._uuidChar);
}

// The computer, program and key parts: "computer.program.key.".
std::string Identity(bool withComputer) {
  ReportFiles& f = Files();
  // Both builders must run before the parts are read; on later calls they return at once.
  Build(f);
  BuildKey(f);
  std::string s;
  if (withComputer) s += NamePart(f._TheComputer) + ".";
  return s + NamePart(f._ExeName) + "." + f._uuidChar + ".";
}

}  // namespace

void FormatRunKey(const unsigned char uuid[16], char key[72]) {
  // Clears the whole buffer, not only the end of the text, because GetPrimayKEY copies all 72
  // bytes.
  std::memset(key, 0, 72);
  const uint32_t w0 = Word(uuid), w1 = Word(uuid + 4), w2 = Word(uuid + 8), w3 = Word(uuid + 12);
  // Seven words of at most 8 hex digits, four underscores and the final zero need 61 bytes, so the
  // key fits in 72. The words are not padded, so the length varies from key to key.
  std::snprintf(key, 72, "%x_%x%x_%x_%x%x_%x", w2, Reversed(w3), Reversed(w1), Reversed(w0), Reversed(w1),
                Reversed(w3), Reversed(w2));
}

std::string NamePart(const std::string& text) {
  std::string out;
  qor::hostsys::SafeFileName(text, out);
  return out;
}

// A null text gives an empty part, which callers test to leave that part out of a name.
std::string NamePart(const char* text) { return text ? NamePart(std::string(text)) : std::string(); }

// An existing path is enough; creation is tried only when nothing is there.
bool EnsureDirectory(const std::string& directory) {
  return Exists(directory) || _QORCreateDirectory(directory.c_str()) == 0;
}

}  // namespace qor::reports

using qor::reports::EnsureDirectory;
using qor::reports::Exists;
using qor::reports::StartsWithJQT;
using qor::reports::Files;
using qor::reports::NamePart;
using qor::reports::ReportFiles;

// The strings come back as gathered, not shaped for file names; a caller that builds a path passes
// them through NamePart first, as HasStatFile does.
void QORMakePoint::GetComputerAndMain(QORUnicodeString& computer, QORUnicodeString& main) {
  ReportFiles& f = Files();
  qor::reports::Build(f);
  computer = QORUnicodeString(f._TheComputer);
  main = QORUnicodeString(f._ExeName);
}

void QORMakePoint::GetPrimayKEY(char key[72], QORTime& time) {
  ReportFiles& f = Files();
  qor::reports::BuildKey(f);
  std::memcpy(key, f._uuidChar, 72);
  time = f._tLocalTime;
}

int32_t QORMakePoint::Start(void* object, const char* name, QORMonitoredObjectType type) {
  return QORMakeStartPoint(object, name, type);
}

int32_t QORMakePoint::Stop(void* object, const char* name, QORMonitoredObjectType type) {
  return QORMakeStopPoint(object, name, type);
}

unsigned char QORPEVMeasure::HasHomeDirectory(QORUnicodeString& directory) {
  QORPEVMeasure* m = GetSingleton(false);
  // This exit leaves the caller's directory string as it was, unlike the one at the end, which
  // empties it.
  if (!m || m->IsInactive()) return 0;
  ReportFiles& f = Files();
  bool now = false;
  // One attempt per process, and none if the home bit is already set, so a failed directory
  // creation is not tried again.
  if (!(m->_W0 & W0_Home) && !f._OnceHome) {
    f._OnceHome = true;
    const char* candidate =
        (m->_W0 & W0_Log) ? QORZULIsUnderJQT::GetQORMathJQTLOG() : QORZULIsUnderJQT::GetOutput();
    if (candidate && *candidate) {
      std::string home = candidate;
      // The output location is a prefix ending with ".": as a directory it
      // goes where the driver's system would put it, without trailing dots.
      while (home.size() > 1 && (home.back() == '.' || home.back() == ' ')) home.pop_back();
      f._TheHome = home;
      if (EnsureDirectory(home)) {
        f._TheHome += "\\";
        f._OkayHome = true;
        now = true;
      }
    }
  }
  // The second condition restores the saved home when the measure object has lost its bit, without
  // creating the directory again.
  if (now || (f._OkayHome && !(m->_W0 & W0_Home))) {
    m->_Home = QORUnicodeString(f._TheHome);
    m->_W0 |= W0_Home;
  }
  if (m->_W0 & W0_Home) {
    directory = m->_Home;
    return 1;
  }
  directory = QORUnicodeString();
  return 0;
}

// Yields a directory, not a file name. The place is chosen once; later calls answer from the bit
// and string on the measure object.
unsigned char QORPEVMeasure::GetFlushFileName(QORUnicodeString& directory) {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m) {
    directory = QORUnicodeString();
    return 0;
  }
  ReportFiles& f = Files();
  if (!f._GetFlushFileName) {
    f._GetFlushFileName = true;
    QORUnicodeString home;
    if (HasHomeDirectory(home)) {
      m->_ReportStrings[0] = home;
      m->_W1 |= W1_FlushDirectory;
    } else if (m->_W0 & W0_Log) {
      const char* log = QORZULIsUnderJQT::GetQORMathJQTLOG();
      if (log && *log) {
        // This fallback only composes the path. The directory may not exist yet, so callers use
        // EnsureDirectory before they write there.
        m->_ReportStrings[0] = QORUnicodeString(std::string(log) + "\\");
        m->_W1 |= W1_FlushDirectory;
      }
    }
  }
  if (!(m->_W1 & W1_FlushDirectory)) {
    directory = QORUnicodeString();
    return 0;
  }
  directory = m->_ReportStrings[0];
  return 1;
}

unsigned char QORPEVMeasure::GetFeatypeDirectory(QORUnicodeString& directory) {
  QORUnicodeString flush;
  if (!GetFlushFileName(flush) || !EnsureDirectory(flush.GetString())) return 0;
  QORUnicodeString url;
  const int count = GetDataURL(url);
  const std::string fw = NamePart(QORZULIsUnderJQT::GetFwName());
  const std::string test = NamePart(QORZULIsUnderJQT::GetJQTName());
  std::string dir = flush.GetString();
  // One or two data URLs are few enough to name the directory. With none or more than two,
  // framework and test stand in: "fw" and "t1" give "fw_t1_Featype.QORPEVMeasure".
  if (count == 0 || count > 2) {
    if (!fw.empty()) dir += fw + "_";
    if (!test.empty()) dir += test + "_";
  } else {
    if (!fw.empty()) dir += fw + ".";
    dir += NamePart(url.GetString());
  }
  dir += "Featype.QORPEVMeasure";
  directory = QORUnicodeString(dir);
  return EnsureDirectory(dir) ? 1 : 0;
}

unsigned char QORPEVMeasure::HasStatFile(QORUnicodeString& name) {
  QORPEVMeasure* m = GetSingleton(false);
  if (!m || m->IsInactive()) return 0;
  if ((m->_W1 & W1_History) && !(m->_W1 & W1_HistoryDecided)) {
    // Marked as decided before the home is looked up, so the name, with its time part, stays the
    // same for the rest of the run.
    m->_W1 |= W1_HistoryDecided;
    QORUnicodeString home;
    if (HasHomeDirectory(home)) {
      std::string s = home.GetString();
      // With the log option the name carries computer, program and start time, so runs get
      // separate files. Without it the name is fixed and runs with the same home share one
      // history.
      if (m->_W0 & W0_Log) {
        char key[72];
        QORTime when;
        QORMakePoint::GetPrimayKEY(key, when);
        QORUnicodeString computer, program;
        QORMakePoint::GetComputerAndMain(computer, program);
        s += NamePart(computer.GetString()) + "." + NamePart(program.GetString()) + "." +
             NamePart(when.ConvertToString("%Y W%W D%d %Hh %Mmn %Ss %A %d %B.").GetString()) + ".";
      }
      m->_HistoryString = QORUnicodeString(s + "QORPEVMeasureHistory.csv");
    } else {
      // Remembered so that later calls fail at once instead of looking for a home again.
      m->_W1 |= W1_NoHistoryFile;
    }
  }
  if ((m->_W1 & W1_History) && !(m->_W1 & W1_NoHistoryFile)) {
    name = m->_HistoryString;
    return 1;
  }
  name = QORUnicodeString();
  return 0;
}

unsigned char QORPEVMeasure::OpenMainCSV(unsigned char& isNew, int& fileNumber) {
  // Set before any exit, so a failed call reports a new report with file number 0.
  isNew = 1;
  fileNumber = 0;
  ReportFiles& f = Files();
  QORPEVMeasure* m = GetSingleton(false);
  std::string name;
  const char* mode = "a";
  if (m) {
    bool withPrefix = false;
    const char* output = QORZULIsUnderJQT::GetOutput();
    const char* fwName = QORZULIsUnderJQT::GetFwName();
    const char* testName = QORZULIsUnderJQT::GetJQTName();
    QORUnicodeString url;
    const int count = GetDataURL(url);
    // The output prefix is used only if neither option sends reports elsewhere and the output,
    // framework and test names are all known.
    if (!(m->_W0 & (W0_Log | W0_HomeReports)) && output && fwName && testName) {
      name = output;
      if (StartsWithJQT(testName) && count > 0) {
        // Only the file part: the test name may also stand in the directory.
        const std::string::size_type cut = name.find_last_of("/\\") + 1;
        // With no separator, find_last_of gives npos, and adding 1 makes it 0, so the whole name
        // counts as the file part. For test "JQT_a" and data "part", "out/JQT_a." becomes
        // "out/part.".
        std::string file = name.substr(cut);
        const std::string test = testName, with = NamePart(url.GetString());
        if (!test.empty())
          for (std::string::size_type at = 0; (at = file.find(test, at)) != std::string::npos; at += with.size())
            file.replace(at, test.size(), with);
        name = name.substr(0, cut) + file;
      }
      withPrefix = true;
    } else {
      QORUnicodeString flush;
      if (!GetFlushFileName(flush) || !EnsureDirectory(flush.GetString())) return 0;
      name = flush.GetString();
      const std::string fw = NamePart(fwName), test = NamePart(testName), data = NamePart(url.GetString());
      bool withTest = false, withFw = false, withData = false;
      if (!fw.empty()) {
        name += fw + "_";
        withFw = true;
      }
      // Test names starting with "JQT_" are left out here; the data URL, if there is one, takes
      // their place below.
      if (!test.empty() && !StartsWithJQT(testName)) {
        name += test;
        withTest = true;
      }
      if (!withTest && count > 0 && !data.empty()) {
        name += data;
        withData = true;
      }
      // A test name alone does not count as enough: without a framework or data part, computer,
      // program and key are added as well.
      if (!withFw && !withData) name += qor::reports::Identity(true);
      name += ".";
    }
    if (m->_W2 & W2_Id) name += qor::reports::Identity(false);
    name += "QORPEVMeasure.csv";
    // The whole name, so that a flush after the object is gone and the pool
    // memory file find the same report.
    if (withPrefix) {
      f._PostMotermFileName = name;
      f._WithPostMotermFileName = true;
    }
    // Only the first opening of the session starts the file afresh; later flushes append to it.
    if (f._FirstTimeInSession) {
      mode = "w+";
      if (Exists(name)) {
        std::string previous = name;
        const std::string from = ".QORPEVMeasure.csv";
        // The last match is the ending of the file name, even if a directory contains the same
        // text. "out/run.QORPEVMeasure.csv" is kept as "out/run.QORPEVMeasure.Previous.csv",
        // unless a previous copy already exists, which is left as it is.
        const std::string::size_type at = previous.rfind(from);
        if (at != std::string::npos) {
          previous.replace(at, from.size(), ".QORPEVMeasure.Previous.csv");
          if (!Exists(previous) && QORFCopy(name.c_str(), previous.c_str(), 1) != S_OK) {
            // Truncating now would lose the only copy of the earlier report.
            std::printf("<** QORPEVMeasure  unable to keep previous report :  %s\n", previous.c_str());
            std::fflush(stdout);
            mode = "a";
          }
        }
      }
    }
  } else {
    // Without the measure object only a name saved by an earlier opening can be used, and the mode
    // stays at append.
    if (!f._WithPostMotermFileName) return 0;
    name = f._PostMotermFileName;
  }
  int file = 0;
  if (qor::hostsys::OpenReportFile(name.c_str(), mode, &file) != S_OK || file <= 0) {
    std::printf("<** QORPEVMeasure  unable to Open main report :  %s\n", name.c_str());
    std::fflush(stdout);
    return 0;
  }
  if (m) {
    m->_ReportStrings[1] = QORUnicodeString(name);
    m->_W2 |= W2_MainReportOpened;
  }
  // The flag is read before it is cleared. A failed opening returns earlier, so the next attempt
  // still counts as the first.
  isNew = f._FirstTimeInSession ? 1 : 0;
  f._FirstTimeInSession = false;
  fileNumber = file;
  return 1;
}

void QORPEVMeasure::OpenCSV(unsigned char& firstLine, unsigned char& isOpen, int& fileNumber) {
  isOpen = AskIfOption(QORUnicodeString("Line")) ? 1 : 0;
  fileNumber = 0;
  ReportFiles& f = Files();
  // The line file is opened at most once per process; later calls report it as not open.
  if (isOpen && !f._LineReportInit) {
    f._LineReportInit = true;
    QORUnicodeString flush;
    if (GetFlushFileName(flush)) {
      f._LineFileName = flush.GetString();
      if (EnsureDirectory(f._LineFileName)) f._LineFileName += "\\QORPEVMeasures.csv";
    }
    // Must be asked before the opening, since append mode creates the file and the heading would
    // then never be written.
    f._FirstLineTime = !Exists(f._LineFileName);
    int file = 0;
    if (f._LineFileName.empty() || qor::hostsys::OpenReportFile(f._LineFileName.c_str(), "a", &file) != S_OK) {
      std::printf("<** QORPEVMeasure(cockpit) unable to Open :  %s\n", f._LineFileName.c_str());
      std::fflush(stdout);
      isOpen = 0;
    } else {
      fileNumber = file;
    }
  } else {
    isOpen = 0;
  }
  firstLine = f._FirstLineTime ? 1 : 0;
}
