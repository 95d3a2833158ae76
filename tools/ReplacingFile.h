// Writing a file so that it is either the old one or the complete new one:
// the bytes go to a temporary file in the target's folder, which Commit
// renames into place. Until then, and whenever the writer is destroyed
// without Commit (a failure, an interrupt), the temporary file is removed and
// the target is untouched.
//
// Writes go straight to the file: the writers gather their data into large
// blocks themselves (TWriteBufferStream).
//
// A target that is a symbolic link, a folder or anything but a plain file is
// refused before anything is written: replacing it would either write
// through the link to somewhere the user did not name, or destroy the link.
//
// An existing target is replaced with its own permissions (never wider: a
// private picture stays private) and, where the system allows, its owner and
// group. Two kinds of target are refused unless force is set:
//   - one without write permission for us, which the user protected;
//   - one with other hard links, whose other names would silently keep the
//     old picture. With force the new file, once complete on disk, is copied
//     into the target itself, so every name shows it; the space it needs is
//     reserved first, so a full disk fails before the old bytes are touched.
//
// The temporary name is short (".pixolo-" and six characters), so any
// target name the file system allows can be replaced.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "toolkit/Streams.h"

namespace pixolo::tool {

class TReplacingFile final : public TStream {
 public:
  // Creates the temporary file: EFCreateError "Datei %s kann nicht erstellt
  // werden" when the folder does not allow it, or a failure that says why the
  // target is refused.
  explicit TReplacingFile(const std::string& target, bool force = false);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Write only: reading fails with EReadError. A write the system refuses
  // raises EWriteError naming the target and the cause.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

  // Has the temporary file on disk and puts it in the target's place.
  void Commit();

 private:
  void CheckTarget(bool force);
  void CopyIntoTarget();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool exists_ = false;
  bool writeInto_ = false;
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
};

// Raises EWriteError for the folder's first file when bytes more than the
// file system has free are to be written into folder: before the first of
// many files, so that none is left half done.
void CheckFreeSpace(const std::string& folder, const std::string& firstFile, std::int64_t bytes);

}  // namespace pixolo::tool
