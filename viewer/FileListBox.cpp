/*
 * Keeps a sorted list of the names in one directory that match a mask. The constructor and both
 * setters end in ReadFileNames, which rebuilds the list from disk; a setter given the value
 * already in force returns without reading. Later changes on disk therefore show only after
 * another read.
 */
#include "viewer/FileListBox.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "viewer/FileNames.h"

namespace pixolo {

namespace {

// Stops at one character, so a root directory keeps its delimiter.
std::string WithoutTrailingDelimiter(std::string directory) {
  while (directory.size() > 1 && directory.back() == PathDelim) directory.pop_back();
  return directory;
}

struct Entry {
  std::u16string Key;
  std::string Name;
};

}  // namespace

TFileListBox::TFileListBox(std::string directory, std::string mask)
    : directory_(WithoutTrailingDelimiter(std::move(directory))), mask_(std::move(mask)) {
  ReadFileNames();
}

void TFileListBox::SetDirectory(const std::string& directory) {
  if (directory.empty()) return;
  std::string normalised = WithoutTrailingDelimiter(directory);
  if (normalised == directory_) return;
  directory_ = std::move(normalised);
  std::error_code ignored;
  std::filesystem::current_path(directory_, ignored);
  ReadFileNames();
}

void TFileListBox::SetMask(const std::string& mask) {
  if (mask == mask_) return;
  mask_ = mask;
  ReadFileNames();
}

void TFileListBox::ReadFileNames() {
  namespace fs = std::filesystem;
  std::vector<Entry> entries;
  std::error_code error;
  fs::directory_iterator it(directory_.empty() ? fs::path(".") : fs::path(directory_), error);
  // An error ends the loop without being reported: a directory that cannot be opened gives an
  // empty list.
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    if (!MatchesMask(name, mask_)) continue;
    std::error_code statError;
    // Follows links: a link to a picture is listed, a dangling one is not.
    if (!it->is_regular_file(statError) || statError) continue;
    // Braces evaluate left to right, so the key is made before name is moved away.
    entries.push_back({FoldedKey(name), std::move(name)});
  }
  // Names with equal folded keys are ordered by the names themselves, which keeps the order
  // independent of the directory's.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.Key != b.Key ? a.Key < b.Key : a.Name < b.Name; });
  items_.clear();
  items_.reserve(entries.size());
  for (auto& entry : entries) items_.push_back(std::move(entry.Name));
}

}  // namespace pixolo
