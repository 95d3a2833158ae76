#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/viewer/TestFolder.h"
#include "viewer/ActionStates.h"
#include "viewer/FolderBrowser.h"

namespace pixolo {
namespace {

using Names = std::vector<std::string>;
using test::TTestFolder;

// The folder of the usual example: three pictures and a text file.
class FolderBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"b.gif", "A.JPG", "c.bmp", "d.txt"}) folder_.Write(name);
  }
  // Showing a folder makes it the current directory; leave before it goes.
  void TearDown() override { std::filesystem::current_path(std::filesystem::temp_directory_path()); }
  // A browser that has opened name in the folder.
  TFolderBrowser Opened(const std::string& name) {
    TFolderBrowser browser("/");
    browser.SetCurrentFile(folder_.File(name));
    browser.ShowFolderOfCurrentFile();
    return browser;
  }

  TTestFolder folder_;
};

TEST_F(FolderBrowserTest, ListsThePicturesSortedWithoutRegardToCase) {
  const TFolderBrowser browser = Opened("b.gif");
  EXPECT_EQ(browser.Items(), (Names{"A.JPG", "b.gif", "c.bmp"}));
  EXPECT_EQ(browser.ItemIndex(), 1);
  EXPECT_EQ(browser.CurrentFolder(), folder_.Path() + "/");
  EXPECT_EQ(browser.SelectedPath(), folder_.File("b.gif"));
  EXPECT_EQ(browser.FileListBox().Directory(), folder_.Path());
  EXPECT_EQ(browser.CurrentMask(), "");  // until the first toggle
}

TEST_F(FolderBrowserTest, LeavesOutFoldersHiddenFilesAndWhatIsNotAFile) {
  namespace fs = std::filesystem;
  folder_.Write(".hidden.gif");
  fs::create_directory(folder_.File("folder.gif"));
  ASSERT_EQ(::mkfifo(folder_.File("pipe.bmp").c_str(), 0600), 0);
  fs::create_symlink(folder_.File("missing.gif"), folder_.File("dangling.gif"));
  fs::create_symlink(folder_.File("c.bmp"), folder_.File("linked.bmp"));
  EXPECT_EQ(Opened("b.gif").Items(), (Names{"A.JPG", "b.gif", "c.bmp", "linked.bmp"}));
}

TEST_F(FolderBrowserTest, SelectsTheNameAsWrittenElseWithoutRegardToCase) {
  folder_.Write("B.gif");  // beside b.gif: a file system that tells case apart
  const struct {
    const char* Opened;
    int Index;
  } cases[] = {
      {"B.gif", 1},  // "B.gif" sorts before "b.gif" among equals
      {"b.gif", 2},
      {"B.GIF", 1},  // typed in upper case: the first name equal to it
      {"missing.gif", -1},
      {"d.txt", -1},  // not of a listed type
      {"", -1},
  };
  for (const auto& c : cases) {
    const TFolderBrowser browser = Opened(c.Opened);
    EXPECT_EQ(browser.Items(), (Names{"A.JPG", "B.gif", "b.gif", "c.bmp"}));
    EXPECT_EQ(browser.ItemIndex(), c.Index) << c.Opened;
  }
  // Nothing selected: the path to load is the folder followed by an empty name.
  EXPECT_EQ(Opened("missing.gif").SelectedPath(), folder_.Path() + "/");
}

TEST_F(FolderBrowserTest, ColonIsAnOrdinaryCharacterOfAName) {
  folder_.Write("c:d.gif");
  const TFolderBrowser browser = Opened("c:d.gif");
  EXPECT_EQ(browser.Text(), "c:d.gif");
  EXPECT_EQ(browser.CurrentFolder(), folder_.Path() + "/");
}

