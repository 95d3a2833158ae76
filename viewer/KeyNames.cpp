/*
 * Turns Qt key sequences into German display text in three layers: one sequence is named, several
 * are joined, and the result is appended to a hint. An empty text means there is nothing to show,
 * and each layer passes that on, so no empty brackets appear behind a hint.
 */
#include "viewer/KeyNames.h"

#include <array>
#include <utility>

#include "viewer/Texts.h"

namespace pixolo {

namespace {

// Keys whose German name differs from Qt's portable one.
const char* GermanName(Qt::Key key) {
  constexpr std::array<std::pair<Qt::Key, const char*>, 6> kNames{{
      {Qt::Key_Space, txt::SKeySpace},
      {Qt::Key_Left, txt::SKeyLeft},
      {Qt::Key_Right, txt::SKeyRight},
      {Qt::Key_PageUp, txt::SKeyPageUp},
      {Qt::Key_PageDown, txt::SKeyPageDown},
      {Qt::Key_Escape, txt::SKeyEscape},
  }};
  for (const auto& [known, name] : kNames)
    if (known == key) return name;
  return nullptr;
}

}  // namespace

// Names the first chord of the sequence. Modifiers come in the fixed order Ctrl, Alt, Shift, and
// nothing is put between the parts here, so the modifier texts must bring their own plus sign.
std::string KeyName(const QKeySequence& key) {
  if (key.isEmpty()) return {};
  const QKeyCombination combination = key[0];
  const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  std::string name;
  if (modifiers.testFlag(Qt::ControlModifier)) name += txt::SKeyCtrl;
  if (modifiers.testFlag(Qt::AltModifier)) name += txt::SKeyAlt;
  if (modifiers.testFlag(Qt::ShiftModifier)) name += txt::SKeyShift;
  if (const char* german = GermanName(combination.key()))
    name += german;
  else
    name += QKeySequence(combination.key()).toString(QKeySequence::PortableText).toStdString();
  return name;
}

std::string KeyNames(const QList<QKeySequence>& keys) {
  std::string names;
  for (const QKeySequence& key : keys) {
    const std::string name = KeyName(key);
    // Skipped before the separator is added, so an empty sequence leaves no stray comma.
    if (name.empty()) continue;
    names += (names.empty() ? "" : txt::SKeyOr) + name;
  }
  return names;
}

std::string HintWithKeys(const std::string& hint, const QList<QKeySequence>& keys) {
  const std::string names = KeyNames(keys);
  return names.empty() ? hint : hint + txt::SKeysOpen + names + txt::SKeysClose;
}

}  // namespace pixolo
