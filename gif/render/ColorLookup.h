// Colour lookups: each maps a colour to the index of a palette entry and
// answers that entry's colour.
//
//   TFastColorLookup      any palette (up to 256 entries); nearest entry by the
//                         sum of absolute channel differences, cached per
//                         5-5-5 cell of the colour space
//   TNetscapeColorLookup  the 216-colour cube of CreateColorCubePalette
//   TGrayScaleLookup      256 greys, entry i = (i, i, i)
//   TMonochromeLookup     black (0) and white (1)
//
// NearestIndex is virtual for general callers. The concrete lookups are final
// and define NearestIndex inline, so a loop templated on the concrete class
// (see FindNearest) binds the call statically and inlines it; the dither
// engines' row paths rely on that.
//
// A caller uses a lookup only when ColorCount() is not 0.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

#include "toolkit/Classes.h"
#include "toolkit/Palette.h"

namespace pixolo {

class TColorLookup : public TObject {
 public:
  // How many palette colours the lookup answers.
  std::int32_t ColorCount() const { return colorCount_; }

  // The index of the palette entry chosen for (red, green, blue); the entry's
  // colour goes to the out values.
  virtual std::uint8_t NearestIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                    std::uint8_t& outRed, std::uint8_t& outGreen, std::uint8_t& outBlue) = 0;

 protected:
  explicit TColorLookup(std::int32_t colorCount) : colorCount_(colorCount) {}

 private:
  std::int32_t colorCount_;
};

class TFastColorLookup final : public TColorLookup {
 public:
  // Reads up to 256 entries of the palette (none for a null palette).
  explicit TFastColorLookup(const HPALETTE& palette);

  [[gnu::always_inline]] std::uint8_t NearestIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                                   std::uint8_t& outRed, std::uint8_t& outGreen,
                                                   std::uint8_t& outBlue) override {
    const std::uint32_t match = CellMatch(CellKey(red, green, blue), red, green, blue);
    outRed = MatchRed(match);
    outGreen = MatchGreen(match);
    outBlue = MatchBlue(match);
    return MatchIndex(match);
  }

  // The cell of a colour: 5 bits of each channel, blue highest.
  static constexpr int CellKey(int red, int green, int blue) {
    return (blue >> 3) * 1024 + (green >> 3) * 32 + (red >> 3);
  }
  static constexpr int kCellCount = 32768;
  static constexpr std::int16_t kEmptyCell = -1;

  // The answer for a colour of the given cell, searched for and kept on the
  // cell's first question: the entry's index and colour in one value, so
  // that a dither loop has one read between a colour and its error.
  [[gnu::always_inline]] std::uint32_t CellMatch(int key, int red, int green, int blue) {
    const std::uint32_t match = (*cellMatches_)[static_cast<std::size_t>(key)];
    if (match == unknownMatch_) [[unlikely]]
      return SearchMatch(key, red, green, blue);
    return match;
  }
  static constexpr std::uint8_t MatchRed(std::uint32_t match) { return static_cast<std::uint8_t>(match); }
  static constexpr std::uint8_t MatchGreen(std::uint32_t match) {
    return static_cast<std::uint8_t>(match >> 8);
  }
  static constexpr std::uint8_t MatchBlue(std::uint32_t match) {
    return static_cast<std::uint8_t>(match >> 16);
  }
  static constexpr std::uint8_t MatchIndex(std::uint32_t match) {
    return static_cast<std::uint8_t>(match >> 24);
  }

  std::span<const TPaletteEntry> EntryTable() const {
    return std::span(entryTable_).first(static_cast<std::size_t>(ColorCount()));
  }
  // The palette index answered for each cell so far, or kEmptyCell.
  std::span<const std::int16_t, kCellCount> CellCache() const { return *cellCache_; }

 private:
  std::uint32_t MatchOf(int index) const;
  std::uint32_t SearchMatch(int key, int red, int green, int blue);
  std::int16_t SearchAndCache(int key, int red, int green, int blue);

  std::array<TPaletteEntry, 256> entryTable_{};
  std::unique_ptr<std::array<std::int16_t, kCellCount>> cellCache_;
  // CellCache's answers as CellMatch gives them; unknownMatch_ where the
  // cell is empty. That is index 255 with a colour one step off entry 255's,
  // a value no answer can have.
  std::unique_ptr<std::array<std::uint32_t, kCellCount>> cellMatches_;
  std::uint32_t unknownMatch_ = 0;
};

class TNetscapeColorLookup final : public TColorLookup {
 public:
  // The palette is not read: the cube's layout is fixed.
  explicit TNetscapeColorLookup(const HPALETTE& palette = nullptr);

