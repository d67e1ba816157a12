// Starts the test host program in a child process with an explicit
// environment and collects what it did.
#ifndef QOR_tests_support_HostRunner_h
#define QOR_tests_support_HostRunner_h

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qortest {

struct HostResult {
  int exitCode = -1;     // exit status, or -1 when the child did not exit normally
  int signal = 0;        // terminating signal, 0 when it exited
  std::string out;       // standard output
  std::string err;       // standard error
};

struct HostOptions {
  // The child's whole environment: nothing is inherited except PATH and,
  // under a sanitizer, the sanitizer settings.
  std::map<std::string, std::string> env;
  std::string workDir;   // empty: the current directory
};

// Runs `qor_host scenario args...`.
HostResult RunHost(const std::string& scenario, const std::vector<std::string>& args = {},
                   const HostOptions& options = {});

// Runs any program with an explicit argv and environment.
HostResult RunProgram(const std::string& path, const std::vector<std::string>& argv,
                      const HostOptions& options = {});

// Directory of the test binaries, the library and the companion libraries.
std::string BinDir();

// A fresh empty directory under the system's temporary directory, removed
// with its contents when the test program ends (QOR_KEEP_TEST_DIRS set keeps it).
std::string MakeTempDir(const std::string& tag);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The names of the entries of a directory.
std::set<std::string> FileNames(const std::string& dir);

}  // namespace qortest

#endif
