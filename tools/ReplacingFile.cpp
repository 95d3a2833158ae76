#include "tools/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <vector>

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

// Permissions a newly created file gets: 0666 less the process's umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string FolderOf(const std::string& target) {
  const std::filesystem::path path(target);
  return path.has_parent_path() ? path.parent_path().string() : ".";
}

// Whether the permission bits give us writing, as the owner, a member of
// the group or anyone else. The bits, not access(2): to the superuser every
// file is writable, and a protected file is still meant to stay as it is.
bool WritableByUs(const struct stat& info) {
  if (::geteuid() == info.st_uid) return (info.st_mode & S_IWUSR) != 0;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  groups.resize(static_cast<std::size_t>(std::max(count, 0)));
  if (::getegid() == info.st_gid || std::find(groups.begin(), groups.end(), info.st_gid) != groups.end())
    return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}

[[noreturn]] void Refuse(const std::string& target, const std::string& why) {
  EFCreateError failure("'" + target + "' " + why);
  failure.SetFileName(target);
  throw failure;
}

void WriteAll(int fd, const std::uint8_t* bytes, std::int64_t count, const std::string& name) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, static_cast<std::size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RaiseFileWriteError(name, n < 0 ? errno : ENOSPC);
    bytes += n;
    count -= n;
  }
}

}  // namespace

TReplacingFile::TReplacingFile(const std::string& target, bool force) : target_(target) {
  CheckTarget(force);
  std::string name = (std::filesystem::path(FolderOf(target)) / ".pixolo-XXXXXX").string();
  // mkstemp creates the file itself (mode 0600), so no other file of that
  // name is opened and nobody reads the picture before its mode is set.
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) RaiseFileCreateError(target);
  temporary_ = name;
  WatchInterrupts(temporary_.c_str());
  if (exists_) {
    // Owner and group as before where we may set them; a group we cannot
    // keep gets none of the old group's rights.
    struct stat made {};
    if (::fchown(fd_, owner_, group_) != 0 && ::fstat(fd_, &made) == 0 && made.st_gid != group_)
      mode_ &= ~static_cast<mode_t>(S_IRWXG);
  }
  ::fchmod(fd_, mode_);
}

void TReplacingFile::CheckTarget(bool force) {
  struct stat existing {};
  if (::lstat(target_.c_str(), &existing) != 0) {
    mode_ = NewFileMode();
    return;
  }
  if (!S_ISREG(existing.st_mode)) Refuse(target_, "is not a plain file; it is not replaced");
  if (!force && !WritableByUs(existing))
    Refuse(target_, "is write-protected; it is not replaced (--force replaces it)");
  if (!force && existing.st_nlink > 1)
    Refuse(target_,
           "has other names (hard links) that would keep the old picture; it is not replaced "
           "(--force writes the new picture into it)");
  exists_ = true;
  writeInto_ = existing.st_nlink > 1;
  mode_ = existing.st_mode & 0777;
  owner_ = existing.st_uid;
  group_ = existing.st_gid;
}

TReplacingFile::~TReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  StopWatching();
}

std::int64_t TReplacingFile::Read(void*, std::int64_t) {
  throw EReadError(msg::SReadError);
}

std::int64_t TReplacingFile::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  WriteAll(fd_, static_cast<const std::uint8_t*>(buffer), count, target_);
  return count;
}

std::int64_t TReplacingFile::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t result = ::lseek(fd_, offset, whence);
  return result < 0 ? -1 : result;
}

void TReplacingFile::Commit() {
  // On disk before it takes the old file's place: after a crash the target
  // is then the old file or the whole new one, never a short one.
  if (::fsync(fd_) != 0) RaiseFileWriteError(target_, errno);
  if (writeInto_) {
    CopyIntoTarget();
  } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    RaiseFileCreateError(target_);
  } else {
    temporary_.clear();
  }
  ::close(fd_);
  fd_ = -1;
}

// The new bytes into the target's own inode, for its other names to see.
// Its blocks are allocated before the first old byte is overwritten.
void TReplacingFile::CopyIntoTarget() {
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  const int target = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (target < 0) RaiseFileCreateError(target_);
  struct stat old {};
  ::fstat(target, &old);
  if (size > old.st_size && ::fallocate(target, 0, old.st_size, size - old.st_size) != 0 &&
      errno != EOPNOTSUPP) {
    const int error = errno;
    ::close(target);
    RaiseFileWriteError(target_, error);
  }
  std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
  try {
    for (off_t at = 0; at < size;) {
      const ssize_t n = ::pread(fd_, chunk.data(), chunk.size(), at);
      if (n <= 0) RaiseFileWriteError(target_, n < 0 ? errno : EIO);
      WriteAll(target, chunk.data(), n, target_);
      at += n;
    }
    if (::ftruncate(target, size) != 0 || ::fsync(target) != 0) RaiseFileWriteError(target_, errno);
  } catch (...) {
    ::close(target);
    throw;
  }
  ::close(target);
}

void CheckFreeSpace(const std::string& folder, const std::string& firstFile, std::int64_t bytes) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return;  // nothing known: the writes will tell
  const auto free = static_cast<long double>(info.f_bavail) * static_cast<long double>(info.f_frsize);
  if (static_cast<long double>(bytes) > free) RaiseFileWriteError(firstFile, ENOSPC);
}

}  // namespace pixolo::tool
