/*
 * Runs ShellCopyFile on real files in a fresh temporary folder, with a TScriptedPrompter giving
 * the user's answers. A test lays out files, sets the answers, copies, and compares the result
 * code, the recorded questions and errors, and what is then on disk. Questions and errors are
 * mostly compared as whole lists, so a prompt that is missing, repeated or worded differently
 * fails. The folder listing shows temporary files or folders that a copy left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/viewer/TestFolder.h"
#include "tests/viewer/ViewerFixtures.h"
#include "viewer/ShellCopy.h"

namespace pixolo {
namespace {

namespace fs = std::filesystem;
using test::TScriptedPrompter;
using test::TTestFolder;

// "PATH" in double quotes, as the messages name a path.
std::string Quoted(const std::string& path) {
  // Parentheses matter here: with braces the 1 would be taken as a character and the text would
  // start with two characters.
  std::string text(1, '"');
  text.append(path).push_back('"');
  return text;
}

// Options that make a small file count as a large one: 10,000 bytes pass the 1000 at which
// progress starts and take 40 blocks of 256, so progress and cancelling can be tested quickly.
TCopyOptions SmallBlocks() {
  TCopyOptions options;
  options.ProgressFrom = 1000;
  options.BlockBytes = 256;
  return options;
}

TEST(ShellCopy, CopiesIntoAnExistingFolderWithoutAsking) {
  TTestFolder folder;
  folder.Write("a.bmp", "picture bytes");
  TScriptedPrompter prompter;
  EXPECT_EQ(ShellCopyFile(folder.File("a.bmp"), folder.File("copy.bmp"), prompter), TCopyResult::crCopied);
  EXPECT_EQ(folder.Read("copy.bmp"), "picture bytes");
  EXPECT_TRUE(prompter.Questions.empty());
  EXPECT_TRUE(prompter.Errors.empty());
  EXPECT_EQ(prompter.Begun, 0) << "a small file shows no progress";
  EXPECT_EQ(folder.Listing(), "a.bmp copy.bmp");
}

TEST(ShellCopy, AsksBeforeReplacingAFile) {
  for (const bool yes : {true, false}) {
    // Made anew for each answer, since a yes leaves "new" in b.bmp and the second pass needs "old"
    // there again.
    TTestFolder folder;
    folder.Write("a.bmp", "new");
    folder.Write("b.bmp", "old");
    TScriptedPrompter prompter;
    prompter.Overwrite = yes;
    EXPECT_EQ(ShellCopyFile(folder.File("a.bmp"), folder.File("b.bmp"), prompter),
              yes ? TCopyResult::crCopied : TCopyResult::crDeclined);
    EXPECT_EQ(prompter.Questions, std::vector<std::string>{"overwrite " + folder.File("b.bmp")});
    EXPECT_EQ(folder.Read("b.bmp"), yes ? "new" : "old");
    EXPECT_EQ(folder.Listing(), "a.bmp b.bmp") << "no temporary file is left";
  }
}

TEST(ShellCopy, NeverCopiesAFileOntoItself) {
  TTestFolder folder;
  const std::string source = folder.Write("a.bmp", "keep me");
  fs::create_hard_link(source, folder.File("hard.bmp"));
  fs::create_symlink(source, folder.File("soft.bmp"));
  // The same file under four names: its own path, a hard link, a symbolic link and a path with
  // "/./" in it. Comparing the path texts would catch just the first, so the copy has to compare
  // the files themselves.
  for (const std::string& target :
       {source, folder.File("hard.bmp"), folder.File("soft.bmp"), folder.Path() + "/./a.bmp"}) {
    TScriptedPrompter prompter;
    EXPECT_EQ(ShellCopyFile(source, target, prompter), TCopyResult::crFailed) << target;
    // Stops the test here when the list is empty, because the next line reads its first entry.
    ASSERT_EQ(prompter.Errors.size(), 1u);
    EXPECT_NE(prompter.Errors[0].find("Quelle und Ziel sind dieselbe Datei"), std::string::npos);
    EXPECT_TRUE(prompter.Questions.empty()) << "refused before any question";
    // All these names lead to the same bytes, so opening the target for writing would have emptied
    // the source.
    EXPECT_EQ(folder.Read("a.bmp"), "keep me");
  }
  EXPECT_EQ(folder.Listing(), "a.bmp hard.bmp soft.bmp");
}

TEST(ShellCopy, AsksBeforeCreatingAMissingFolder) {
  for (const bool yes : {true, false}) {
    TTestFolder folder;
    folder.Write("a.bmp", "bytes");
    TScriptedPrompter prompter;
    prompter.CreateFolder = yes;
    EXPECT_EQ(ShellCopyFile(folder.File("a.bmp"), folder.File("new/deeper/a.bmp"), prompter),
              yes ? TCopyResult::crCopied : TCopyResult::crDeclined);
    // Two levels are missing, but a single question is asked, and it names the deepest folder.
    EXPECT_EQ(prompter.Questions, std::vector<std::string>{"create " + folder.File("new/deeper")});
    // Looks at the upper of the two levels: after a no, not even that one may have been made.
    EXPECT_EQ(folder.Exists("new"), yes);
    if (yes) {
      EXPECT_EQ(folder.Read("new/deeper/a.bmp"), "bytes");
    }
  }
}

// The target has no trailing separator; that it exists as a folder is what makes the copy append
// the source's name.
TEST(ShellCopy, AFolderAsTargetReceivesTheFileUnderItsName) {
  TTestFolder folder;
  folder.Write("a.bmp", "bytes");
  fs::create_directory(folder.File("into"));
  TScriptedPrompter prompter;
  EXPECT_EQ(ShellCopyFile(folder.File("a.bmp"), folder.File("into"), prompter), TCopyResult::crCopied);
  EXPECT_EQ(folder.Read("into/a.bmp"), "bytes");
}

TEST(ShellCopy, ReportsItsOwnFailuresInGerman) {
  TTestFolder folder;
  folder.Write("a.bmp");
  folder.Write("plain", "a file, not a folder");
  fs::create_directory(folder.File("dir.bmp"));
  const struct {
    std::string From, To, Message;
  } cases[] = {
      {folder.File("missing.bmp"), folder.File("x.bmp"),
       "Die Datei " + Quoted(folder.File("missing.bmp")) +
           " kann nicht gelesen werden: Datei oder Ordner nicht gefunden."},
      {folder.File("dir.bmp"), folder.File("x.bmp"), Quoted(folder.File("dir.bmp")) + " ist keine Datei."},
      {folder.File("a.bmp"), "", "Es wurde kein Ziel angegeben."},
      {folder.File("a.bmp"), folder.File("plain/x.bmp"),
       "Der Ordner " + Quoted(folder.File("plain/")) +
           " kann nicht erstellt werden: Ein Teil des Pfades ist kein Ordner."},
  };
  for (const auto& c : cases) {
    TScriptedPrompter prompter;
    EXPECT_EQ(ShellCopyFile(c.From, c.To, prompter), TCopyResult::crFailed);
    EXPECT_EQ(prompter.Errors, std::vector<std::string>{c.Message});
  }
  // The first two cases aim at x.bmp, and a source that cannot be read must not leave an empty
  // target there.
  EXPECT_FALSE(folder.Exists("x.bmp"));
}

TEST(ShellCopy, LargeFileShowsProgressAndCancelLeavesTheTargetAlone) {
  TTestFolder folder;
  const std::string bytes(10'000, 'p');
  folder.Write("big.bmp", bytes);
  folder.Write("target.bmp", "the user's file");

  TScriptedPrompter cancelled;
  // Step 3 of 40 interrupts the copy while most of the data is still outstanding. The old target
  // surviving this shows that it is not overwritten block by block.
  cancelled.CancelAtStep = 3;
  EXPECT_EQ(ShellCopyFile(folder.File("big.bmp"), folder.File("target.bmp"), cancelled, SmallBlocks()),
            TCopyResult::crCancelled);
  EXPECT_EQ(cancelled.Begun, 1);
  // Progress that was begun has to be ended on cancelling too, not just after a full copy.
  EXPECT_EQ(cancelled.Ended, 1);
  EXPECT_EQ(folder.Read("target.bmp"), "the user's file");
  EXPECT_EQ(folder.Listing(), "big.bmp target.bmp");

  // A new prompter starts its counts at zero. The target still exists, so this copy relies on the
  // prompter agreeing to overwrite by default.
  TScriptedPrompter finished;
  EXPECT_EQ(ShellCopyFile(folder.File("big.bmp"), folder.File("target.bmp"), finished, SmallBlocks()),
            TCopyResult::crCopied);
  EXPECT_EQ(finished.Begun, 1);
  EXPECT_EQ(finished.Steps, 40);  // 10000 bytes in blocks of 256
  EXPECT_EQ(finished.Ended, 1);
  EXPECT_EQ(folder.Read("target.bmp"), bytes);
}

TEST(ShellCopy, ANewFileTakesTheSourcesModeAReplacedOneKeepsItsOwn) {
  TTestFolder folder;
  const std::string source = folder.Write("a.bmp");
  // The source gets 0700 and the existing target 0640. The two differ, and a newly created plain
  // file would not normally have the execute bit, so each mode checked below can only have come
  // from the intended file.
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
  const std::string existing = folder.Write("b.bmp");
  fs::permissions(existing, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TScriptedPrompter prompter;
  ASSERT_EQ(ShellCopyFile(source, folder.File("new.bmp"), prompter), TCopyResult::crCopied);
  ASSERT_EQ(ShellCopyFile(source, existing, prompter), TCopyResult::crCopied);
  const auto mode = [&](const char* name) {
    return fs::status(folder.File(name)).permissions() & fs::perms::all;
  };
  EXPECT_EQ(mode("new.bmp"), fs::perms::owner_all);
  EXPECT_EQ(mode("b.bmp"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Links and read-only files at the target: which question comes, and which
// file gets the content when the answer is yes. A link to a file is written
// through and stays a link; a dangling one is replaced itself.
TEST(ShellCopy, LinksAndReadOnlyFilesAreAskedAboutAsTheyAre) {
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
  // Builds the setup step for a link case: the real file goes into a sub-folder and b.bmp becomes
  // a relative link to it, which is resolved from the folder that holds the link. The inner lambda
  // captures by value because it runs after linkTo has returned.
  const auto linkTo = [readOnly](const char* file, bool locked) {
    return [=](const TTestFolder& folder) {
      const std::string real = folder.Write(file, "old");
      // Locked only after the content is written, since a read-only file could not normally be
      // opened for writing.
      if (locked) fs::permissions(real, readOnly);
      fs::create_symlink(file, folder.File("b.bmp"));
    };
  };
  const struct {
    const char* name;
    std::function<void(const TTestFolder&)> make;
    const char* question;
    const char* written;  // the file that has "old" before and "new" after a yes
    bool link;            // b.bmp is a link that stays one
  } cases[] = {
      {"a read-only file", [&](const TTestFolder& f) { fs::permissions(f.Write("b.bmp", "old"), readOnly); },
       "read-only", "b.bmp", false},
      {"a link to a file", linkTo("elsewhere/real.bmp", false), "overwrite", "elsewhere/real.bmp", true},
      {"a link to a read-only file", linkTo("elsewhere/real.bmp", true), "read-only", "elsewhere/real.bmp",
       true},
      {"a dangling link",
       [](const TTestFolder& f) { fs::create_symlink("nowhere/gone.bmp", f.File("b.bmp")); }, "overwrite",
       nullptr, false},
  };
  for (const auto& c : cases) {
    for (const bool yes : {true, false}) {
      TTestFolder folder;
      folder.Write("a.bmp", "new");
      c.make(folder);
      const std::string before = folder.Listing();
      // Status follows links, so this is the mode of the real file. The dangling link has no such
      // file, and its placeholder value is never compared.
      const fs::perms mode = c.written ? fs::status(folder.File(c.written)).permissions() : fs::perms::none;
      TScriptedPrompter prompter;
      // Both answers are set alike, so the result does not tell which question was asked; the list
      // of questions checked below does.
      prompter.Overwrite = prompter.ReplaceReadOnly = yes;
      EXPECT_EQ(ShellCopyFile(folder.File("a.bmp"), folder.File("b.bmp"), prompter),
                yes ? TCopyResult::crCopied : TCopyResult::crDeclined)
          << c.name;
      EXPECT_EQ(prompter.Questions,
                std::vector<std::string>{std::string(c.question) + " " + folder.File("b.bmp")})
          << c.name;
      // For the dangling link both c.link and c.written are unset: after a yes a plain file has
      // taken its place, after a no it is still a link.
      EXPECT_EQ(fs::is_symlink(folder.File("b.bmp")), c.link || (!c.written && !yes)) << c.name;
      // After a no, the dangling b.bmp cannot be opened, and Read gives an empty text for it.
      EXPECT_EQ(folder.Read(c.written ? c.written : "b.bmp"), yes ? "new" : c.written ? "old" : "") << c.name;
      if (c.written) {
        EXPECT_EQ(fs::status(folder.File(c.written)).permissions(), mode) << c.name << ": keeps its mode";
      }
      // For the dangling link this also shows that the folder "nowhere" was not created, as
      // writing through the link would have required.
      EXPECT_EQ(folder.Listing(), before) << c.name << ": nothing is left or made beside it";
      if (c.link) {
        // Listing covers one level only, so the linked file's folder is counted separately;
        // real.bmp must be its one entry.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.File("elsewhere")), fs::directory_iterator()),
                  1)
            << c.name << ": no temporary file beside the linked file";
      }
    }
  }
}

TEST(ShellCopy, FoldersMadeForACopyThatFailsAreRemovedAgain) {
  TTestFolder folder;
  folder.Write("big.bmp", std::string(10'000, 'p'));
  folder.Write("kept/other.bmp");
  // 300 characters exceed the 255 bytes that common Linux file systems allow for a name, so the
  // folders can be made but the file in them cannot.
  const std::string tooLong(300, 'n');
  const struct {
    const char* name;
    std::string to;
    int cancelAt;
    TCopyResult result;
  } cases[] = {
      {"cancelled", folder.File("new/deeper/big.bmp"), 2, TCopyResult::crCancelled},
      {"name too long", folder.File("new/deeper/" + tooLong), -1, TCopyResult::crFailed},
      {"inside a folder that was there", folder.File("kept/new/" + tooLong), -1, TCopyResult::crFailed},
  };
  // The cases share one folder, so whatever one of them left behind would show up in the next
  // one's listing.
  for (const auto& c : cases) {
    TScriptedPrompter prompter;
    prompter.CancelAtStep = c.cancelAt;
    EXPECT_EQ(ShellCopyFile(folder.File("big.bmp"), c.to, prompter, SmallBlocks()), c.result) << c.name;
    EXPECT_EQ(prompter.Questions.size(), 1u) << c.name << ": asked to create the folder";
    EXPECT_EQ(folder.Listing(), "big.bmp kept") << c.name;
    // Only the new sub-folder may go: "kept" and its file were there before the copy, and the
    // one-level listing cannot see inside it.
    EXPECT_FALSE(folder.Exists("kept/new")) << c.name;
    EXPECT_TRUE(folder.Exists("kept/other.bmp")) << c.name;
  }
}

// Nothing exists at "missing/", so the separator alone marks it as a folder; without it the text
// would name the file to create. The question gives the folder without the separator.
TEST(ShellCopy, APathEndingInASeparatorIsAFolderForTheFile) {
  TTestFolder folder;
  folder.Write("a.bmp", "bytes");
  TScriptedPrompter prompter;
  EXPECT_EQ(ShellCopyFile(folder.File("a.bmp"), folder.File("missing/"), prompter), TCopyResult::crCopied);
  EXPECT_EQ(prompter.Questions, std::vector<std::string>{"create " + folder.File("missing")});
  EXPECT_TRUE(prompter.Errors.empty());
  EXPECT_EQ(folder.Read("missing/a.bmp"), "bytes");
}

}  // namespace
}  // namespace pixolo
