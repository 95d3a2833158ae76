/*
 * Splits paths at the last separator, and compares and matches names through one shared key.
 * CompareText, SameText and MatchesMask each pass both inputs through FoldedKey first, so
 * ordering, equality and mask matching agree on which letters are the same. MatchesMask then cuts
 * the folded mask at its semicolons and tries the pieces with MatchesPattern.
 */
#include "viewer/FileNames.h"

#include <QString>

namespace pixolo {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Iterative wildcard match with one back-tracking point: linear in practice,
// and a hostile name full of '*' patterns cannot make it explode.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t starP = std::u16string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      // The star is first tried as an empty run; its place and the name position are kept so a
      // later mismatch can return here.
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      // Lets the last star take one more character: for "abcd" and "*cd", starN moves from 0 to 2
      // before "cd" fits.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // Pattern text left over after the stars means the name ended too early.
  return p == pattern.size();
}

}  // namespace

std::string ExtractFilePath(std::string_view path) {
  const auto slash = path.find_last_of(PathDelim);
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
  const auto slash = path.find_last_of(PathDelim);
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::string IncludeTrailingPathDelimiter(std::string path) {
  if (path.empty() || path.back() != PathDelim) path += PathDelim;
  return path;
}

std::u16string FoldedKey(std::string_view text) {
  const QString folded = FromUtf8(text).toCaseFolded();
  // Copied out, because utf16() points into the local string.
  return std::u16string(reinterpret_cast<const char16_t*>(folded.utf16()),
                        static_cast<std::size_t>(folded.size()));
}

int CompareText(std::string_view a, std::string_view b) {
  const std::u16string left = FoldedKey(a);
  const std::u16string right = FoldedKey(b);
  return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
  return FoldedKey(a) == FoldedKey(b);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  const std::u16string foldedName = FoldedKey(name);
  const std::u16string foldedMask = FoldedKey(mask);
  std::u16string_view rest = foldedMask;
  while (true) {
    const auto semicolon = rest.find(u';');
    // Without a semicolon the count is npos, so substr takes the whole remainder.
    const std::u16string_view pattern = rest.substr(0, semicolon);
    if (!pattern.empty() && MatchesPattern(foldedName, pattern)) return true;
    if (semicolon == std::u16string_view::npos) return false;
    rest.remove_prefix(semicolon + 1);
  }
}

}  // namespace pixolo
