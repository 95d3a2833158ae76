/*
 * Reorders a decoded frame's rows in place: InterlacedRow gives the permutation, and Deinterlace
 * follows each of its cycles once, marking handled rows in a bitmap.
 */
#include "gif/model/LZWDeinterlace.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace pixolo::lzw_detail {

int InterlacedRow(int k, int height) {
  // Height 10 gives passes of 2, 1 and 2 rows before the odd ones, so k = 4 is index 1 of the
  // third pass: row 6.
  const int pass0 = (height + 7) / 8;
  if (k < pass0) return 8 * k;
  k -= pass0;
  const int pass1 = (height + 3) / 8;
  if (k < pass1) return 8 * k + 4;
  k -= pass1;
  const int pass2 = (height + 1) / 4;
  if (k < pass2) return 4 * k + 2;
  return 2 * (k - pass2) + 1;
}

void Deinterlace(std::uint8_t* pixels, int width, int height, Workspace& ws) {
  if (pixels == nullptr || height < 3) return;  // heights 1 and 2 keep their order
  const auto rowBytes = static_cast<std::size_t>(width);
  const auto words = static_cast<std::size_t>(height + 63) / 64;
  // A frame wider or taller than a GIF's can be (a caller of this decoder
  // alone may have one) takes room of its own.
  std::vector<std::uint64_t> ownVisited;
  std::vector<std::uint8_t> ownRow;
  std::span<std::uint64_t> visited(ws.Visited);
  if (words > visited.size()) {
    ownVisited.resize(words);
    visited = ownVisited;
  }
  // The workspace is reused between frames, so old marks must go or rows would be skipped.
  std::fill_n(visited.begin(), words, 0);
  std::uint8_t* spare = ws.Row.data();
  if (rowBytes > ws.Row.size()) {
    ownRow.resize(rowBytes);
    spare = ownRow.data();
  }
  for (int start = 0; start < height; ++start) {
    if ((visited[static_cast<std::size_t>(start) / 64] >> (start % 64)) & 1) continue;
    std::memcpy(spare, pixels + static_cast<std::size_t>(start) * rowBytes, rowBytes);
    int k = start;
    do {
      visited[static_cast<std::size_t>(k) / 64] |= std::uint64_t{1} << (k % 64);
      const int target = InterlacedRow(k, height);
      // Sets down stream row k and picks up the unmoved row at target, which is placed next. The
      // last swap overwrites start's old copy, already placed.
      std::swap_ranges(spare, spare + rowBytes, pixels + static_cast<std::size_t>(target) * rowBytes);
      k = target;
    } while (k != start);
  }
}

}  // namespace pixolo::lzw_detail
