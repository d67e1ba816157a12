/*
 * Checks that settings are read from "<name>.settings" files of "key = value" lines and that bad
 * input never reaches the caller's variables. The fixture points the settings directory at a fresh
 * temporary directory, so a test writes a file first and then asks for the repository of that
 * name. A repository that was found is kept and handed out again, while a missing one is looked
 * for anew. The last test covers how the directory is chosen from the environment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HostRunner.h"
#include "platform/hostsys/QORSysSettingRepository.h"

namespace fs = std::filesystem;

class QORSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = qortest::MakeTempDir("settings");
    qor::hostsys::SetSettingsDirectoryForTests(dir);
  }
  void TearDown() override {
    qor::hostsys::SetSettingsDirectoryForTests("");
    fs::remove_all(dir);
  }
  // Binary mode and the string's own length put every byte in the file as given, including the
  // carriage return and the zero byte that some tests depend on.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name + ".settings", std::ios::binary) << text;
  }
  std::string dir;
};

TEST_F(QORSettingsTest, MissingRepositoryOrAttributeGivesNullOrFailure) {
  EXPECT_EQ(QORSysSettingRepository::GetRepository("KOBCPUResourceManager"), nullptr);
  EXPECT_EQ(QORSettingRepository::GetRepository("GeometricModeler", 0, 1, nullptr), nullptr);

  Write("GeometricModeler", "# modeller\nOther = 3\n");
  QORSettingRepository* r = QORSettingRepository::GetRepository("GeometricModeler", 0, 1, nullptr);
  ASSERT_NE(r, nullptr);  // a missing repository is looked for again
  double s = 1.0;
  EXPECT_EQ(r->ReadSetting("GeometricScale", &s, 1), E_FAIL);
  // A failed read leaves the caller's value alone, so a default set beforehand survives.
  EXPECT_EQ(s, 1.0);
  EXPECT_EQ(QORSettingRepository::GetRepository("GeometricModeler"), r);  // read once, kept
}

TEST_F(QORSettingsTest, ValuesAreReadWhole) {
  Write("KOBCPUResourceManager",
        "CPUIntensiveUsage = 1\n"
        "  Pair=4 5  \r\n"
        "Bad = 12abc\n"
        "Huge = 99999999999\n"
        "no equals sign here\n"
        "CPUIntensiveUsage = 0\n");  // the last line counts
  // Blanks around keys and values and the carriage return are trimmed, and the line without an
  // equals sign is skipped without spoiling the rest of the file.
  QORSysSettingRepository* r = QORSysSettingRepository::GetRepository("KOBCPUResourceManager");
  ASSERT_NE(r, nullptr);
  int v[2] = {-1, -1};
  EXPECT_EQ(r->ReadAttr("CPUIntensiveUsage", v, 1), S_OK);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(r->ReadAttr("Pair", v, 2), S_OK);
  EXPECT_EQ(v[1], 5);
  // Reset so that a partial store would show: Pair could have left 4 here and Bad 12. Huge is
  // beyond the int range, whose maximum is 2147483647, and fails instead of being cut down.
  v[0] = -1;
  EXPECT_EQ(r->ReadAttr("Pair", v, 3), E_FAIL);  // fewer values than asked
  EXPECT_EQ(r->ReadAttr("Bad", v, 1), E_FAIL);
  EXPECT_EQ(r->ReadAttr("Huge", v, 1), E_FAIL);
  EXPECT_EQ(r->ReadAttr("Pair", v, 0), E_FAIL);
  EXPECT_EQ(v[0], -1);

  Write("GeometricModeler", "GeometricScale = 1e3\nInf = inf\n");
  QORSettingRepository* g = QORSettingRepository::GetRepository("GeometricModeler");
  ASSERT_NE(g, nullptr);
  double s = 1.0;
  EXPECT_EQ(g->ReadSetting("GeometricScale", &s, 1), S_OK);
  EXPECT_EQ(s, 1000.0);
  // Infinity is refused although the C library's number parser accepts the word.
  EXPECT_EQ(g->ReadSetting("Inf", &s, 1), E_FAIL);
}

TEST_F(QORSettingsTest, NamesMustBePlainAndBinaryFilesAreRefused) {
  // The length 6 takes in the zero byte after the five characters of "A = 1". Without it the
  // string would end before that byte and the file would be plain text.
  Write("Binary", std::string("A = 1\0", 6));
  EXPECT_EQ(QORSysSettingRepository::GetRepository("Binary"), nullptr);
  for (const char* bad : {"../x", "/etc/passwd", "", ".hidden"})
    EXPECT_EQ(QORSysSettingRepository::GetRepository(bad), nullptr) << bad;
  EXPECT_EQ(QORSysSettingRepository::GetRepository(nullptr), nullptr);
}

TEST(QORSettingsDirectory, FromTheEnvironment) {
  ::setenv("QORSettingsDirectory", "/srv/qor", 1);
  // The directory is worked out again on each call, so every change to the environment below takes
  // effect. The order is the own variable if absolute, then XDG_CONFIG_HOME, then .config under
  // HOME.
  EXPECT_EQ(qor::hostsys::SettingsDirectory(), "/srv/qor");
  ::setenv("QORSettingsDirectory", "relative", 1);  // ignored
  ::setenv("XDG_CONFIG_HOME", "/x", 1);
  EXPECT_EQ(qor::hostsys::SettingsDirectory(), "/x/QORMathematics");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(qor::hostsys::SettingsDirectory(), "/home/u/.config/QORMathematics");
  ::unsetenv("QORSettingsDirectory");
}
