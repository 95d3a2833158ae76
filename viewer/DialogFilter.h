// Filters of the file dialogs. The window keeps them as description|pattern
// pairs ("Bilder (*.gif;*.jpg)|*.gif;*.jpg"); Qt's dialog wants one entry per
// pair with its patterns, separated by blanks, in trailing parentheses. Each
// entry is the description followed by such a group, and the dialog hides that
// group, so the user reads the description exactly as written.
#pragma once

#include <QStringList>
#include <string>

namespace pixolo {

// "Alle (*.a;*.b)|*.a;*.b|B (*.b)|*.b" -> {"Alle (*.a;*.b) (*.a *.b)", "B (*.b) (*.b)"}.
// A description without a pattern is dropped.
QStringList QtNameFilters(const std::string& filter);

}  // namespace pixolo
