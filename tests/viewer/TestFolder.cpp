/*
 * Creates a uniquely named folder under the system's temporary directory and resolves the names
 * tests pass in against its path. Failures while setting up or writing throw, so a test does not
 * go on with half its files. Cleaning up ignores errors, because a destructor must not throw.
 */
#include "tests/viewer/TestFolder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace pixolo::test {

namespace fs = std::filesystem;

TTestFolder::TTestFolder() {
  // The XXXXXX is replaced in place by mkdtemp, hence a modifiable string.
  std::string pattern = (fs::temp_directory_path() / "pixolo-viewer-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Links in the temporary path are resolved, so paths can be compared as text.
  path_ = fs::canonical(pattern).string();
}

TTestFolder::~TTestFolder() {
  std::error_code ignored;
  // Undo any permission a test took away, so everything can go.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); !ignored && it != fs::end(it);
       it.increment(ignored))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TTestFolder::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = File(name);
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string TTestFolder::Read(std::string_view name) const {
  // A missing or unreadable file gives an empty text, the same as an empty file.
  std::ifstream in(File(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TTestFolder::Exists(std::string_view name) const {
  std::error_code ignored;
  // Does not follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(File(name), ignored));
}

std::string TTestFolder::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting makes the text comparable.
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

}  // namespace pixolo::test