TEST_F(FolderBrowserTest, TypeFilterCombinations) {
  const struct {
    bool Gif, Jpg, Bmp;
    const char* Mask;
    Names Items;
    int Index;  // with A.JPG on show before the click
  } cases[] = {
      {true, true, true, "*.GIF;*.JPG;*.JPEG;*.JPE;*.JFIF;*.BMP;*.DIB", {"A.JPG", "b.gif", "c.bmp"}, 0},
      {true, false, false, "*.GIF", {"b.gif"}, 0},
      {false, true, false, "*.JPG;*.JPEG;*.JPE;*.JFIF", {"A.JPG"}, 0},
      {false, false, true, "*.BMP;*.DIB", {"c.bmp"}, 0},
      {true, false, true, "*.GIF;*.BMP;*.DIB", {"b.gif", "c.bmp"}, 0},
      {true, true, false, "*.GIF;*.JPG;*.JPEG;*.JPE;*.JFIF", {"A.JPG", "b.gif"}, 0},
      {false, true, true, "*.JPG;*.JPEG;*.JPE;*.JFIF;*.BMP;*.DIB", {"A.JPG", "c.bmp"}, 0},
      {false, false, false, "*.GIF;*.JPG;*.JPEG;*.JPE;*.JFIF;*.BMP;*.DIB", {"A.JPG", "b.gif", "c.bmp"}, 0},
  };
  for (const auto& c : cases) {
    TFolderBrowser browser = Opened("c.bmp");
    browser.SetItemIndex(0);  // A.JPG on show
    browser.ApplyTypeFilter(c.Gif, c.Jpg, c.Bmp);
    EXPECT_EQ(browser.CurrentMask(), c.Mask);
    EXPECT_EQ(browser.Items(), c.Items) << c.Mask;
    EXPECT_EQ(browser.ItemIndex(), c.Index) << c.Mask;
    EXPECT_EQ(TypeFilterOf(browser.CurrentMask()), std::string("Alle Dateien (") + c.Mask + ")|" + c.Mask);
  }
}

// JPEG files go by four extensions and bitmaps by two; each toggle stands for
// all of its own, in the start mask as in the masks the toggles build.
TEST_F(FolderBrowserTest, EveryExtensionOfAToggleIsListed) {
  for (const char* name : {"e.jpeg", "f.JPE", "g.jfif", "h.dib", "i.jpx", "j.dibs"}) folder_.Write(name);
  const Names jpegs{"A.JPG", "e.jpeg", "f.JPE", "g.jfif"};
  TFolderBrowser browser = Opened("e.jpeg");
  EXPECT_EQ(browser.Items(), (Names{"A.JPG", "b.gif", "c.bmp", "e.jpeg", "f.JPE", "g.jfif", "h.dib"}));
  EXPECT_EQ(browser.Text(), "e.jpeg");
  browser.ApplyTypeFilter(false, true, false);
  EXPECT_EQ(browser.Items(), jpegs);
  browser.ApplyTypeFilter(false, false, true);
  EXPECT_EQ(browser.Items(), (Names{"c.bmp", "h.dib"}));
}

// The fourth toggle adds every other picture the toolkit reads; it never
// stands in for the three when they are all up.
TEST_F(FolderBrowserTest, TheFourthToggleListsTheOtherPictures) {
  for (const char* name : {"e.png", "f.ICO", "g.svg", "h.webp", "i.tif", "j.TIFF", "k.psd"})
    folder_.Write(name);
  const struct {
    bool Gif, Jpg, Bmp, Other;
    const char* Mask;
    Names Items;
  } cases[] = {
      {true, true, true, false, "*.GIF;*.JPG;*.JPEG;*.JPE;*.JFIF;*.BMP;*.DIB", {"A.JPG", "b.gif", "c.bmp"}},
      {false,
       false,
       false,
       true,
       "*.PNG;*.ICO;*.SVG;*.WEBP;*.TIF;*.TIFF",
       {"e.png", "f.ICO", "g.svg", "h.webp", "i.tif", "j.TIFF"}},
      {true,
       false,
       false,
       true,
       "*.GIF;*.PNG;*.ICO;*.SVG;*.WEBP;*.TIF;*.TIFF",
       {"b.gif", "e.png", "f.ICO", "g.svg", "h.webp", "i.tif", "j.TIFF"}},
      {true,
       true,
       true,
       true,
       "*.GIF;*.JPG;*.JPEG;*.JPE;*.JFIF;*.BMP;*.DIB;*.PNG;*.ICO;*.SVG;*.WEBP;*.TIF;*.TIFF",
       {"A.JPG", "b.gif", "c.bmp", "e.png", "f.ICO", "g.svg", "h.webp", "i.tif", "j.TIFF"}},
      {false,
       false,
       false,
       false,
       "*.GIF;*.JPG;*.JPEG;*.JPE;*.JFIF;*.BMP;*.DIB",
       {"A.JPG", "b.gif", "c.bmp"}},
  };
  for (const auto& c : cases) {
    TFolderBrowser browser = Opened("h.webp");
    EXPECT_EQ(browser.ItemIndex(), -1) << "the start mask lists no other pictures";
    browser.ApplyTypeFilter(c.Gif, c.Jpg, c.Bmp, c.Other);
    EXPECT_EQ(browser.CurrentMask(), c.Mask);
    EXPECT_EQ(browser.Items(), c.Items) << c.Mask;
    EXPECT_EQ(TypeFilterOf(browser.CurrentMask()), std::string("Alle Dateien (") + c.Mask + ")|" + c.Mask);
  }
}

