/*
 * Holds a GIF colour table as packed bytes and keeps its owner in step with it. entries_ has room
 * for allocatedEntries_, of which the first entryCount_ are in use. Editing methods change the
 * bytes and then call ColorsChanged, which passes a null palette to the image for the global kind
 * and to the frame for the local kind. CompactEntriesByUse does the shared reordering and leaves
 * counting and rewriting pixels to the derived class: the global kind visits the frames whose
 * effective table it is, the local kind its own frame.
 */
#include "gif/model/GIFColorMap.h"

#include <algorithm>
#include <cstring>

#include "gif/model/GIFException.h"
#include "gif/model/GIFHeader.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFItem.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFSubImage.h"
#include "toolkit/Streams.h"

namespace pixolo {

TGIFColor TGIFColorMap::ColorToTriple(TColor color) {
  return {GetRValue(color), GetGValue(color), GetBValue(color)};
}

TColor TGIFColorMap::TripleToColor(const TGIFColor& triple) {
  return RGB(triple.Red, triple.Green, triple.Blue);
}

// There is no range check: the caller must keep index within 0 to entryCount_ - 1.
TGIFColor TGIFColorMap::Triple(int index) const {
  const auto at = static_cast<std::size_t>(3 * index);
  return {entries_[at], entries_[at + 1], entries_[at + 2]};
}

void TGIFColorMap::ResetColors() {
  entries_.clear();
  entries_.shrink_to_fit();
  entryCount_ = 0;
  allocatedEntries_ = 0;
  sortedMark_ = false;
}

void TGIFColorMap::GrowTo(int n) {
  if (n < allocatedEntries_) return;
  // Above 16, room grows in steps of 32: 17 gives 32 and 40 gives 64. The next line holds it to
  // 256 even for a larger n.
  allocatedEntries_ = n <= 16 ? 16 : (n + 31) / 32 * 32;
  allocatedEntries_ = std::min(allocatedEntries_, kMaxColors);
  entries_.resize(static_cast<std::size_t>(3 * allocatedEntries_));
}

// n must not exceed 256, since GrowTo gives no more room. entryCount_ is set after the read, so a
// stream that ends early leaves an empty table.
void TGIFColorMap::ReadEntries(TStream& stream, int n) {
  ResetColors();
  GrowTo(n);
  ReadExact(stream, entries_.data(), 3 * n);
  entryCount_ = n;
}

void TGIFColorMap::WriteEntries(TStream& stream) const {
  if (entryCount_ == 0) return;
  stream.WriteBuffer(entries_.data(), 3 * entryCount_);
  const std::array<std::uint8_t, 3> black{};
  // Five entries need 3 bits, so three black ones follow to make 8.
  for (int i = entryCount_; i < (1 << TableBits()); ++i) stream.WriteBuffer(black.data(), 3);
}

int TGIFColorMap::BitsForColors(int n) {
  if (n <= 0) return 0;
  // Starting at 1 gives a single colour one bit. For 5 colours, 2 and 4 are too few and 8 is
  // enough, so the answer is 3.
  int bits = 1;
  while ((1 << bits) < n) ++bits;
  return bits;
}

int TGIFColorMap::FindColor(TColor color) const {
  const TGIFColor wanted = ColorToTriple(color);
  // The mark is set when entries are ordered by use, so this search meets the commonest colours
  // first. Otherwise the newest of several equal entries wins.
  if (sortedMark_) {
    for (int i = 0; i < entryCount_; ++i)
      if (Triple(i) == wanted) return i;
  } else {
    for (int i = entryCount_ - 1; i >= 0; --i)
      if (Triple(i) == wanted) return i;
  }
  return -1;
}

int TGIFColorMap::AppendColor(TColor color) {
  if (entryCount_ >= kMaxColors) RaiseGIFError(FailureKind::GIFColorTableOverflow);
  if (entryCount_ >= allocatedEntries_) GrowTo(entryCount_ + 1);
  const TGIFColor triple = ColorToTriple(color);
  const auto at = static_cast<std::size_t>(3 * entryCount_);
  entries_[at] = triple.Red;
  entries_[at + 1] = triple.Green;
  entries_[at + 2] = triple.Blue;
  ++entryCount_;
  // The new entry sits last whatever its use, so the order by use no longer holds.
  sortedMark_ = false;
  ColorsChanged();
  return entryCount_ - 1;
}

int TGIFColorMap::AppendUniqueColor(TColor color) {
  const int found = FindColor(color);
  return found >= 0 ? found : AppendColor(color);
}

void TGIFColorMap::RemoveColor(int index) {
  if (index < 0 || index >= entryCount_) RaiseGIFError(FailureKind::GIFInvalidColorIndex);
  --entryCount_;
  const auto at = entries_.begin() + 3 * index;
  // entryCount_ is already lowered, so the + 1 gives the old end. Removing index 1 of 4 moves
  // bytes 6 to 11 down to 3.
  std::copy(at + 3, entries_.begin() + 3 * (entryCount_ + 1), at);
  sortedMark_ = false;
  ColorsChanged();
}

TColor TGIFColorMap::ColorAt(int index) {
  if (index < 0 || index >= entryCount_) {
    // The warning goes first, so it is reported even when the table is empty and the next line
    // raises an error.
    ReportWarning(kWarningSeverity, gifmsg::sInvalidColorIndex);
    if (entryCount_ == 0) RaiseGIFError(FailureKind::GIFColorTableEmpty);
    index = 0;
  }
  return TripleToColor(Triple(index));
}

void TGIFColorMap::TakePalette(const HPALETTE& palette) {
  ResetColors();
  std::array<TPaletteEntry, kMaxColors> taken{};
  const int n = GetPaletteEntries(palette, 0, kMaxColors, taken.data());
  if (n == 0) return;
  GrowTo(n);
  for (int i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(3 * i);
    entries_[at] = taken[static_cast<std::size_t>(i)].peRed;
    entries_[at + 1] = taken[static_cast<std::size_t>(i)].peGreen;
    entries_[at + 2] = taken[static_cast<std::size_t>(i)].peBlue;
  }
  entryCount_ = n;
  ColorsChanged();
}

void TGIFColorMap::TakeQuadTable(const std::uint8_t* table, int n) {
  ResetColors();
  if (n <= 0) return;
  // At most 256 entries are taken; the rest of a longer table is ignored.
  n = std::min(n, kMaxColors);
  GrowTo(n);
  for (int i = 0; i < n; ++i) {
    const std::uint8_t* quad = table + 4 * i;
    const auto at = static_cast<std::size_t>(3 * i);
    entries_[at] = quad[2];
    entries_[at + 1] = quad[1];
    entries_[at + 2] = quad[0];
  }
  entryCount_ = n;
  ColorsChanged();
}

HPALETTE TGIFColorMap::MakePalette() const {
  if (entryCount_ == 0) return nullptr;
  std::vector<TPaletteEntry> entries(static_cast<std::size_t>(entryCount_));
  for (int i = 0; i < entryCount_; ++i) {
    const TGIFColor triple = Triple(i);
    // PC_NOCOLLAPSE asks for a palette slot of its own instead of a match with an existing colour.
    entries[static_cast<std::size_t>(i)] = {triple.Red, triple.Green, triple.Blue, PC_NOCOLLAPSE};
  }
  return CreatePalette(entries);
}

void TGIFColorMap::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TGIFColorMap*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Without this test ResetColors would wipe the source before it is copied.
  if (other == this) return;
  ResetColors();
  allocatedEntries_ = other->allocatedEntries_;
  entryCount_ = other->entryCount_;
  sortedMark_ = other->sortedMark_;
  entries_.assign(static_cast<std::size_t>(3 * allocatedEntries_), 0);
  std::copy_n(other->entries_.begin(), 3 * entryCount_, entries_.begin());
  ColorsChanged();
}

