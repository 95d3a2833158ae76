// Running pixolo-tool and the independent decoders from tests, and a
// temporary directory per test.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Runs programs with their output captured in files and gives each test its own directory for
// them. A fixture makes the directory, RunProgram redirects both output streams into it, waits for
// the end and reads the files back.
extern char** environ;

namespace pixolo::test {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives an empty string.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string text = ReadText(path);
  return {text.begin(), text.end()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a program (searched in PATH) with stdout and stderr captured in files of scratch.
inline RunResult RunProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
  // The names are fixed, so a second run in the same scratch directory overwrites the first; the
  // text is already in its RunResult by then.
  const auto outPath = scratch / "stdout.txt";
  const auto errPath = scratch / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the call. args must not be empty,
  // since argv[0] names the program.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  RunResult result;
  pid_t pid = 0;
  // Returns 0 on success. Otherwise status stays -1, which no exit code equals.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // Waiting first makes sure the output files are complete when they are read below.
    waitpid(pid, &status, 0);
    // A death by signal is reported as a shell does: abort, signal 6, gives 134.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

inline bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  // Empty PATH entries are skipped, so the current directory does not count through them.
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
  return false;
}

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The suite, test name and process id keep tests that run in parallel apart.
    dir_ = std::filesystem::temp_directory_path() / ("pixolo-" + std::string(info->test_suite_name()) + "-" +
                                                     info->name() + "-" + std::to_string(::getpid()));
    // Removes what an aborted run with the same process id may have left.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
#ifdef PIXOLO_TOOL  // suites that do not run the tool use the rest
  // args is a copy, so putting the program in front leaves the caller's list alone.
  RunResult Tool(std::vector<std::string> args) const {
    args.insert(args.begin(), PIXOLO_TOOL);
    return RunProgram(args, dir_);
  }
#endif

  std::filesystem::path dir_;
};

}  // namespace pixolo::test
