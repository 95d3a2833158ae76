/*
 * Reduces a picture to 8 bits over a palette fitted to its own colours. A histogram takes the
 * picture row by row, its colours or the fitter's entries become the palette, and a mapper then
 * turns each row into indexes of that palette. The transparency mask runs through all of it: the
 * same mask rows go to the histogram and to the mapper, and a copy ends up on the result. Pictures
 * of other kinds pass through TPictureBitmap first, which borrows an existing bitmap or makes one
 * and gives it a mask where it can.
 */
#include "gif/write/FittedReduction.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gif/model/GIFException.h"
#include "gif/render/DIB.h"
#include "gif/write/ColorHistogram.h"
#include "gif/write/FrameConversion.h"
#include "gif/write/PaletteFitter.h"
#include "gif/write/ReduceToPalette.h"
#include "toolkit/Canvas.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Icon.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Metafile.h"

namespace pixolo {

namespace {

constexpr int kFewestColours = 2;
constexpr int kMostColours = 256;

// The picture's transparency mask (one bit a pixel, 1 = transparent), or none.
const TBitmap* MaskOf(const TBitmap& picture) {
  // The mask stays the picture's own, so a result that needs one gets a copy. Null stands for a
  // picture without transparency.
  if (!picture.Transparent()) return nullptr;
  // The mask is built on demand and kept; reading it changes nothing shown.
  return &const_cast<TBitmap&>(picture).MaskHandle();
}

const std::uint8_t* MaskRow(const TBitmap* mask, int y) {
  return mask != nullptr ? mask->ScanLine(y) : nullptr;
}

// Entries that came out alike are one.
std::vector<TPaletteEntry> Distinct(std::vector<TPaletteEntry> entries) {
  std::vector<TPaletteEntry> distinct;
  // The first of several equal entries stays, so the order is kept. The search is quadratic, which
  // suits lists of palette size.
  for (const TPaletteEntry& e : entries)
    if (std::find(distinct.begin(), distinct.end(), e) == distinct.end()) distinct.push_back(e);
  return distinct;
}

std::vector<TPaletteEntry> EntriesOf(const std::vector<std::uint32_t>& colours) {
  std::vector<TPaletteEntry> entries;
  // Red is packed on top: 0x102030 becomes red 0x10, green 0x20 and blue 0x30.
  for (const std::uint32_t rgb : colours)
    entries.push_back({static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb), 0});
  return entries;
}

// A one-bit mask, 1 where any channel of the 24-bit rows is not 0.
std::unique_ptr<TBitmap> MaskWhereNotBlack(const TBitmap& bitmap) {
  auto mask = std::make_unique<TBitmap>(bitmap.Width(), bitmap.Height(), TPixelFormat::pf1bit);
  TDIBReader reader(bitmap, TPixelFormat::pf24bit);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* row = reader.ReadRow(y);
    std::uint8_t* bits = mask->ScanLine(y);
    // Bits are set but not cleared here, so the new mask has to start out as zeros. Pixel 10 sets
    // bit 0x20 of byte 1.
    for (int x = 0; x < bitmap.Width(); ++x) {
      if ((row[3 * x] | row[3 * x + 1] | row[3 * x + 2]) != 0)
        bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return mask;
}

// Transparent where the metafile paints nothing: drawn over white and over
// black, the two differ exactly there. Drawn a band of rows at a time, so
// that the two drawings never take more than two bands' memory beside the
// picture, whatever its size.
constexpr std::int64_t kMaskBandBytes = std::int64_t{32} << 20;

void DrawBand(TBitmap& band, TGraphic& metafile, TColor colour, int top) {
  // The same bitmap serves one band after another, so the fill also wipes out the band before.
  band.Canvas().Brush().Color = colour;
  band.Canvas().FillRect(Rect(0, 0, band.Width(), band.Height()));
  // The rectangle keeps the full height and is only shifted, so the scale is the same in every
  // band: with top 100 and height 250 it runs from -100 to 150, and picture row 100 lands on band
  // row 0.
  metafile.Draw(band.Canvas(), Rect(0, -top, metafile.Width(), metafile.Height() - top));
}

std::unique_ptr<TBitmap> MetafileMask(TGraphic& metafile) {
  const int width = metafile.Width();
  const int height = metafile.Height();
  auto mask = std::make_unique<TBitmap>(width, height, TPixelFormat::pf1bit);
  // At 4 bytes a pixel, a width of 4096 gives bands of 2048 rows. The clamp allows one row for
  // very wide pictures and no more than the height for small ones; width and height must be at
  // least 1.
  const int rows =
      static_cast<int>(std::clamp<std::int64_t>(kMaskBandBytes / (std::int64_t{width} * 4), 1, height));
  TBitmap overWhite(width, rows, TPixelFormat::pf32bit);
  TBitmap overBlack(width, rows, TPixelFormat::pf32bit);
  for (int top = 0; top < height; top += rows) {
    DrawBand(overWhite, metafile, clWhite, top);
    DrawBand(overBlack, metafile, clBlack, top);
    // The last band may be cut short: height 5000 in bands of 2048 leaves 904 rows for the third.
    for (int y = 0; y < rows && top + y < height; ++y) {
      const std::uint8_t* white = overWhite.ScanLine(y);
      const std::uint8_t* black = overBlack.ScanLine(y);
      std::uint8_t* bits = mask->ScanLine(top + y);
      // Three of the four bytes are compared, since the fourth holds no colour. A pixel blended
      // with its background differs too and so becomes transparent.
      for (int x = 0; x < width; ++x)
        if (std::memcmp(white + 4 * x, black + 4 * x, 3) != 0)
          bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return mask;
}

}  // namespace

HPALETTE FitPalette(const TBitmap& picture, int colours) {
  colours = std::clamp(colours, kFewestColours, kMostColours);
  TColorHistogram histogram;
  const TBitmap* mask = MaskOf(picture);
  if (!picture.Empty()) {
    TDIBReader reader(picture, TPixelFormat::pf24bit);
    const auto width = static_cast<std::size_t>(picture.Width());
    for (int y = 0; y < picture.Height(); ++y)
      histogram.AddRow({reader.ReadRow(y), 3 * width}, MaskRow(mask, y));
  }
  // The histogram counts opaque pixels, so a count short of the picture's area means that some
  // were masked. The area is computed in 64 bits because the product can exceed an int.
  const bool someTransparent =
      histogram.PixelCount() < static_cast<std::int64_t>(picture.Width()) * picture.Height();
  const int limit = colours - (someTransparent ? 1 : 0);
  std::vector<TPaletteEntry> entries;
  // An empty answer leads to the fitter; otherwise the colours are taken over exactly. With 256
  // colours asked for and some transparency, the limit is 255.
  const std::vector<std::uint32_t> few = histogram.FewColors(limit);
  if (!few.empty()) {
    entries = EntriesOf(few);
  } else {
    // The fitter's entries can coincide once they are rounded to bytes, so the palette may end up
    // smaller than the limit.
    entries = Distinct(FitPaletteEntries(histogram.Points(), limit));
  }
  // With no opaque pixel there is nothing to fit, yet the palette still needs an entry.
  if (entries.empty()) entries.push_back({0, 0, 0, 0});
  return CreatePalette(entries);
}

std::unique_ptr<TBitmap> MapToPalette(const TBitmap& picture, const HPALETTE& palette,
                                      TPaletteDither dither) {
  const int width = picture.Width();
  const int height = picture.Height();
  if (width <= 0 || height <= 0) RaiseGIFError(FailureKind::GIFInvalidDimensions);
  const std::span<const TPaletteEntry> entries = palette->Entries();
  auto result = std::make_unique<TBitmap>();
  result->Recreate(width, height, TPixelFormat::pf8bit, palette);
  const TBitmap* mask = MaskOf(picture);
  TDIBReader reader(picture, TPixelFormat::pf24bit);
  TPaletteMapper mapper(entries, width, dither);
  for (int y = 0; y < height; ++y) mapper.MapRow(reader.ReadRow(y), MaskRow(mask, y), result->ScanLine(y));
  // The rows were written straight through ScanLine, so the bitmap is told once, after the last of
  // them.
  result->PixelsChanged();
  if (mask != nullptr) {
    // SetTransparencyMask takes ownership, and the mask still belongs to the source picture, hence
    // the copy.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(mask);
    result->SetTransparencyMask(std::move(copy));
  }
  return result;
}

std::unique_ptr<TBitmap> ReduceToFittedPalette(const TBitmap& picture, int colours, TPaletteDither dither) {
  return MapToPalette(picture, FitPalette(picture, colours), dither);
}

std::unique_ptr<TBitmap> ReduceToFittedPalette(const TBitmap& picture, int colours, TGIFDitherKind kind) {
  std::unique_ptr<TBitmap> reduced =
      ReduceToPalette(picture, redGivenPalette, kind, FitPalette(picture, colours), 8);
  // The reduction can come back empty, and then there are no pixels for a mask to cover.
  if (const TBitmap* mask = MaskOf(picture); mask != nullptr && !reduced->Empty()) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(mask);
    reduced->SetTransparencyMask(std::move(copy));
  }
  return reduced;
}

TPictureBitmap::TPictureBitmap(TGraphic& picture) {
  // Before a vector picture is drawn at a size no frame can hold.
  if (picture.Width() > kMaxFrameSide || picture.Height() > kMaxFrameSide)
    RaiseGIFError(FailureKind::GIFInvalidDimensions);
  // Just a pointer is kept for a bitmap or a JPEG, so the picture must outlive this object.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&picture)) {
    bitmap_ = bitmap;
    return;
  }
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(&picture)) {
    bitmap_ = &jpeg->Bitmap();
    return;
  }
  made_ = std::make_unique<TBitmap>();
  // Set before the check for an empty picture, so that Bitmap() has a bitmap to answer even then.
  bitmap_ = made_.get();
  if (picture.Empty()) return;
  auto* icon = dynamic_cast<TIcon*>(&picture);
  auto* metafile = dynamic_cast<TMetafile*>(&picture);
  TakePicture(*made_, picture, icon != nullptr || metafile != nullptr);
  TIconInfo info;
  // An icon that was handed over as a bitmap brought its mask along already.
  if (icon != nullptr && !made_->Transparent() && GetIconInfo(*icon, info) && info.Mask != nullptr)
    made_->SetTransparencyMask(MaskWhereNotBlack(*info.Mask));
  // A drawn bitmap no longer tells painted pixels from untouched background, so the mask needs
  // drawings of its own.
  if (metafile != nullptr) made_->SetTransparencyMask(MetafileMask(*metafile));
}

}  // namespace pixolo