bool TGIFColorMap::CompactEntriesByUse() {
  if (entryCount_ < 2) return false;
  sortedMark_ = true;
  TColorUsage usage{};
  for (int i = 0; i < kMaxColors; ++i) usage[static_cast<std::size_t>(i)].Index = i;
  CountUse(usage);
  const auto used = usage.begin() + entryCount_;
  // Stable, so entries used equally often keep their order.
  std::stable_sort(usage.begin(), used,
                   [](const TColorUse& a, const TColorUse& b) { return a.Count > b.Count; });
  bool unchanged = true;
  for (int i = 0; i < entryCount_; ++i)
    unchanged = unchanged && usage[static_cast<std::size_t>(i)].Index == i;
  if (unchanged) return true;

  // Starting from the identity leaves pixel values beyond the table as they are. With use counts
  // 2, 0, 5 the sorted order is entries 2, 0, 1, and the map begins 1, 2, 0.
  TColorRemap map{};
  for (int i = 0; i < kMaxColors; ++i) map[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < entryCount_; ++i)
    map[static_cast<std::size_t>(usage[static_cast<std::size_t>(i)].Index)] = static_cast<std::uint8_t>(i);
  RemapPixels(map);

  // Colours are taken from a copy, because moving them in place would overwrite some that are
  // still needed.
  const std::vector<std::uint8_t> old = entries_;
  int kept = entryCount_;
  for (int i = 0; i < entryCount_; ++i) {
    const auto from = static_cast<std::size_t>(3 * usage[static_cast<std::size_t>(i)].Index);
    std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(from), 3, entries_.begin() + 3 * i);
    // Counts fall along the sorted order, so the first unused entry marks the new end: counts 5,
    // 2, 0 keep 2 entries.
    if (usage[static_cast<std::size_t>(i)].Count == 0 && kept == entryCount_) kept = i;
  }
  entryCount_ = kept;
  ColorsChanged();
  return true;
}

