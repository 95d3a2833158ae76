/*
 * Maps a picture onto a palette row by row: the method is turned into a palette with a matching
 * colour lookup, a dither engine is built over that lookup, and 24-bit rows go through the engine
 * into rows of 8-bit palette indexes. One reader serves both steps, first the octree palette where
 * that method is chosen, then the rows. Nothing reaches the new bitmap until the writer stores it,
 * so the early returns after the reader is made hand back an empty bitmap.
 */
#include "gif/write/ReduceToPalette.h"

#include <algorithm>

#include "gif/model/ColorCube.h"
#include "gif/render/ColorLookup.h"
#include "gif/render/DIB.h"
#include "gif/render/DitherEngine.h"
#include "gif/render/DitherRow.h"
#include "gif/write/ColorQuantizer.h"

namespace pixolo {

namespace {

constexpr int kOctreeBits = 8;
constexpr int kFewestBits = 1;
constexpr int kMostBits = 8;
constexpr int kSystemOctreeColours = 256;

struct TTarget {
  HPALETTE Palette;
  std::unique_ptr<TColorLookup> Lookup;
};

template <class Lookup>
TTarget TargetOf(HPALETTE palette) {
  // The lookup is built while palette still holds its handle; the return below moves that handle
  // away.
  auto lookup = std::make_unique<Lookup>(palette);
  return {std::move(palette), std::move(lookup)};
}

// The palette and lookup of a method; no lookup for a method that names none.
TTarget TargetFor(TGIFReductionMethod method, const TBitmap& bitmap, TDIBReader& reader,
                  const HPALETTE& given, int bitCount) {
  switch (method) {
    case redSystem20:
      return TargetOf<TFastColorLookup>(CopyPalette(DefaultPalette()));
    case redHalftone:
      return TargetOf<TFastColorLookup>(ScreenHalftonePalette());
    case redFourGreys:
      return TargetOf<TFastColorLookup>(FourGreysPalette());
    case redBlackWhite:
      return TargetOf<TMonochromeLookup>(BlackWhitePalette());
    case redGreys256:
      return TargetOf<TGrayScaleLookup>(Greys256Palette());
    case redWebCube:
      return TargetOf<TNetscapeColorLookup>(CreateColorCubePalette());
    case redOctree: {
      // Clamped before the shift, so 0 gives 1 << 1 = 2 colours and 12 gives 1 << 8 = 256, and a
      // negative count never becomes a shift distance.
      const int bits = std::clamp(bitCount, kFewestBits, kMostBits);
      return TargetOf<TFastColorLookup>(OctreePalette(reader, 1 << bits, kOctreeBits, false));
    }
    case redOctreeSystem:
      return TargetOf<TFastColorLookup>(
          OctreePaletteOfBitmap(bitmap, kSystemOctreeColours, kOctreeBits, true));
    case redGivenPalette:
      return TargetOf<TFastColorLookup>(CopyPalette(given));
    case redNone:
      break;
  }
  // A value outside the enumeration matches no case and also ends here, with a null lookup that
  // ReduceToPalette tests for.
  return {};
}

}  // namespace

std::unique_ptr<TBitmap> ReduceToPalette(const TBitmap& bitmap, TGIFReductionMethod method,
                                         TGIFDitherKind ditherKind, const HPALETTE& palette, int bitCount) {
  auto result = std::make_unique<TBitmap>();
  if (method == redNone) {
    // The format changes on the copy, after Assign, so the source keeps its own format.
    result->Assign(&bitmap);
    result->SetPixelFormat(TPixelFormat::pf24bit);
    return result;
  }
  TDIBReader reader(bitmap, TPixelFormat::pf24bit);
  const TTarget target = TargetFor(method, bitmap, reader, palette, bitCount);
  if (!target.Lookup || target.Lookup->ColorCount() == 0) return result;
  const std::unique_ptr<TDitherEngine> ditherer =
      CreateDitherEngine(ditherKind, reader.Width(), *target.Lookup);
  if (!ditherer) return result;

  TDIBWriter writer(*result, TPixelFormat::pf8bit, reader.Width(), reader.Height(), target.Palette);
  const auto width = static_cast<std::size_t>(reader.Width());
  // Each row takes 3 * width bytes in and gives width bytes out: 5 pixels are 15 bytes of colour
  // and 5 indexes. The one engine is used for all rows, top to bottom, because diffused error
  // passes from a row to the one below.
  for (int y = 0; y < reader.Height(); ++y)
    DitherBgrRow(*ditherer, {reader.ReadRow(y), 3 * width}, {writer.RowPointer(y), width});
  writer.StoreIntoBitmap();
  return result;
}

}  // namespace pixolo
