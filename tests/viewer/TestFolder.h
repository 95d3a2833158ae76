// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pixolo::test {

class TTestFolder {
 public:
  TTestFolder();
  ~TTestFolder();
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  // Absolute, without a trailing separator.
  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Writes bytes into name (a sub-folder is created when name has one).
  std::string Write(std::string_view name, std::string_view bytes = "x") const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // Names of everything in the folder (one level), sorted.
  std::string Listing() const;

 private:
  std::string path_;
};

}  // namespace pixolo::test
