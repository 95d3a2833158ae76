// ShellCopyFile: the viewer's copy of one file to one path, done the way the
// desktop's own copy does it: it asks before it creates a missing folder and
// before it replaces a file, shows progress for a large file (which the user may
// cancel) and reports its own failures. Everything it asks or reports goes
// through a TCopyPrompter, so the copy runs the same under a test.
//
// The new content goes to a temporary file in the target's folder, which is
// renamed over the target only when it is complete and on disk: a copy that
// fails or is cancelled leaves the target as it was, and removes the folders
// it created. A copy onto the source itself (the same path, or another name
// of the same file) is refused before anything is touched. A target that is
// an existing folder, or a path ending in a separator, receives the file
// under its own name. A read-only file is replaced only after its own
// question. A symbolic link to a file is written through (the link stays, the
// file it names gets the content); a dangling link is replaced after the
// overwrite question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pixolo {

class TCopyPrompter {
 public:
  virtual ~TCopyPrompter() = default;
  virtual bool ConfirmOverwrite(const std::string& target) = 0;
  // Asked instead of ConfirmOverwrite when the file there is read-only.
  virtual bool ConfirmReplaceReadOnly(const std::string& target) = 0;
  virtual bool ConfirmCreateFolder(const std::string& folder) = 0;
  // A complete German message.
  virtual void ReportError(const std::string& text) = 0;
  // A large copy: Begin once, Step after each block (false: the user
  // cancelled), End once however the copy ends.
  virtual void BeginProgress(std::int64_t totalBytes) = 0;
  virtual bool StepProgress(std::int64_t doneBytes) = 0;
  virtual void EndProgress() = 0;
};

enum class TCopyResult { crCopied, crDeclined, crCancelled, crFailed };

struct TCopyOptions {
  // Files of at least this size show progress.
  std::int64_t ProgressFrom = std::int64_t{8} << 20;
  std::size_t BlockBytes = std::size_t{1} << 20;
};

TCopyResult ShellCopyFile(const std::string& from, const std::string& to, TCopyPrompter& prompter,
                          const TCopyOptions& options = {});

// A German sentence for a system error number.
std::string SystemErrorText(int error);

}  // namespace pixolo