  [[gnu::always_inline]] std::uint8_t NearestIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                                   std::uint8_t& outRed, std::uint8_t& outGreen,
                                                   std::uint8_t& outBlue) override {
    const TChannelStep r = ChannelStep(red);
    const TChannelStep g = ChannelStep(green);
    const TChannelStep b = ChannelStep(blue);
    outRed = r.Level;
    outGreen = g.Level;
    outBlue = b.Level;
    return IndexOfSteps(r.Step, g.Step, b.Step);
  }

  // The cube maps each channel on its own: value to step (value + 3) div 51,
  // so 0 .. 47 go to step 0, 48 .. 98 to step 1 and so on (the steps are not
  // rounded to the nearest), and step to level 51 x step. A table rather than
  // divisions: in a dither loop the chosen level feeds the next pixel's
  // error, and a load is the shorter way there.
  struct TChannelStep {
    std::uint8_t Step;
    std::uint8_t Level;
  };
  static constexpr TChannelStep ChannelStep(std::uint8_t value) { return kSteps[value]; }
  static constexpr std::uint8_t IndexOfSteps(int r, int g, int b) {
    return static_cast<std::uint8_t>(36 * r + 6 * g + b);
  }

 private:
  static constexpr std::array<TChannelStep, 256> kSteps = [] {
    std::array<TChannelStep, 256> steps{};
    for (int v = 0; v < 256; ++v) {
      const int step = (v + 3) / 51;
      steps[static_cast<std::size_t>(v)] = {static_cast<std::uint8_t>(step),
                                            static_cast<std::uint8_t>(51 * step)};
    }
    return steps;
  }();
};

// A lookup that maps each channel on its own, through ChannelStep, and puts
// the index together with IndexOfSteps (the colour cube). Engines may then
// tabulate per channel value what they derive from the answer.
template <class Lookup>
concept ChannelwiseLookup = requires(std::uint8_t value) {
  { Lookup::ChannelStep(value).Step } -> std::convertible_to<int>;
  { Lookup::ChannelStep(value).Level } -> std::convertible_to<int>;
  { Lookup::IndexOfSteps(0, 0, 0) } -> std::same_as<std::uint8_t>;
};

class TGrayScaleLookup final : public TColorLookup {
 public:
  // The palette is not read: entry i is assumed to be the grey (i, i, i).
  explicit TGrayScaleLookup(const HPALETTE& palette = nullptr);

  [[gnu::always_inline]] std::uint8_t NearestIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                                   std::uint8_t& outRed, std::uint8_t& outGreen,
                                                   std::uint8_t& outBlue) override {
    const auto y = static_cast<std::uint8_t>((77 * red + 150 * green + 29 * blue) >> 8);
    outRed = outGreen = outBlue = y;
    return y;
  }
};

class TMonochromeLookup final : public TColorLookup {
 public:
  // The palette is not read: entry 0 is assumed black and entry 1 white.
  explicit TMonochromeLookup(const HPALETTE& palette = nullptr);

  [[gnu::always_inline]] std::uint8_t NearestIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                                   std::uint8_t& outRed, std::uint8_t& outGreen,
                                                   std::uint8_t& outBlue) override {
    // 32512 is 127 * 256: a weighted brightness above 127 is white.
    const bool white = 77 * red + 150 * green + 29 * blue > 32512;
    outRed = outGreen = outBlue = white ? 255 : 0;
    return white ? 1 : 0;
  }
};

// A lookup's answer as one value, for the loops that inline it.
struct TColorMatch {
  std::uint8_t Index = 0;
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
};

// Asks the lookup for the channel values 0 .. 255. A final lookup class is
// called by qualified name, which binds the call statically so that it
// inlines; TColorLookup itself is asked through its virtual NearestIndex.
template <class Lookup>
[[gnu::always_inline]] inline TColorMatch FindNearest(Lookup& lookup, int red, int green, int blue) {
  static_assert(std::is_base_of_v<TColorLookup, Lookup>);
  TColorMatch match;
  const auto r = static_cast<std::uint8_t>(red);
  const auto g = static_cast<std::uint8_t>(green);
  const auto b = static_cast<std::uint8_t>(blue);
  if constexpr (std::is_final_v<Lookup>)
    match.Index = lookup.Lookup::NearestIndex(r, g, b, match.Red, match.Green, match.Blue);
  else
    match.Index = lookup.NearestIndex(r, g, b, match.Red, match.Green, match.Blue);
  return match;
}

}  // namespace pixolo
