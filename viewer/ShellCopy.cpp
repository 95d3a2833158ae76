#include "viewer/ShellCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "toolkit/Exceptions.h"
#include "viewer/FileNames.h"
#include "viewer/Texts.h"

namespace pixolo {

namespace {

// A file descriptor that closes itself.
class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Closes now and tells whether the close went well (a late write error
  // of a network file system shows up only here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The temporary file beside the target; removed unless it was renamed into place.
class TTempFile {
 public:
  explicit TTempFile(std::string path) : path_(std::move(path)) {}
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  ~TTempFile() {
    if (!committed_) ::unlink(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  void Commit() { committed_ = true; }

 private:
  std::string path_;
  bool committed_ = false;
};

// Ends the progress display however the copy ends.
class TProgressScope {
 public:
  TProgressScope(TCopyPrompter& prompter, std::int64_t total, bool shown)
      : prompter_(prompter), shown_(shown) {
    if (shown_) prompter_.BeginProgress(total);
  }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;
  ~TProgressScope() {
    if (shown_) prompter_.EndProgress();
  }
  bool Step(std::int64_t done) { return !shown_ || prompter_.StepProgress(done); }

 private:
  TCopyPrompter& prompter_;
  bool shown_;
};

TCopyResult Fail(TCopyPrompter& prompter, const char* pattern, const std::string& path, int error) {
  prompter.ReportError(Format(pattern, path.c_str(), SystemErrorText(error).c_str()));
  return TCopyResult::crFailed;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string WithoutTrailingDelimiters(std::string path) {
  while (path.size() > 1 && path.back() == PathDelim) path.pop_back();
  return path;
}

// Folders made for this copy. Unless the copy went through they are removed
// again, deepest first and only while empty, so a copy that fails or is
// cancelled leaves the disk as it found it.
class TCreatedFolders {
 public:
  TCreatedFolders() = default;
  TCreatedFolders(const TCreatedFolders&) = delete;
  TCreatedFolders& operator=(const TCreatedFolders&) = delete;
  ~TCreatedFolders() {
    if (kept_) return;
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) ::rmdir(folder->c_str());
  }
  void Add(const std::string& folder) { folders_.push_back(folder); }
  void Keep() { kept_ = true; }

 private:
  std::vector<std::string> folders_;
  bool kept_ = false;
};

// Creates folder and the missing ones above it; 0 or the system's error number.
int MakeFolders(const std::string& folder, TCreatedFolders& created) {
  std::vector<std::string> missing;  // deepest first
  for (std::string path = folder; !path.empty();) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) break;
    if (errno != ENOENT) return errno;
    missing.push_back(path);
    const auto slash = path.find_last_of(PathDelim);
    if (slash == std::string::npos) break;
    path = WithoutTrailingDelimiters(path.substr(0, slash + 1));
    if (path == std::string(1, PathDelim)) break;
  }
  for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
    if (::mkdir(path->c_str(), 0777) == 0) {
      created.Add(*path);
    } else if (errno != EEXIST) {
      return errno;
    }
  }
  return 0;
}

// The folder the target goes into; asks to create it when it is missing.
// Returns crCopied when the folder is there.
TCopyResult EnsureFolder(const std::string& folder, TCopyPrompter& prompter, TCreatedFolders& created) {
  if (folder.empty()) return TCopyResult::crCopied;
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return TCopyResult::crCopied;
    return Fail(prompter, txt::SCopyFolderError, folder, ENOTDIR);
  }
  if (errno != ENOENT) return Fail(prompter, txt::SCopyFolderError, folder, errno);
  const std::string shown = WithoutTrailingDelimiters(folder);
  if (!prompter.ConfirmCreateFolder(shown)) return TCopyResult::crDeclined;
  if (const int error = MakeFolders(shown, created); error != 0)
    return Fail(prompter, txt::SCopyFolderError, shown, error);
  return TCopyResult::crCopied;
}

// Read-only as a file manager sees it: this user may not write to the file
// (replacing it would still work, since that needs only the folder), or no one
// may, which the superuser's access check would not show.
bool IsReadOnly(const std::string& path, const struct stat& info) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES);
}

// The file the copy writes, and what it replaces there.
struct TTarget {
  std::string Path;
  // A replaced file keeps its permissions; a new one gets the source's.
  bool KeepMode = false;
  mode_t Mode = 0;
};

// Decides where the copy goes when a name is given that may already exist,
// and asks before anything there is replaced. Returns crCopied to go on.
// A symbolic link to a file is written through, as cp does, so the link
// stays and the file it names gets the content. A dangling link is replaced
// itself: writing through it would create a file wherever it happens to
// point (cp refuses that too).
TCopyResult ChooseTarget(const std::string& from, const struct stat& sourceInfo, const std::string& name,
                         TCopyPrompter& prompter, TTarget& target) {
  target.Path = name;
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) {
    if (errno == ENOENT) return TCopyResult::crCopied;
    return Fail(prompter, txt::SCopyWriteError, name, errno);
  }
  if (S_ISLNK(info.st_mode)) {
    if (::stat(name.c_str(), &info) != 0) {
      if (errno != ENOENT) return Fail(prompter, txt::SCopyWriteError, name, errno);
      return prompter.ConfirmOverwrite(name) ? TCopyResult::crCopied : TCopyResult::crDeclined;
    }
    std::error_code error;
    target.Path = std::filesystem::canonical(name, error).string();
    if (error) return Fail(prompter, txt::SCopyWriteError, name, error.value());
  }
  if (info.st_dev == sourceInfo.st_dev && info.st_ino == sourceInfo.st_ino) {
    prompter.ReportError(Format(txt::SCopyOntoItself, from.c_str()));
    return TCopyResult::crFailed;
  }
  if (S_ISDIR(info.st_mode)) return Fail(prompter, txt::SCopyWriteError, name, EISDIR);
  const bool confirmed =
      IsReadOnly(target.Path, info) ? prompter.ConfirmReplaceReadOnly(name) : prompter.ConfirmOverwrite(name);
  if (!confirmed) return TCopyResult::crDeclined;
  target.KeepMode = S_ISREG(info.st_mode);
  target.Mode = info.st_mode;
  return TCopyResult::crCopied;
}

