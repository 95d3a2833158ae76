// A frame built for a palette display: every pixel's colour mapped to the
// 216-colour cube with Floyd-Steinberg error diffusion, rows in serpentine
// order, transparent pixels passed over (they take no error and give none).
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "gif/model/GIFGraphicControlExtension.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/render/ColorLookup.h"
#include "gif/render/DIB.h"
#include "gif/render/DitherRow.h"
#include "gif/render/FloydSteinbergDitherer.h"
#include "gif/render/RenderMessages.h"
#include "gif/render/TransparencyMask.h"

namespace pixolo {

namespace {

// Index i stands for entry i of the table; indexes beyond it for black.
std::array<TPaletteEntry, 256> ColorsOfIndexes(const TGIFColorMap& map) {
  std::array<TPaletteEntry, 256> colors{};
  const auto entries = map.Entries();
  for (std::size_t i = 0; i < entries.size() / 3 && i < colors.size(); ++i)
    colors[i] = {entries[3 * i], entries[3 * i + 1], entries[3 * i + 2], 0};
  return colors;
}

}  // namespace

TGIFSubImage::TBuiltBitmap TGIFSubImage::BuildDitheredBitmap(std::optional<std::uint8_t> maskIndex) {
  TBuiltBitmap built{NewBitmap(MemoryBudget()), nullptr};
  const int width = FrameWidth();
  const int height = FrameHeight();
  TNetscapeColorLookup lookup;
  TFloydSteinbergDitherer ditherer(width, lookup);
  // The frame's palette is the cube in this mode: the colour table is the 216
  // cube colours followed by 40 black entries.
  TDIBWriter writer(*built.Bitmap, TPixelFormat::pf8bit, width, height, ObtainPalette());
  const std::array<TPaletteEntry, 256> colors = ColorsOfIndexes(EffectiveColorMap());

  int transparent = -1;
  std::uint8_t fill = 0;
  std::unique_ptr<TMaskBuilder> mask;
  if (maskIndex) {
    transparent = *maskIndex;
    mask = std::make_unique<TMaskBuilder>(width, height, *maskIndex, MemoryBudget());
    // Under transparent pixels: the cube colour the lookup answers for the
    // transparent colour, so that a draw without the mask shows about what
    // the direct build shows there.
    const TPaletteEntry& color = colors[static_cast<std::size_t>(transparent)];
    std::uint8_t r = 0, g = 0, b = 0;
    fill = lookup.NearestIndex(color.peRed, color.peGreen, color.peBlue, r, g, b);
  }

  const std::uint8_t* source = pixels_.get();
  const auto rowWidth = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y, source += width) {
    if (y % 32 == 0 && OwnerImage() != nullptr)
      OwnerImage()->Progress(this, TProgressStage::psRunning,
                             static_cast<std::uint8_t>(MulDiv(y, 100, height)), false, TRect{},
                             gifmsg::sRendering);
    std::uint8_t* row = writer.RowPointer(y);
    if (mask != nullptr) {
      std::memset(row, fill, rowWidth);
      // The mask's bits do not depend on the order the pixels are visited in:
      // packed by column, they are those the serpentine walk sets.
      mask->AddRow(y, source);
    }
    // The ditherer's own order: left to right on even rows, right to left on
    // odd ones; the row ends with AdvanceRow.
    DitherIndexedRow(ditherer, {source, rowWidth}, colors, transparent, {row, rowWidth});
  }
  if (mask != nullptr) built.Mask = mask->Finish();
  writer.StoreIntoBitmap();
  return built;
}

}  // namespace pixolo
