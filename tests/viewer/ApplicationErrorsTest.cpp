/*
 * Checks how a failure turns into the text of the error box. ErrorBoxText is tested alone on its
 * full-stop rule; RunGuarded is then given bodies that throw, with a callback that collects the
 * texts it would show. The expected texts of the second test already carry the full stop, so both
 * parts are covered together there.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "toolkit/Exceptions.h"
#include "viewer/ApplicationErrors.h"

namespace pixolo {
namespace {

// Only the last character decides: ')' (0x29) sorts before '.' (0x2E) and stays bare, a '.' is not
// doubled, and an empty message stays empty.
TEST(ApplicationErrors, FullStopIsAddedWhenTheLastCharacterSortsAfterIt) {
  const struct {
    const char* Message;
    const char* Shown;
  } cases[] = {
      {"", ""},
      {"Unbekannte Bilddateierweiterung (.)", "Unbekannte Bilddateierweiterung (.)"},
      {"Unbekannte Bilddateierweiterung (.txt)", "Unbekannte Bilddateierweiterung (.txt)"},
      {"Datei /p/b.gif kann nicht geöffnet werden", "Datei /p/b.gif kann nicht geöffnet werden."},
      {"JPEG error #42", "JPEG error #42."},
      {"Invalid GIF signature", "Invalid GIF signature."},
      {"Zu wenig Arbeitsspeicher.", "Zu wenig Arbeitsspeicher."},
      {"Strich-", "Strich-"},         // '-' sorts before '.'
      {"Komma,", "Komma,"},           // ',' too
      {"Ruf!", "Ruf!"},               // and '!'
      {"Pfad/", "Pfad/."},            // '/' sorts after '.'
      {"Zeit 12:30", "Zeit 12:30."},  // digits too
      {"schön", "schön."},            // an umlaut as well
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.Message), c.Shown) << c.Message;
}

TEST(ApplicationErrors, EveryFailureIsShownOnceAndAbortIsSilent) {
  struct Case {
    std::function<void()> Body;
    std::vector<std::string> Shown;
  };
  const std::vector<Case> cases{
      {[] {}, {}},
      {[] { throw EAbort(); }, {}},
      {[] { throw EInvalidGraphic("Bitmap ist ungültig."); }, {"Bitmap ist ungültig."}},
      {[] { throw EFOpenError("Datei x kann nicht geöffnet werden"); },
       {"Datei x kann nicht geöffnet werden."}},
      {[] { throw std::runtime_error("boom"); }, {"boom."}},
      {[] { throw std::bad_alloc(); }, {"Zu wenig Arbeitsspeicher."}},
  };
  // The list is new for each case, so a text shown twice or left from an earlier case would fail
  // the comparison.
  for (const auto& c : cases) {
    std::vector<std::string> shown;
    RunGuarded(c.Body, [&](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(shown, c.Shown);
  }
}

}  // namespace
}  // namespace pixolo
