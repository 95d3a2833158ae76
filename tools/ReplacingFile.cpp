#include "tools/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "toolkit/Messages.h"

namespace pixolo::tool {

namespace {

// The temporary file an interrupt must not leave behind. Only one is open
// at a time in this program.
std::atomic<const char*> g_pending{nullptr};

extern "C" void RemovePendingAndDie(int signal) {
  if (const char* path = g_pending.load()) ::unlink(path);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void WatchInterrupts(const char* path) {
  g_pending.store(path);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemovePendingAndDie);
}

void StopWatching() {
  g_pending.store(nullptr);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
}

[[noreturn]] void CannotCreate(const std::string& path) {
  RaiseFileCreateError(path);
}

// Permissions a newly created file gets: 0666 less the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TReplacingFile::TReplacingFile(const std::string& target) : target_(target) {
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
    throw EFCreateError("'" + target + "' is not a plain file; it is not replaced");
  const std::filesystem::path path(target);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string hidden = path.filename().string();
  hidden.insert(hidden.begin(), '.');
  hidden += ".XXXXXX";
  std::string name = (folder / hidden).string();
  // mkstemp creates the file itself, so no other file of that name is opened.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) CannotCreate(target);
  temporary_ = name;
  WatchInterrupts(temporary_.c_str());
  ::fchmod(fd, NewFileMode());
  ::close(fd);
  try {
    file_ = std::make_unique<TFileStream>(temporary_, fmOpenWrite);
  } catch (...) {
    ::unlink(temporary_.c_str());
    StopWatching();
    throw;
  }
}

TReplacingFile::~TReplacingFile() {
  if (file_ != nullptr) {
    file_.reset();
    ::unlink(temporary_.c_str());
  }
  StopWatching();
}

std::int64_t TReplacingFile::Read(void*, std::int64_t) {
  throw EReadError(msg::SReadError);
}

std::int64_t TReplacingFile::Write(const void* buffer, std::int64_t count) {
  return file_->Write(buffer, count);
}

std::int64_t TReplacingFile::Seek(std::int64_t offset, TSeekOrigin origin) {
  return file_->Seek(offset, origin);
}

void TReplacingFile::Commit() {
  file_.reset();
  // On disk before it takes the old file's name: after a crash the target is
  // then the old file or the whole new one, never a short one.
  const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ::unlink(temporary_.c_str());
    CannotCreate(target_);
  }
}

}  // namespace pixolo::tool
