// Scenarios of the file readers and writers under limits that are fixed for a
// process: a file-size limit standing for a full disk, an alarm that ends a
// call that blocks, and address-space limits.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "../AddressLimit.h"
#include "HostScenario.h"
#include "QORMathematics/QORError.h"
#include "QORMathematics/QORMathJSONBson.h"
#include "QORMathematics/QORMathJSONText.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "QORMathematics/QORZULCockpitTable.h"
#include "QORMathematics/QORMathInNoMoreMemory.h"
#include "platform/hostsys/QORSysFile.h"
#include "platform/hostsys/QORSysReportFile.h"

namespace {

// An object of `members` members, each a small object: the shape the math
// writers give, with text to make it long.
KOBSysJSONValue Document(int members) {
  KOBSysJSONObject doc;
  for (int i = 0; i < members; ++i) {
    KOBSysJSONObject point;
    point.Push(KOBSysJSONPair("X", i * 0.5));
    point.Push(KOBSysJSONPair("Y", -i * 0.25));
    KOBSysJSONValue name;
    name.Set(("point number " + std::to_string(i)).c_str(), false);
    point.Push(KOBSysJSONPair("Name", std::move(name)));
    doc.Push(KOBSysJSONPair(("P" + std::to_string(i)).c_str(), KOBSysJSONValue(std::move(point))));
  }
  return KOBSysJSONValue(std::move(doc));
}

}  // namespace

// args: writer ("json", "bson", "report" or "copy"), target, and for "copy"
// the file copied. Every write past 16 KiB fails, as on a full disk; prints
// whether the writer reported success.
QOR_HOST_SCENARIO(write_over_full_disk) {
  if (args.size() < 2) return 2;
  const std::string& writer = args[0];
  const std::string& target = args[1];
  const KOBSysJSONValue doc = Document(2000);  // some 80 KiB as text, 60 KiB as BSON
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit lim{16384, 16384};
  if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
  bool ok = false;
  if (writer == "json") {
    ok = QORMathJSON::writeToFile(doc, target.c_str());
  } else if (writer == "bson") {
    ok = QORMathJSON::toBsonFile(doc, target);
  } else if (writer == "report") {
    int f = 0;
    if (qor::hostsys::OpenReportFile(target.c_str(), "w+", &f) == S_OK) {
      const std::string text = QORMathJSON::toString(doc, QORMathJSON::JSONTextCompact);
      ok = QORFWrite(f, text.data(), text.size()) == S_OK;
      ok = QORFClose(f) == S_OK && ok;
    }
  } else if (writer == "copy") {
    if (args.size() < 3) return 2;
    ok = QORFCopy(args[2].c_str(), target.c_str(), 1) == S_OK;
  } else {
    return 2;
  }
  std::printf("written=%d\n", ok ? 1 : 0);
  return 0;
}

// args: pairs of an operation and a path. Each operation on its path prints
// one line "<operation> <result>"; a call that blocks is ended by the alarm.
// Operations: json-read (1 when a value came back), bson-read (the member
// count), cockpit-read (the rows taken or -1), json-write and bson-write
// (1 on success).
QOR_HOST_SCENARIO(odd_files) {
  ::alarm(20);
  for (size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& op = args[i];
    std::string path = args[i + 1];
    long result = -2;
    KOBSysJSONObject small;
    small.Push(KOBSysJSONPair("a", 1.0));
    const KOBSysJSONValue value{small};
    if (op == "json-read") {
      result = QORMathJSON::readFromFile(path.c_str()).IsEmpty() ? 0 : 1;
    } else if (op == "bson-read") {
      result = QORMathJSON::fromBsonFile(path).GetObject().Count();
    } else if (op == "cockpit-read") {
      QORZULCockpitTable table(0, 64);
      result = QORPEVMeasure::GetReporting(&table, QORUnicodeString(path));
    } else if (op == "json-write") {
      result = QORMathJSON::writeToFile(value, path.c_str()) ? 1 : 0;
    } else if (op == "bson-write") {
      result = QORMathJSON::toBsonFile(value, path) ? 1 : 0;
    }
    std::printf("%s %ld\n", op.c_str(), result);
    std::fflush(stdout);
  }
  return 0;
}

// args: reader ("bson-file", "bson-stream" or "json-file"), a scratch
// directory and the room in KiB left above what the process holds when the
// read starts. Prints "whole" when the read gave the document written,
// "out-of-memory" for the library's out-of-memory error, anything else for
// a wrong outcome.
QOR_HOST_SCENARIO(read_under_memory_limit) {
  if (args.size() < 3) return 2;
  const std::string& reader = args[0];
  const std::string path = args[1] + (reader == "json-file" ? "/doc.json" : "/doc.bson");
  const KOBSysJSONValue expected = Document(20000);
  const bool written = reader == "json-file" ? QORMathJSON::writeToFile(expected, path.c_str())
                                              : QORMathJSON::toBsonFile(expected, path);
  if (!written) return 3;
  std::ifstream stream;
  if (reader == "bson-stream") stream.open(path, std::ios::binary);
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // nothing left to allocate for the answer
  rlimit lim{};
  lim.rlim_cur = lim.rlim_max = qortest::AddressSpaceBytes() + std::strtoul(args[2].c_str(), nullptr, 10) * 1024;
  if (::setrlimit(RLIMIT_AS, &lim) != 0) return 4;
  const char* outcome = "no result";
  try {
    std::string p = path;
    const KOBSysJSONValue got = reader == "json-file"     ? QORMathJSON::readFromFile(p.c_str())
                                : reader == "bson-stream" ? QORMathJSON::fromBson(stream)
                                                          : QORMathJSON::fromBsonFile(p);
    outcome = got == expected ? "whole" : got.GetObject().Count() < expected.GetObject().Count() ? "short" : "other";
  } catch (QORError::ThrowSmartPtr& e) {
    outcome = QORZULIsANoMoreMemoryError(e.Get()) ? "out-of-memory" : "another error";
  } catch (const std::bad_alloc&) {
    outcome = "bad_alloc";
  }
  std::printf("%s\n", outcome);
  return 0;
}
