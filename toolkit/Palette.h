// Logical palettes. A palette is a shared, immutable object; a handle is a
// shared pointer to it, "none" is nullptr, and two handles are equal only
// when they name the same object (as palette handles are on the original
// platform).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pixolo {

struct TPaletteEntry {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

inline constexpr std::uint8_t PC_NOCOLLAPSE = 4;

class TPaletteObject {
 public:
  explicit TPaletteObject(std::span<const TPaletteEntry> entries)
      : entries_(entries.begin(), entries.end()) {}
  std::span<const TPaletteEntry> Entries() const { return entries_; }
  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  std::vector<TPaletteEntry> entries_;
};

using HPALETTE = std::shared_ptr<const TPaletteObject>;

// Creates a palette of up to 256 entries (more are cut off).
HPALETTE CreatePalette(std::span<const TPaletteEntry> entries);
// Copies up to count entries from start into out; returns how many were copied.
// With out == nullptr answers the palette's entry count.
int GetPaletteEntries(const HPALETTE& palette, int start, int count, TPaletteEntry* out);
// A new palette object with the same entries (nullptr for nullptr).
HPALETTE CopyPalette(const HPALETTE& palette);

// The 20 static system colours (the stock default palette).
HPALETTE DefaultPalette();
// The 16 standard colours of the system palette.
HPALETTE SystemPalette16();
// A 256-entry halftone palette: the static colours around a 6x6x6 cube and a grey ramp.
HPALETTE CreateHalftonePalette();

}  // namespace pixolo
