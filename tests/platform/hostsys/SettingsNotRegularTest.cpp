#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "HostRunner.h"
#include "platform/hostsys/QORSysSettingRepository.h"

// A FIFO or a directory where a repository file belongs counts as a missing
// repository; reading it must neither block nor fail the process.
TEST(SettingsNotRegular, FifoAndDirectoryAreMissingRepositories) {
  const std::string dir = qortest::MakeTempDir("settings_fifo");
  qor::hostsys::SetSettingsDirectoryForTests(dir);
  ASSERT_EQ(::mkfifo((dir + "/KOBCPUResourceManager.settings").c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/GeometricModeler.settings");
  EXPECT_EQ(QORSysSettingRepository::GetRepository("KOBCPUResourceManager"), nullptr);
  EXPECT_EQ(QORSettingRepository::GetRepository("GeometricModeler", 0, 1, nullptr), nullptr);
  qor::hostsys::SetSettingsDirectoryForTests("");
  std::filesystem::remove_all(dir);
}