TEST_F(FolderBrowserTest, SwitchingOffTheTypeOnShowSelectsTheFirstName) {
  TFolderBrowser browser = Opened("A.JPG");
  browser.ApplyTypeFilter(true, false, true);
  EXPECT_EQ(browser.Text(), "b.gif");
  TActionStates states;
  states.SetPosition(browser.ItemIndex(), browser.Count());
  EXPECT_FALSE(states.Prev);
  EXPECT_TRUE(states.Next);
  // The shown name is kept when its type stays on.
  TFolderBrowser other = Opened("c.bmp");
  other.ApplyTypeFilter(true, false, true);
  EXPECT_EQ(other.Text(), "c.bmp");
}

TEST_F(FolderBrowserTest, TogglingBeforeAnyFileListsTheStartDirectory) {
  TFolderBrowser browser(folder_.Path());
  EXPECT_EQ(browser.Count(), 0);  // the drop-down list starts empty
  browser.ApplyTypeFilter(false, true, true);
  EXPECT_EQ(browser.Items(), (Names{"A.JPG", "c.bmp"}));
  EXPECT_EQ(browser.ItemIndex(), -1);
  TActionStates states;
  states.SetPosition(browser.ItemIndex(), browser.Count());
  EXPECT_FALSE(states.Prev);
  EXPECT_TRUE(states.Next);
}

TEST_F(FolderBrowserTest, TheSameFolderIsNotReadAgain) {
  TFolderBrowser browser = Opened("b.gif");
  folder_.Write("e.gif");
  browser.SetCurrentFile(folder_.File("c.bmp"));
  browser.ShowFolderOfCurrentFile();
  EXPECT_EQ(browser.Items(), (Names{"A.JPG", "b.gif", "c.bmp"})) << "opened in the same folder";
  EXPECT_EQ(browser.Text(), "c.bmp");

  // A changed mask reads again, also when only the case of its text differs
  // from the stored mask.
  browser.ApplyTypeFilter(true, true, true);
  EXPECT_EQ(browser.Items(), (Names{"A.JPG", "b.gif", "c.bmp", "e.gif"}));
  folder_.Write("f.gif");
  browser.ApplyTypeFilter(true, true, true);
  EXPECT_EQ(browser.Count(), 4) << "same mask text: not read again";

  // Another folder in between reads the first one again on return.
  TTestFolder other;
  other.Write("x.gif");
  browser.SetCurrentFile(other.File("x.gif"));
  browser.ShowFolderOfCurrentFile();
  EXPECT_EQ(browser.Items(), (Names{"x.gif"}));
  browser.SetCurrentFile(folder_.File("f.gif"));
  browser.ShowFolderOfCurrentFile();
  EXPECT_EQ(browser.Items(), (Names{"A.JPG", "b.gif", "c.bmp", "e.gif", "f.gif"}));
  EXPECT_EQ(browser.Text(), "f.gif");
}

TEST_F(FolderBrowserTest, ShowingAFolderMakesItTheCurrentDirectory) {
  Opened("b.gif");
  EXPECT_EQ(std::filesystem::current_path(), folder_.Path());
}

TEST(ActionStates, EnablingRuleAtBothEnds) {
  const struct {
    int Index, Count;
    bool Prev, Next;
  } cases[] = {
      {-1, 0, false, false}, {-1, 1, false, true}, {-1, 3, false, true}, {0, 1, false, false},
      {0, 3, false, true},   {1, 3, true, true},   {2, 3, true, false},
  };
  for (const auto& c : cases) {
    TActionStates states;
    states.SetPosition(c.Index, c.Count);
    EXPECT_EQ(states.Prev, c.Prev) << c.Index << " of " << c.Count;
    EXPECT_EQ(states.Next, c.Next) << c.Index << " of " << c.Count;
  }
}

}  // namespace
}  // namespace pixolo
