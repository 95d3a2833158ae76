/*
 * Keeps a copied list of file names and the selection in it in step with a current file, folder
 * and mask. Opening a folder and changing the type filter both update the file list first, then
 * copy its names, which clears the selection, and only then look for the name to select.
 */
#include "viewer/FolderBrowser.h"

#include <algorithm>

#include "viewer/FileNames.h"
#include "viewer/Texts.h"

namespace pixolo {

std::string BuildTypeMask(bool gif, bool jpg, bool bmp, bool other) {
  std::string mask;
  // The separator goes in only when the mask already holds a pattern, so GIF and BMP together give
  // two patterns with one separator between them.
  const auto append = [&mask](bool down, const char* pattern) {
    if (!down) return;
    if (!mask.empty()) mask += txt::SMaskSeparator;
    mask += pattern;
  };
  append(gif, txt::SGifPattern);
  append(jpg, txt::SJpgPattern);
  append(bmp, txt::SBmpPattern);
  append(other, txt::SOtherPattern);
  return mask.empty() ? std::string(txt::SAllTypesMask) : mask;
}

std::string TypeFilterOf(const std::string& mask) {
  return txt::SOpenFilterPrefix + mask + txt::SOpenFilterMiddle + mask;
}

TFolderBrowser::TFolderBrowser(std::string startDirectory)
    : fileListBox_(std::move(startDirectory), txt::SStartMask) {}

void TFolderBrowser::SetItemIndex(int index) {
  itemIndex_ = index >= 0 && index < Count() ? index : -1;
}

// Testing for a negative index is enough, because each place that sets itemIndex_ stores -1 or a
// position within the current items_.
std::string TFolderBrowser::Text() const {
  return itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string();
}

void TFolderBrowser::ShowFolderOfCurrentFile() {
  const std::string folder = ExtractFilePath(currentFile_);
  fileListBox_.SetDirectory(folder);
  currentFolder_ = IncludeTrailingPathDelimiter(folder);
  CopyListToCombo();
  itemIndex_ = IndexOfName(ExtractFileName(currentFile_));
}

void TFolderBrowser::ApplyTypeFilter(bool gif, bool jpg, bool bmp, bool other) {
  // Must be read before CopyListToCombo, which resets the selection.
  const std::string shown = Text();
  currentMask_ = BuildTypeMask(gif, jpg, bmp, other);
  fileListBox_.SetMask(currentMask_);
  CopyListToCombo();
  // Without an earlier selection the index stays -1, even if the new list has names.
  if (!items_.empty() && !shown.empty()) {
    const int found = IndexOfName(shown);
    itemIndex_ = found >= 0 ? found : 0;
  }
}

void TFolderBrowser::CopyListToCombo() {
  items_ = fileListBox_.Items();
  itemIndex_ = -1;
}

int TFolderBrowser::IndexOfName(const std::string& name) const {
  // On a file system that tells case apart, two listed names may differ only
  // in case; the one written exactly as asked for is the file meant.
  auto it = std::find(items_.begin(), items_.end(), name);
  // With "A.gif" and "a.gif" listed in that order, "a.gif" gives 1 by the exact search, while
  // "A.GIF" falls through to this one and gives 0.
  if (it == items_.end())
    it = std::find_if(items_.begin(), items_.end(),
                      [&](const std::string& item) { return SameText(item, name); });
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

}  // namespace pixolo
