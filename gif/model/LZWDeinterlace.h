// Inside the LZW decoder (gif/model/LZWDecoder.h): an interlaced frame is
// decoded in stream order, and its rows are moved to their places at the end.
// Not part of the library's interface.
#pragma once

#include <cstdint>

#include "gif/model/LZWDecodeWorkspace.h"

namespace pixolo::lzw_detail {

// Row k in stream order belongs at this row of an interlaced frame: rows 0, 8,
// 16 ..., then 4, 12 ..., then 2, 6 ..., then 1, 3, 5 ...; empty passes skipped.
int InterlacedRow(int k, int height);

// Moves the rows of a frame decoded in stream order to their interlaced places,
// one cycle of the permutation at a time, through one spare row (the
// workspace's, or one of its own for a frame wider or taller than a GIF's).
void Deinterlace(std::uint8_t* pixels, int width, int height, Workspace& ws);

}  // namespace pixolo::lzw_detail
