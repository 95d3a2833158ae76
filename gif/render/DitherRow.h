// Whole rows through a dither engine, for the loops that dither a picture
// (a frame built for a palette display, a picture reduced to a palette).
//
// Each call dithers the rest of the engine's current row - every pixel from
// ColumnIndex in ScanDirection to the row's end - and then ends the row with
// AdvanceRow, so a picture is one call per row, top to bottom; the serpentine
// order is the engine's own. The result is bit for bit what DitherPixel (and
// AdvanceColumn for a pixel passed over) followed by AdvanceRow give, but the
// engine, its kernel and the lookup are bound statically for the built-in
// engines and lookups, so no call per pixel is virtual; the engine's state is
// held in registers for the length of the row. Engines or lookups of other
// classes take the per-pixel path.
//
// out is indexed by column: the byte of column x is out[x]; the bytes of
// pixels passed over are left as they are. Spans shorter than the engine's
// RowWidth raise EInvalidGraphicOperation.
#pragma once

#include <cstdint>
#include <span>

#include "gif/render/DitherEngine.h"
#include "toolkit/Palette.h"

namespace pixolo {

// A row of 24-bit pixels, bytes blue, green, red (the bitmap layout).
void DitherBgrRow(TDitherEngine& engine, std::span<const std::uint8_t> bgr, std::span<std::uint8_t> out);

// A row of colour indexes; index i stands for colors[i]. A pixel whose index
// equals transparentIndex is passed over (AdvanceColumn); -1 passes none.
void DitherIndexedRow(TDitherEngine& engine, std::span<const std::uint8_t> indexes,
                      std::span<const TPaletteEntry, 256> colors, int transparentIndex,
                      std::span<std::uint8_t> out);

}  // namespace pixolo
