// Writing a file so that it is either the old one or the complete new one:
// the bytes go to a temporary file in the target's folder, which Commit
// renames into place. Until then, and whenever the writer is destroyed
// without Commit (a failure, an interrupt), the temporary file is removed and
// the target is untouched.
//
// The GIF writer gathers its data into blocks of 64 KiB itself, so writes go
// straight to the file.
//
// A target that is a symbolic link, a folder or anything but a plain file is
// refused before anything is written: replacing it would either write
// through the link to somewhere the user did not name, or destroy the link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/Streams.h"

namespace pixolo::tool {

class TReplacingFile final : public TStream {
 public:
  // Creates the temporary file: EFCreateError "Datei %s kann nicht erstellt
  // werden" when the folder does not allow it, or "'TARGET' is not a plain
  // file; it is not replaced".
  explicit TReplacingFile(const std::string& target);
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Write only: reading fails with EReadError.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

  // Closes the temporary file, has it on disk, and renames it to the target.
  void Commit();

 private:
  std::string target_;
  std::string temporary_;
  std::unique_ptr<TFileStream> file_;
};

}  // namespace pixolo::tool
