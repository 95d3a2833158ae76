// TFileListBox: the names of the files of one directory that match a mask.
//
// The window keeps one, hidden, as the source of its drop-down list. The names
// are sorted without regard to case (exact byte order breaks ties, so two names
// that differ only in case keep a fixed order); folders, hidden files (a leading
// dot) and anything that is not a regular file (devices, pipes, sockets,
// dangling links) are left out. The list is read again only when the directory
// or the mask changes, so files added meanwhile appear only then.
#pragma once

#include <string>
#include <vector>

namespace pixolo {

class TFileListBox {
 public:
  // Reads directory at once, as the list box does when it is created.
  TFileListBox(std::string directory, std::string mask);

  // Without a trailing separator (the root stays "/").
  const std::string& Directory() const { return directory_; }
  // Points the list at a directory (a trailing separator is ignored). Reads it
  // only when it differs from the one listed, compared as file names are on
  // this platform, exactly; an empty name changes nothing. The directory also
  // becomes the process's current directory. A directory that cannot be read
  // lists nothing.
  void SetDirectory(const std::string& directory);

  const std::string& Mask() const { return mask_; }
  // Reads the directory again when the text differs (case included).
  void SetMask(const std::string& mask);

  const std::vector<std::string>& Items() const { return items_; }

 private:
  void ReadFileNames();

  std::string directory_;
  std::string mask_;
  std::vector<std::string> items_;
};

}  // namespace pixolo
