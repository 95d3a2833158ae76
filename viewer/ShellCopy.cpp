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

// The folder the target goes into; asks to create it when it is missing.
// Returns crCopied when the folder is there.
TCopyResult EnsureFolder(const std::string& folder, TCopyPrompter& prompter) {
  if (folder.empty()) return TCopyResult::crCopied;
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return TCopyResult::crCopied;
    return Fail(prompter, txt::SCopyFolderError, folder, ENOTDIR);
  }
  if (errno != ENOENT) return Fail(prompter, txt::SCopyFolderError, folder, errno);
  std::string shown = folder;
  while (shown.size() > 1 && shown.back() == PathDelim) shown.pop_back();
  if (!prompter.ConfirmCreateFolder(shown)) return TCopyResult::crDeclined;
  std::error_code error;
  std::filesystem::create_directories(shown, error);
  if (error) return Fail(prompter, txt::SCopyFolderError, shown, error.value());
  return TCopyResult::crCopied;
}

// One copy, its source open and its target decided.
struct TCopyJob {
  const std::string& From;
  int Source;
  const struct stat& SourceInfo;
  std::string Target;
  std::string Folder;
  // A replaced file keeps its permissions; a new one gets the source's.
  bool KeepTargetMode;
  mode_t TargetMode;
};

TCopyResult CopyContent(const TCopyJob& job, TCopyPrompter& prompter, const TCopyOptions& options) {
  const std::string& target = job.Target;
  const struct stat& sourceInfo = job.SourceInfo;
  std::string pattern = job.Folder + ".pixolo-copy-XXXXXX";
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

  const mode_t mode = job.KeepTargetMode ? job.TargetMode : (sourceInfo.st_mode & 0777 & ~CurrentUmask());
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

  std::string target = to;
  struct stat targetInfo {};
  if (::stat(target.c_str(), &targetInfo) == 0 && S_ISDIR(targetInfo.st_mode))
    target = IncludeTrailingPathDelimiter(target) + ExtractFileName(from);
  const std::string folder = ExtractFilePath(target);
  if (const TCopyResult ready = EnsureFolder(folder, prompter); ready != TCopyResult::crCopied) return ready;

  bool targetExists = false;
  if (::stat(target.c_str(), &targetInfo) == 0) {
    if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
      prompter.ReportError(Format(txt::SCopyOntoItself, from.c_str()));
      return TCopyResult::crFailed;
    }
    if (S_ISDIR(targetInfo.st_mode)) return Fail(prompter, txt::SCopyWriteError, target, EISDIR);
    if (!prompter.ConfirmOverwrite(target)) return TCopyResult::crDeclined;
    targetExists = S_ISREG(targetInfo.st_mode);
  }
  const TCopyJob job{from, source.Get(), sourceInfo, target, folder, targetExists, targetInfo.st_mode};
  return CopyContent(job, prompter, options);
}

}  // namespace pixolo
