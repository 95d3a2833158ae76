/*
 * Checks the viewer's rules for paths, masks and names with tables of plain strings; no file is
 * created here. Paths are split and completed at the slash, while masks and comparisons ignore
 * case, also for umlauts.
 */
#include <gtest/gtest.h>

#include "viewer/FileNames.h"

namespace pixolo {
namespace {

// In each row Folder followed by Name gives Path again: the split falls right after the last slash
// and loses nothing.
struct PathCase {
  const char* Path;
  const char* Folder;
  const char* Name;
};

TEST(FileNames, FolderAndNameParts) {
  const PathCase cases[] = {
      {"/pics/b.gif", "/pics/", "b.gif"},
      {"/b.gif", "/", "b.gif"},
      {"b.gif", "", "b.gif"},
      {"/pics/", "/pics/", ""},
      {"", "", ""},
      // The colon is an ordinary character here (a drive letter elsewhere).
      {"/pics/c:d.gif", "/pics/", "c:d.gif"},
      {"c:b.gif", "", "c:b.gif"},
      {"/a/b/c/d.jpg", "/a/b/c/", "d.jpg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.Path), c.Folder) << c.Path;
    EXPECT_EQ(ExtractFileName(c.Path), c.Name) << c.Path;
  }
  EXPECT_EQ(IncludeTrailingPathDelimiter("/pics"), "/pics/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/pics/"), "/pics/");
  // An empty path becomes the root folder, not an empty one.
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
}

struct MaskCase {
  const char* Name;
  const char* Mask;
  bool Matches;
};

// A pattern has to cover the whole name, so "f.gif.txt" fails "*.gif". A '*' may stand for
// nothing, '?' stands for exactly one character, and empty patterns match nothing. The last row,
// with its many stars, would take very long in a matcher that retries every split.
TEST(FileNames, MaskMatchesAnyPatternWithoutRegardToCase) {
  const MaskCase cases[] = {
      {"b.gif", "*.gif;*.jpg;*.bmp", true},
      {"A.JPG", "*.gif;*.jpg;*.bmp", true},
      {"c.BmP", "*.GIF;*.JPG;*.BMP", true},
      {"d.txt", "*.gif;*.jpg;*.bmp", false},
      {"e.jpeg", "*.gif;*.jpg;*.bmp", false},
      {"f.gif.txt", "*.gif", false},
      {"gif", "*.gif", false},
      {".gif", "*.gif", true},
      {"x.gif", "*.JPG;*.BMP", false},
      {"x.bmp", "*.JPG;*.BMP", true},
      {"a1.gif", "a?.gif", true},
      {"a12.gif", "a?.gif", false},
      {"anything", "*", true},
      {"x.gif", "", false},
      {"x.gif", ";;", false},
      {"ÄRGER.GIF", "ärger.gif", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Matches) << c.Name << " / " << c.Mask;
}

TEST(FileNames, TextsCompareWithoutRegardToCase) {
  EXPECT_TRUE(SameText("B.GIF", "b.gif"));
  EXPECT_TRUE(SameText("Öl.jpg", "öL.JPG"));
  // A common beginning is not enough; the lengths count too.
  EXPECT_FALSE(SameText("b.gif", "b.gi"));
  EXPECT_LT(CompareText("A.JPG", "b.gif"), 0);
  EXPECT_GT(CompareText("c.bmp", "B.GIF"), 0);
  EXPECT_EQ(CompareText("Zebra", "zEBRA"), 0);
}

}  // namespace
}  // namespace pixolo
