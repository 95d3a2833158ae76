// Writing a file so that it is either the old one or the complete new one:
// the bytes go to a temporary file in the target's folder, which Commit
// renames into place. Until then, and whenever the writer is destroyed
// without Commit (a failure, an interrupt), the temporary file is removed and
// the target is untouched.
//
// A target that is a symbolic link, a folder or anything but a plain file is
// refused before anything is written: replacing it would either write
// through the link to somewhere the user did not name, or destroy the link.
#pragma once

#include <memory>
#include <string>

#include "toolkit/Streams.h"

namespace pixolo::tool {

class TReplacingFile {
 public:
  // Creates the temporary file: EFCreateError "Datei %s kann nicht erstellt
  // werden" when the folder does not allow it, or "'TARGET' is not a plain
  // file; it is not replaced".
  explicit TReplacingFile(const std::string& target);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Where the new content goes.
  TStream& Stream() { return *stream_; }
  // Closes the temporary file and renames it to the target.
  void Commit();

 private:
  std::string target_;
  std::string temporary_;
  std::unique_ptr<TFileStream> stream_;
};

}  // namespace pixolo::tool
