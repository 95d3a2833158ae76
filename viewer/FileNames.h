// Path and name rules of the viewer. The separator is '/'; a colon is an
// ordinary character of a name. Names are compared without regard to case
// through Unicode case folding, so "Ärger.gif" and "ärger.GIF" are the same
// text; byte sequences that are not UTF-8 still compare, only less gracefully.
#pragma once

#include <string>
#include <string_view>

namespace pixolo {

inline constexpr char PathDelim = '/';

// Everything up to and including the last separator; empty without one.
std::string ExtractFilePath(std::string_view path);
// The text after the last separator (the whole path without one).
std::string ExtractFileName(std::string_view path);
// The path with a separator at its end.
std::string IncludeTrailingPathDelimiter(std::string path);

// Case-insensitive ordering: <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// A key that sorts and compares like CompareText (case folded, UTF-16 code units).
std::u16string FoldedKey(std::string_view text);

// A mask is a list of wildcard patterns separated by ';' ('*' any run, '?' any
// one character); a name matches when any pattern matches it, without regard to
// case. Empty patterns match nothing.
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace pixolo
