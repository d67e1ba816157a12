/*
 * Runs a program as a child process and returns its exit status, terminating signal and output.
 * RunHost builds the argument list for the host program and hands it to RunProgram, which sends
 * the child's output to files in a scratch directory, waits for the child and reads them back.
 * MakeTempDir records its directories in one list shared by the process, and a static object's
 * destructor removes them at normal exit.
 */
#include "HostRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace qortest {

std::string BinDir() { return QOR_TEST_BIN_DIR; }

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> FileNames(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

namespace {

// Scratch folders go when the test program ends: a suite run makes thousands,
// some holding copies of the host program.
struct ScratchDirs {
  std::mutex lock;
  std::vector<std::string> dirs;
  ~ScratchDirs() {
    if (std::getenv("QOR_KEEP_TEST_DIRS")) return;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would terminate the program.
    std::error_code ignored;
    for (const std::string& d : dirs) std::filesystem::remove_all(d, ignored);
  }
};

ScratchDirs& Scratch() {
  // Built on first use, so other static objects may create directories during their own
  // initialisation.
  static ScratchDirs dirs;
  return dirs;
}

}  // namespace

std::string MakeTempDir(const std::string& tag) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/qor-" + tag + "-XXXXXX";
  // mkdtemp rewrites the trailing X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  ScratchDirs& scratch = Scratch();
  std::lock_guard<std::mutex> hold(scratch.lock);
  scratch.dirs.push_back(buf.data());
  return buf.data();
}

HostResult RunProgram(const std::string& path, const std::vector<std::string>& argv,
                      const HostOptions& options) {
  std::string dir = MakeTempDir("host");
  std::string outPath = dir + "/out", errPath = dir + "/err";

  std::map<std::string, std::string> env = options.env;
  for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(keep); v && !env.count(keep)) env[keep] = v;
  // The strings are all stored before pointers to them are taken, because a growing vector moves
  // its strings and would leave earlier pointers dangling.
  std::vector<std::string> envStrings;
  for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in the order added, so relative output paths are opened before the directory
  // changes.
  if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, options.workDir.c_str());

  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("posix_spawn " + path + ": " + std::strerror(rc));

  int status = 0;
  // A signal handled by the parent can interrupt the wait; it is then repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  HostResult r;
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  // rmdir needs an empty directory. The path stays in the scratch list, where removing a missing
  // directory does no harm.
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  rmdir(dir.c_str());
  return r;
}

HostResult RunHost(const std::string& scenario, const std::vector<std::string>& args,
                   const HostOptions& options) {
  std::vector<std::string> argv{BinDir() + "/qor_host", scenario};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv[0], argv, options);
}

}  // namespace qortest