// --- TGIFGlobalColorMap -----------------------------------------------------------

TGIFGlobalColorMap::~TGIFGlobalColorMap() {
  // Emptied first, so that the owner is told about a table that already counts as absent.
  ResetColors();
  ColorsChanged();
}

TGIFImage* TGIFGlobalColorMap::Image() const {
  return ownerHeader_ != nullptr ? ownerHeader_->OwnerImage() : nullptr;
}

void TGIFGlobalColorMap::ReportWarning(int severity, const std::string& message) {
  if (TGIFImage* image = Image()) image->ReportWarning(this, severity, message);
}

void TGIFGlobalColorMap::CountUse(TColorUsage& usage) {
  TGIFImage* image = Image();
  if (image == nullptr) return;
  for (int f = 0; f < image->FrameList().ItemCount(); ++f) {
    TGIFSubImage* frame = image->FrameList().FrameAt(f);
    // Pixels of a frame with another effective table do not index this one, so they must not be
    // counted.
    if (&frame->EffectiveColorMap() == this) frame->CountPixelUse(usage);
  }
}

void TGIFGlobalColorMap::RemapPixels(const TColorRemap& map) {
  TGIFImage* image = Image();
  if (image == nullptr) return;
  for (int f = 0; f < image->FrameList().ItemCount(); ++f) {
    TGIFSubImage* frame = image->FrameList().FrameAt(f);
    // This is the same test as in CountUse, so the frames that were counted are the ones
    // rewritten.
    if (&frame->EffectiveColorMap() == this) frame->RemapPixelIndexes(map);
  }
}

bool TGIFGlobalColorMap::CompactByUse() {
  TGIFImage* image = Image();
  // Without frames there is no use to order by, and the entries stay as they are.
  if (image == nullptr || image->FrameList().ItemCount() == 0) return false;
  return CompactEntriesByUse();
}

void TGIFGlobalColorMap::ColorsChanged() {
  if (TGIFImage* image = Image()) image->SetPalette(nullptr);
}

// --- TGIFLocalColorMap ------------------------------------------------------------

TGIFLocalColorMap::~TGIFLocalColorMap() {
  ResetColors();
  ColorsChanged();
}

void TGIFLocalColorMap::ReportWarning(int severity, const std::string& message) {
  // Without an owning frame and image the warning is dropped.
  if (ownerFrame_ != nullptr && ownerFrame_->OwnerImage() != nullptr)
    ownerFrame_->OwnerImage()->ReportWarning(this, severity, message);
}

void TGIFLocalColorMap::CountUse(TColorUsage& usage) {
  if (ownerFrame_ != nullptr) ownerFrame_->CountPixelUse(usage);
}

void TGIFLocalColorMap::RemapPixels(const TColorRemap& map) {
  if (ownerFrame_ != nullptr) ownerFrame_->RemapPixelIndexes(map);
}

bool TGIFLocalColorMap::CompactByUse() {
  return CompactEntriesByUse();
}

void TGIFLocalColorMap::ColorsChanged() {
  if (ownerFrame_ != nullptr) ownerFrame_->ReplacePalette(nullptr);
}

}  // namespace pixolo
