/*
 * Keeps clipboard data in memory as an ordered list of format and block pairs, and moves graphics
 * in and pictures out. The order matters: pasting takes the first entry whose format a picture
 * class supports.
 */
#include "toolkit/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "toolkit/Graphic.h"
#include "toolkit/Messages.h"
#include "toolkit/Picture.h"

namespace pixolo {

TClipboardFormat RegisterClipboardFormat(const std::string& name) {
  static std::mutex mutex;
  static std::vector<std::string> names;
  std::lock_guard lock(mutex);
  auto it = std::find(names.begin(), names.end(), name);
  // The position in the list is the number, so names must never be removed or reordered; the third
  // name registered gets 0xC002.
  if (it == names.end()) it = names.insert(names.end(), name);
  return static_cast<TClipboardFormat>(0xC000 + (it - names.begin()));
}

void TClipboard::Clear() {
  items_.clear();
}

void TClipboard::SetAsHandle(TClipboardFormat format, THandle data) {
  for (auto& item : items_) {
    if (item.Format == format) {
      // Replacing keeps the entry's place and therefore its priority when pasting.
      item.Data = std::move(data);
      return;
    }
  }
  items_.push_back({format, std::move(data)});
}

THandle TClipboard::GetAsHandle(TClipboardFormat format) const {
  for (const auto& item : items_)
    if (item.Format == format) return item.Data;
  return nullptr;
}

bool TClipboard::HasFormat(TClipboardFormat format) const {
  // A format stored with a null handle counts as absent.
  return GetAsHandle(format) != nullptr;
}

namespace {

// A palette travels as its entries, four bytes each.
THandle PaletteBlock(const HPALETTE& palette) {
  const auto entries = palette->Entries();
  auto block = std::make_shared<TMemoryBlock>(entries.size() * sizeof(TPaletteEntry));
  std::memcpy(block->data(), entries.data(), block->size());
  return block;
}

HPALETTE PaletteOfBlock(const THandle& block) {
  if (!block) return nullptr;
  // The division drops an incomplete entry at the end: 10 bytes give 2 entries of four bytes.
  std::vector<TPaletteEntry> entries(block->size() / sizeof(TPaletteEntry));
  std::memcpy(entries.data(), block->data(), entries.size() * sizeof(TPaletteEntry));
  return CreatePalette(entries);
}

}  // namespace

void TClipboard::Assign(TGraphic& graphic) {
  // Must come before SaveToClipboardFormat, during which a picture may add formats of its own.
  Clear();
  TClipboardFormat format = 0;
  THandle data;
  HPALETTE palette;
  graphic.SaveToClipboardFormat(format, data, palette);
  if (data) SetAsHandle(format, std::move(data));
  if (palette) SetAsHandle(CF_PALETTE, PaletteBlock(palette));
}

void TClipboard::AssignTo(TPicture& picture) const {
  for (const auto& item : items_) {
    if (!TPicture::SupportsClipboardFormat(item.Format)) continue;
    picture.LoadFromClipboardFormat(item.Format, item.Data, PaletteOfBlock(GetAsHandle(CF_PALETTE)));
    return;
  }
  throw EInvalidGraphic(FailureKind::UnknownClipboardFormat, msg::SUnknownClipboardFormat);
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace pixolo
