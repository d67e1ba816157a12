// What each keyword of the measurement's options sets, item by item, on an
// object of its own (the words before the end of the decoding derives more).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "QORMathematics/QORHashDico.h"
#include "QORMathematics/QORPEVMeasure.h"
#include "instrumentation/measure/QORPEVMeasureAccess.h"

namespace {

// Decodes one options text at a time, turns whatever it changed or printed into a short string,
// and compares that string with a table row. Decoded does this on an object of its own, but part
// of the options land in the process-wide QORPEVMeasureGlobal settings, which outlive that object.
// They are therefore read first and reset before the result is returned, so that rows stay
// independent of each other.
std::string Text(const QORUnicodeString& s) { return s.ConvertToChar(); }

// What an options text changed on a fresh object and in the process-wide
// settings, and what it printed.
std::string Decoded(const char* text) {
  QORPEVMeasure m;
  // Baseline for the three words and the threshold, so that values set by the constructor alone do
  // not count as changes.
  const QORPEVMeasure fresh;
  // Capturing starts after both constructors, so only what Decode prints is kept. It must end
  // before the next call, since googletest allows one stdout capture at a time.
  testing::internal::CaptureStdout();
  QORPEVMeasureAccess::Decode(m, text);
  const std::string out = testing::internal::GetCapturedStdout();
  std::string r;
  // Joins items with one space and no leading one. The order of the put calls is part of the
  // expected strings: w1 stands before w2 in "w1=0x800000 w2=0x20200".
  auto put = [&r](const char* name, const std::string& v) { r += (r.empty() ? "" : " ") + std::string(name) + "=" + v; };
  auto hex = [](uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%#x", v);
    return std::string(b);
  };
  // The whole word is shown, not just the changed bits, so bits already set by the constructor
  // appear in the expected values too.
  if (m._W0 != fresh._W0) put("w0", hex(m._W0));
  if (m._W1 != fresh._W1) put("w1", hex(m._W1));
  if (m._W2 != fresh._W2) put("w2", hex(m._W2));
  // The cast keeps decimals out of the text. "pcs=3" shows 3145728, which is 3 * 1024 * 1024,
  // while "pcs=0" leaves the starting value and shows no item.
  if (m._Threshold != fresh._Threshold) put("threshold", std::to_string(static_cast<long long>(m._Threshold)));
  if (m._WorkingSetCap) put("cap", std::to_string(m._WorkingSetCap));
  // The process-wide settings have no fresh copy to compare with, so nonzero counts as changed,
  // which relies on earlier calls having reset them. Bare "factory" stores -1 and is shown.
  if (QORPEVMeasureGlobal::_QORGeoFactoryId) put("factory", std::to_string(QORPEVMeasureGlobal::_QORGeoFactoryId));
  if (QORPEVMeasureGlobal::_QORIZULObjectTag) put("tag", std::to_string(QORPEVMeasureGlobal::_QORIZULObjectTag));
  if (QORPEVMeasureGlobal::_WithLeaks) put("leaks", std::to_string(QORPEVMeasureGlobal::_WithLeaks));
  if (QORPEVMeasureGlobal::_WithExcludeOs) put("os", Text(QORPEVMeasureGlobal::_ExcludeOs()));
  if (QORPEVMeasureGlobal::_WithMipMips) put("mipmips", Text(QORPEVMeasureGlobal::_MipMips()));
  if (!m._NameFilter.IsEmpty()) put("name", Text(m._NameFilter));
  if (!m._TypeFilter.IsEmpty()) put("type", Text(m._TypeFilter));
  // The size tells how the text was split: "alpha|beta||" gives 2, so the empty pieces at its end
  // are not kept.
  if (m._Options) put("options", std::to_string(m._Options->Size()));
  if (QORPEVMeasureGlobal::_IncludeNodes) put("include", std::to_string(QORPEVMeasureGlobal::_IncludeNodes->Size()));
  if (QORPEVMeasureGlobal::_ExcludeNodes) put("exclude", std::to_string(QORPEVMeasureGlobal::_ExcludeNodes->Size()));
  if (!out.empty()) r += " | " + out;
  // Must follow the last read of the statics. Without it the row "factory=12" would leave its
  // value behind, and the next row, "tag", would show "factory=12" instead of nothing.
  QORPEVMeasureAccess::ResetStatics();
  return r;
}

TEST(MeasureOptions, EachKeywordSetsItsWords) {
  struct Case {
    const char* text;
    const char* decoded;
  };
  // Values combine by bits: "cockpit=gmtype" gives 0x4000000 | 0x1000000 = 0x5000000, and
  // "depth=Name" includes the bit of "depth=Type". "=0" usually changes nothing, yet "pcs=0" still
  // sets w2. Unknown words either print a BadLine message ("cxx") or pass silently ("zzz=1").
  const Case cases[] = {
      {"cache", "w1=0x20000000"},
      {"cache=1", "w1=0x20000000"},
      {"cache=0", ""},
      {"cachebrep", "w1=0x40000000"},
      {"cachebrep=1", "w1=0x40000000"},
      {"cachebrep=0", ""},
      {"cacheloadbrep", "w1=0x80000000"},
      {"cacheloadbrep=1", "w1=0x80000000"},
      {"cacheloadbrep=0", ""},
      {"dll", "w1=0x200000"},
      {"dll=1", "w1=0x200000"},
      {"dll=0", ""},
      {"featatclose", "w1=0x8000000"},
      {"featatclose=1", "w1=0x8000000"},
      {"featatclose=0", ""},
      {"featlevel", "w1=0x2000000"},
      {"featlevel=1", "w1=0x2000000"},
      {"featlevel=0", ""},
      {"featype", "w1=0x800000"},
      {"featype=1", "w1=0x800000"},
      {"featype=0", ""},
      {"featypedirectory", "w1=0x800000 w2=0x20200"},
      {"featypedirectory=1", "w1=0x800000 w2=0x20200"},
      {"featypedirectory=0", ""},
      {"flushonlastgeofactory", "w2=0x8200"},
      {"flushonlastgeofactory=1", "w2=0x8200"},
      {"flushonlastgeofactory=0", ""},
      {"gmerrors", "w2=0x600"},
      {"gmerrors=1", "w2=0x600"},
      {"gmerrors=0", ""},
      {"gmpoolreport", "w2=0x10200"},
      {"gmpoolreport=1", "w2=0x10200"},
      {"gmpoolreport=0", ""},
      {"History", "w1=0x10000"},
      {"History=1", "w1=0x10000"},
      {"History=0", ""},
      {"Hook", "w2=0x240"},
      {"Hook=1", "w2=0x240"},
      {"Hook=0", ""},
      {"Id", "w2=0x100200"},
      {"Id=1", "w2=0x100200"},
      {"Id=0", ""},
      {"log", "w0=0x22"},
      {"log=1", "w0=0x22"},
      {"log=0", ""},
      {"pcscache", "w2=0x210"},
      {"pcscache=1", "w2=0x210"},
      {"pcscache=0", ""},
      {"playback", "w2=0x204"},
      {"playback=1", "w2=0x204"},
      {"playback=0", ""},
      {"trace", "w0=0x30"},
      {"trace=1", "w0=0x30"},
      {"trace=0", ""},
      {"leaks", "leaks=1"},
      {"leaks=1", "leaks=1"},
      {"leaks=0", ""},
      {"cockpit", "w1=0x4000000"},
      {"cockpit=gmtype", "w1=0x5000000"},
      {"gmtype", "w1=0x1000000"},
      {"nobox", "w2=0x220"},
      {"Nodes", "w2=0x40200"},
      {"criteria", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"criteria\"=\n"},
      {"criteria=CPU|ELS|Ticks", "w0=0x3800020"},
      {"criteria=MEM+DLL+DISK+HEAP", "w0=0x3c000020"},
      {"depth", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"depth\"=\n"},
      {"depth=Root", "w0=0x8020"},
      {"depth=Type", "w0=0x10020"},
      {"depth=Name", "w0=0x30020"},
      {"domain", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"domain\"=\n"},
      {"domain=Feat+Command+Afr", "w0=0x11a0"},
      {"domain=DataIO+GM+Part+Unknown", "w0=0x4e20 w2=0x2200"},
      {"domitf", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"domitf\"=\n"},
      {"domitf=Feat+Command+Afr", "w1=0x23"},
      {"domitf=DataIO+GM+Part+Unknown", "w0=0x4020 w1=0x1c w2=0x2200"},
      {"force", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"force\"=\n"},
      {"force=FeatPurge", "w1=0x400100"},
      {"force=PartialLoad+CleanLoad", "w1=0x600"},
      {"exclude", ""},
      {"exclude=Update.Feat", "w2=0x40200 exclude=1"},
      {"include", ""},
      {"include=Boot.GeoFactory+Update", "w2=0x40200 include=2"},
      {"excludeos", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"excludeos\"=\n"},
      {"excludeos=Win+Linux64", "os=Win+Linux64"},
      {"factory", "factory=-1"},
      {"factory=12", "factory=12"},
      {"tag", ""},
      {"tag=7", "tag=7"},
      {"lowlevel", "w1=0x10000000 w2=0x40200"},
      {"lowlevel=0", ""},
      {"lowlevel=2", "w1=0x10000000 w2=0x40200"},
      {"mipmips", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"mipmips\"=\n"},
      {"mipmips=M1", "mipmips=M1"},
      {"name", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"name\"=\n"},
      {"name=N", "w2=0x202 name=N"},
      {"type", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"type\"=\n"},
      {"type=T", "w2=0x201 type=T"},
      {"NoMoreMemory", ""},
      {"NoMoreMemory=0", ""},
      {"NoMoreMemory=4096", "cap=4096"},
      {"Option", ""},
      {"Option=alpha|beta||", "w2=0x280 options=2"},
      {"pcs", "w2=0x208"},
      {"pcs=0", "w2=0x208"},
      {"pcs=3", "w2=0x208 threshold=3145728"},
      {"gmlevelupgrade=2", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"gmlevelupgrade\"=2\n"},
      {"TRACE", "w0=0x30"},
      {"Cache=1", "w1=0x20000000"},
      {"cxx", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"cxx\"=\n"},
      {"cxx=1", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"cxx\"=1\n"},
      {"zzz=1", ""},
      {"abc", ""},
      {"=1", ""},
      {"pcsx", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"pcsx\"=\n"},
      {"depthx=Root", " | <* QORPEVMeasure::InitByDecodeOptions(BadLine) \"depthx\"=Root\n"},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.text), c.decoded) << c.text;
}

}  // namespace
