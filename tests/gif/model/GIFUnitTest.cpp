// The GIF unit's start and end: registration with the picture container, the
// clipboard format, the palette display flag and the thread hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gif/PixoloGIF.h"
#include "tests/support/GIFBytes.h"
#include "tests/support/LoadResult.h"
#include "toolkit/Picture.h"
#include "toolkit/Screen.h"
#include "toolkit/Thread.h"

namespace pixolo::test {
namespace {

// Every test program of the GIF unit runs with the unit started, as the
// viewer and the tool do.
class GIFUnitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { GIFUnitStart(); }
  void TearDown() override { GIFUnitEnd(); }
};
// The initialiser runs before main, so the environment is in place when the tests start.
// Googletest owns the object and deletes it; the variable is there only to make the call happen.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GIFUnitEnvironment);

// The file exists exactly as long as the object, so the object must outlive each use of its path.
// The process id keeps test programs running side by side apart.
class TempFile {
 public:
  TempFile(const std::string& name, const Bytes& content)
      : path_(std::filesystem::temp_directory_path() /
              ("pixolo-gif-unit-" + std::to_string(::getpid()) + "-" + name)) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // test can open the file.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
  }
  ~TempFile() { std::filesystem::remove(path_); }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(GIFUnit, RegistersTheExtensionInAnyCase) {
  ASSERT_TRUE(GIFUnitStarted());
  for (const char* extension : {"gif", "GIF", "Gif"})
    EXPECT_EQ(TPicture::FileFormatClass(extension), GraphicClassOf<TGIFImage>()) << extension;
  EXPECT_NE(TPicture::GraphicFilter().find("GIF Image (*.gif)|*.gif"), std::string::npos);
  EXPECT_EQ(CF_GIF(), RegisterClipboardFormat("GIF Image"));
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_GIF()));
}

TEST(GIFUnit, PicturesLoadGIFFilesThroughTheClass) {
  const TempFile good("good.GIF", SmallGIF());
  TPicture picture;
  picture.LoadFromFile(good.Path());
  auto* gif = dynamic_cast<TGIFImage*>(picture.Graphic());
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->FrameList().ItemCount(), 1);
  EXPECT_EQ(picture.Width(), 2);

  // Thirteen bytes are as long as a GIF header with its screen descriptor, so the load fails on
  // the signature and not on missing data.
  const TempFile bad("bad.gif", Bytes{'J', 'U', 'N', 'K', 'J', 'U', 'N', 'K', 0, 0, 0, 0, 0});
  try {
    picture.LoadFromFile(bad.Path());
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFBadSignature);
  }
  EXPECT_EQ(picture.Graphic(), gif);  // the old picture stays
}

TEST(GIFUnit, EndUnregistersAndStartRegistersAgain) {
  GIFUnitEnd();
  EXPECT_FALSE(GIFUnitStarted());
  EXPECT_EQ(TPicture::FileFormatClass("gif"), nullptr);
  EXPECT_FALSE(TPicture::SupportsClipboardFormat(CF_GIF()));
  // The extension registries are made again on first use.
  const Loaded l = Load(SmallGIF(GraphicControl(0, 1, 0)));
  EXPECT_NE(l.Frame(0).GraphicControl(), nullptr);
  // Later tests and the environment's TearDown expect a started unit.
  GIFUnitStart();
  EXPECT_EQ(TPicture::FileFormatClass("gif"), GraphicClassOf<TGIFImage>());
}

TEST(GIFUnit, PaletteDisplayFollowsTheScreen) {
  // The depth is changed only while the unit is ended, so that the start that follows sees the new
  // value.
  GIFUnitEnd();
  SetScreenBitsPerPixel(8);
  GIFUnitStart();
  EXPECT_TRUE(PaletteDisplay());
  // At 8 bits the picture answers with the 216-colour cube, at 16 bits with the 4 colours of its
  // own table.
  EXPECT_EQ(Load(SmallGIF()).Image->GetPalette()->Count(), 216);
  GIFUnitEnd();
  SetScreenBitsPerPixel(16);
  GIFUnitStart();
  EXPECT_FALSE(PaletteDisplay());
  EXPECT_EQ(Load(SmallGIF()).Image->GetPalette()->Count(), 4);
  GIFUnitEnd();
  // Leaves no screen depth set and the unit running for the tests that come after.
  SetScreenBitsPerPixel(0);
  GIFUnitStart();
}

TEST(GIFUnit, KeepsTheThreadHandOverForItsWholeLife) {
  // The unit is running here, started by the environment or again by an earlier test.
  EXPECT_TRUE(HandOverQueueExists());
}

}  // namespace
}  // namespace pixolo::test