// One copy, its source open and its target decided.
struct TCopyJob {
  const std::string& From;
  int Source;
  const struct stat& SourceInfo;
  const TTarget& Target;
};

TCopyResult CopyContent(const TCopyJob& job, TCopyPrompter& prompter, const TCopyOptions& options) {
  const std::string& target = job.Target.Path;
  const struct stat& sourceInfo = job.SourceInfo;
  std::string pattern = ExtractFilePath(target) + ".pixolo-copy-XXXXXX";
  TFd temp(::mkostemp(pattern.data(), O_CLOEXEC));
  if (temp.Get() < 0) return Fail(prompter, txt::SCopyWriteError, target, errno);
  TTempFile tempFile(pattern);

  const std::int64_t total = sourceInfo.st_size;
  TProgressScope progress(prompter, total, total >= options.ProgressFrom);
  std::vector<std::uint8_t> block(options.BlockBytes);
  std::int64_t done = 0;
  while (true) {
    const ssize_t got = ::read(job.Source, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(prompter, txt::SCopyReadError, job.From, errno);
    }
    if (got == 0) break;
    if (!WriteAll(temp.Get(), block.data(), static_cast<std::size_t>(got)))
      return Fail(prompter, txt::SCopyWriteError, target, errno);
    done += got;
    if (!progress.Step(done)) return TCopyResult::crCancelled;
  }

  const mode_t mode = job.Target.KeepMode ? job.Target.Mode : (sourceInfo.st_mode & 0777 & ~CurrentUmask());
  ::fchmod(temp.Get(), mode & 07777);
  const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
  ::futimens(temp.Get(), times);
  if (::fsync(temp.Get()) != 0 && errno != EINVAL) return Fail(prompter, txt::SCopyWriteError, target, errno);
  if (!temp.Close()) return Fail(prompter, txt::SCopyWriteError, target, errno);
  if (::rename(tempFile.Path().c_str(), target.c_str()) != 0)
    return Fail(prompter, txt::SCopyWriteError, target, errno);
  tempFile.Commit();
  return TCopyResult::crCopied;
}

}  // namespace

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOENT:
      return txt::SReasonNotFound;
    case EACCES:
    case EPERM:
      return txt::SReasonAccess;
    case ENOSPC:
    case EDQUOT:
      return txt::SReasonNoSpace;
    case EROFS:
      return txt::SReasonReadOnly;
    case ENAMETOOLONG:
      return txt::SReasonNameTooLong;
    case ENOTDIR:
      return txt::SReasonNotFolder;
    case EISDIR:
      return txt::SReasonIsFolder;
    case EIO:
      return txt::SReasonIo;
    default:
      return Format(txt::SReasonOther, error);
  }
}

TCopyResult ShellCopyFile(const std::string& from, const std::string& to, TCopyPrompter& prompter,
                          const TCopyOptions& options) {
  if (to.empty()) {
    prompter.ReportError(txt::SCopyNoTarget);
    return TCopyResult::crFailed;
  }
  // Non-blocking, so that a pipe given as the source cannot hang the window.
  TFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (source.Get() < 0) return Fail(prompter, txt::SCopyReadError, from, errno);
  struct stat sourceInfo {};
  if (::fstat(source.Get(), &sourceInfo) != 0) return Fail(prompter, txt::SCopyReadError, from, errno);
  if (!S_ISREG(sourceInfo.st_mode)) {
    prompter.ReportError(Format(txt::SCopyNotAFile, from.c_str()));
    return TCopyResult::crFailed;
  }
  ::fcntl(source.Get(), F_SETFL, ::fcntl(source.Get(), F_GETFL) & ~O_NONBLOCK);

  // A name ending in a separator, like an existing folder, is a folder the
  // file goes into under its own name.
  std::string name = to;
  struct stat nameInfo {};
  if (name.back() == PathDelim || (::stat(name.c_str(), &nameInfo) == 0 && S_ISDIR(nameInfo.st_mode)))
    name = IncludeTrailingPathDelimiter(name) + ExtractFileName(from);
  TCreatedFolders created;
  if (const TCopyResult ready = EnsureFolder(ExtractFilePath(name), prompter, created);
      ready != TCopyResult::crCopied)
    return ready;

  TTarget target;
  if (const TCopyResult chosen = ChooseTarget(from, sourceInfo, name, prompter, target);
      chosen != TCopyResult::crCopied)
    return chosen;
  const TCopyResult result = CopyContent({from, source.Get(), sourceInfo, target}, prompter, options);
  if (result == TCopyResult::crCopied) created.Keep();
  return result;
}

}  // namespace pixolo
