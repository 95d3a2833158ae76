// An in-process clipboard with numbered formats. Formats below 0xC000 are the
// standard ones; RegisterClipboardFormat hands out numbers from 0xC000 on for
// named formats (the same name always gets the same number).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pixolo {

class TGraphic;
class TPicture;

using TClipboardFormat = std::uint16_t;

inline constexpr TClipboardFormat CF_BITMAP = 2;
inline constexpr TClipboardFormat CF_DIB = 8;
inline constexpr TClipboardFormat CF_PALETTE = 9;

// A moveable memory block as clipboard data travels in; nullptr is "none".
using TMemoryBlock = std::vector<std::uint8_t>;
using THandle = std::shared_ptr<TMemoryBlock>;

TClipboardFormat RegisterClipboardFormat(const std::string& name);

class TClipboard {
 public:
  void Clear();
  // Puts data under a format; replaces what that format held.
  void SetAsHandle(TClipboardFormat format, THandle data);
  // The data of a format, or nullptr.
  THandle GetAsHandle(TClipboardFormat format) const;
  bool HasFormat(TClipboardFormat format) const;

  // Copy: empties the clipboard and lets the picture put itself there in the
  // format it chooses (a picture may add further formats of its own while it
  // does); its palette goes under CF_PALETTE. Formats stay in the order they
  // were put, so the picture's own formats come before the one it answers with.
  void Assign(TGraphic& graphic);
  // Paste: the first format on the clipboard that a registered picture class
  // reads becomes the picture ("Format der Zwischenablage wird nicht
  // unterstützt" when there is none).
  void AssignTo(TPicture& picture) const;

 private:
  struct Item {
    TClipboardFormat Format;
    THandle Data;
  };
  std::vector<Item> items_;
};

TClipboard& Clipboard();

}  // namespace pixolo
