// TFolderBrowser: the window's folder state without the window. It holds the
// three strings of the window's unit (CurrentFile, CurrentFolder, CurrentMask),
// the hidden file list and the drop-down list's names and selection, and carries
// out the steps of opening a file's folder and of the type filter. The window
// only mirrors Items() and ItemIndex() into its combo box.
#pragma once

#include <string>
#include <vector>

#include "viewer/FileListBox.h"

namespace pixolo {

// The mask built from the type toggles, in the order GIF, JPG, BMP and the
// other pictures; the first three types when no toggle is down.
std::string BuildTypeMask(bool gif, bool jpg, bool bmp, bool other = false);
// The open dialog's filter for a mask: "Alle Dateien (MASK)|MASK".
std::string TypeFilterOf(const std::string& mask);

class TFolderBrowser {
 public:
  // The file list starts on startDirectory with the stored mask.
  explicit TFolderBrowser(std::string startDirectory);

  const std::string& CurrentFile() const { return currentFile_; }
  void SetCurrentFile(std::string path) { currentFile_ = std::move(path); }
  const std::string& CurrentFolder() const { return currentFolder_; }
  const std::string& CurrentMask() const { return currentMask_; }
  const TFileListBox& FileListBox() const { return fileListBox_; }

  // The drop-down list: its names and the selected index (-1: none).
  const std::vector<std::string>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  int ItemIndex() const { return itemIndex_; }
  // An index outside the list selects nothing.
  void SetItemIndex(int index);
  // The selected name, empty when nothing is selected.
  std::string Text() const;
  // CurrentFolder followed by the selected name (empty name when none).
  std::string SelectedPath() const { return currentFolder_ + Text(); }

  // Points the list at the folder of CurrentFile and selects its name: the
  // name written exactly as CurrentFile has it, or failing that the first name
  // equal to it without regard to case; none when neither is listed.
  void ShowFolderOfCurrentFile();
  // The type toggles changed: builds CurrentMask, re-lists and selects the
  // name shown before (without regard to case), else the first name.
  void ApplyTypeFilter(bool gif, bool jpg, bool bmp, bool other = false);

 private:
  void CopyListToCombo();
  int IndexOfName(const std::string& name) const;

  std::string currentFile_;
  std::string currentFolder_;
  std::string currentMask_;
  TFileListBox fileListBox_;
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

}  // namespace pixolo
