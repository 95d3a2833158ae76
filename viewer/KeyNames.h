// The German names of keys as tool tips and the help box write them:
// "Strg+O", "Leertaste", "Pfeil links, Bild auf".
#pragma once

#include <QKeySequence>
#include <QList>
#include <string>

namespace pixolo {

std::string KeyName(const QKeySequence& key);
// Several keys for one command, separated by ", ".
std::string KeyNames(const QList<QKeySequence>& keys);
// "hint (keys)", or the hint alone when there are no keys.
std::string HintWithKeys(const std::string& hint, const QList<QKeySequence>& keys);

}  // namespace pixolo
