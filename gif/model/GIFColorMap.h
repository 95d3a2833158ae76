// GIF colour tables: TGIFColorMap with its global kind (owned by the header)
// and its local kind (owned by a frame).
//
// Entries are kept as the file stores them, red, green, blue, three bytes each.
// A table without entries counts as absent everywhere: it makes no palette, is
// never a frame's effective table and is not written.
//
// Its operations live in gif/model/GIFColorMap.cpp, but for TakeDIBColors
// (filling a table from a canvas's bitmap), in gif/write/GIFColorMapImport.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "toolkit/Classes.h"
#include "toolkit/Palette.h"
#include "toolkit/Types.h"

namespace pixolo {

class TCanvas;
class TGIFHeader;
class TGIFImage;
class TGIFSubImage;
class TStream;

inline constexpr int kMaxColors = 256;

// How often each entry is used: CountUse adds to Count, Index names the entry.
struct TColorUse {
  std::int64_t Count = 0;
  int Index = 0;
};
using TColorUsage = std::array<TColorUse, kMaxColors>;
// Old index -> new index, for RemapPixels.
using TColorRemap = std::array<std::uint8_t, kMaxColors>;

struct TGIFColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend bool operator==(const TGIFColor&, const TGIFColor&) = default;
};

class TGIFColorMap : public TPersistent {
 public:
  TGIFColorMap() = default;

  // Red is bits 0-7, green 8-15, blue 16-23; the top byte is ignored.
  static TGIFColor ColorToTriple(TColor color);
  static TColor TripleToColor(const TGIFColor& triple);

  int EntryCount() const { return entryCount_; }
  int AllocatedEntries() const { return allocatedEntries_; }
  bool SortedMark() const { return sortedMark_; }
  // The used entries, three bytes each.
  std::span<const std::uint8_t> Entries() const {
    return {entries_.data(), static_cast<std::size_t>(3 * entryCount_)};
  }
  TGIFColor Triple(int index) const;

  // Frees the entries; does not tell the owner.
  void ResetColors();
  // Room for n entries: 16, or n rounded up to 32, at most 256.
  void GrowTo(int n);
  // Reads n entries from the stream; does not tell the owner.
  void ReadEntries(TStream& stream, int n);
  // The entries, padded with black to 2^TableBits; nothing for an empty table.
  void WriteEntries(TStream& stream) const;
  // Bits needed to index the used entries: 0 for none, else at least 1.
  int TableBits() const { return BitsForColors(entryCount_); }
  static int BitsForColors(int n);

  // Exact match; the lowest index when the table is sorted, else the highest.
  int FindColor(TColor color) const;
  int AppendColor(TColor color);
  int AppendUniqueColor(TColor color);
  void RemoveColor(int index);
  // An index outside the table warns and answers entry 0 (an empty table fails).
  TColor ColorAt(int index);

  void TakePalette(const HPALETTE& palette);
  // n four-byte entries laid out blue, green, red, reserved.
  void TakeQuadTable(const std::uint8_t* table, int n);
  // The colour table of the bitmap a canvas draws on (writing side).
  void TakeDIBColors(TCanvas& canvas);
  // A new palette of the entries, or none for an empty table.
  HPALETTE MakePalette() const;

  void Assign(const TPersistent* source) override;

  // --- virtual operations --------------------------------------------------------
  virtual void ReportWarning(int severity, const std::string& message) = 0;
  // Adds the pixels that use this table to usage[pixel].Count.
  virtual void CountUse(TColorUsage& usage) = 0;
  // Rewrites the pixels (and transparent indexes) that use this table.
  virtual void RemapPixels(const TColorRemap& map) = 0;
  // Orders the entries by use, most used first, and drops unused ones.
  virtual bool CompactByUse() = 0;
  // Tells the owner that the entries changed.
  virtual void ColorsChanged() = 0;

 protected:
  // The ordering both kinds share.
  bool CompactEntriesByUse();

 private:
  std::vector<std::uint8_t> entries_;
  int entryCount_ = 0;
  int allocatedEntries_ = 0;
  bool sortedMark_ = false;
};

class TGIFGlobalColorMap : public TGIFColorMap {
 public:
  explicit TGIFGlobalColorMap(TGIFHeader* ownerHeader) : ownerHeader_(ownerHeader) {}
  ~TGIFGlobalColorMap() override;

  TGIFHeader* OwnerHeader() const { return ownerHeader_; }

  void ReportWarning(int severity, const std::string& message) override;
  void CountUse(TColorUsage& usage) override;
  void RemapPixels(const TColorRemap& map) override;
  bool CompactByUse() override;
  void ColorsChanged() override;

 private:
  TGIFImage* Image() const;
  TGIFHeader* ownerHeader_;
};

class TGIFLocalColorMap : public TGIFColorMap {
 public:
  explicit TGIFLocalColorMap(TGIFSubImage* ownerFrame) : ownerFrame_(ownerFrame) {}
  ~TGIFLocalColorMap() override;

  TGIFSubImage* OwnerFrame() const { return ownerFrame_; }

  void ReportWarning(int severity, const std::string& message) override;
  void CountUse(TColorUsage& usage) override;
  void RemapPixels(const TColorRemap& map) override;
  bool CompactByUse() override;
  void ColorsChanged() override;

 private:
  TGIFSubImage* ownerFrame_;
};

}  // namespace pixolo
