// The picture container's first look at a file: gigabytes that announce no
// picture, or more than any picture the budget allows, are refused from the
// first bytes and the file's size, before any of it is read. The files are
// sparse: they take no disk space.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/ToolRunner.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Picture.h"

namespace pixolo {
namespace {

constexpr std::uintmax_t kGiB = std::uintmax_t{1} << 30;

class PictureHeads : public test::ScratchTest {
 protected:
  // A sparse file of the size, beginning with head.
  std::string Sparse(const std::string& name, std::uintmax_t size, const std::string& head = {}) const {
    const std::string path = Path(name);
    test::WriteBytes(path, {head.begin(), head.end()});
    std::filesystem::resize_file(path, size);
    return path;
  }
};

std::optional<FailureKind> LoadFailure(const std::string& path) {
  try {
    TPicture picture;
    picture.LoadFromFile(path);
  } catch (const Exception& e) {
    return e.Kind();
  }
  return std::nullopt;
}

TEST_F(PictureHeads, GigabytesThatAreNoPictureAreRefusedAtOnce) {
  const struct {
    const char* Name;
    std::uintmax_t Size;
    std::string Head;
    FailureKind Kind;
  } cases[] = {
      {"zeros.png", 3 * kGiB, "", FailureKind::InvalidPNG},
      {"zeros.jpg", 3 * kGiB, "", FailureKind::JPEGError},
      {"zeros.ico", 3 * kGiB, "", FailureKind::InvalidIcon},
      {"zeros.bmp", 3 * kGiB, "", FailureKind::InvalidBitmap},
      {"zeros.svg", 3 * kGiB, "", FailureKind::OutOfMemory},
      // A real signature in front: too large for any picture of the budget.
      {"signed.png", 9 * kGiB, "\x89PNG\r\n\x1A\n", FailureKind::OutOfMemory},
      {"signed.bmp", 3 * kGiB, "BM", FailureKind::OutOfMemory},
      {"signed.jpg", 3 * kGiB, "\xFF\xD8\xFF\xE0", FailureKind::OutOfMemory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Sparse(c.Name, c.Size, c.Head);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadFailure(path), c.Kind);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace pixolo
