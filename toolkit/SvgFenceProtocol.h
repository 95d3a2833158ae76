// What the toolkit and its SVG drawing helper (pixolo-svg-render) say to each
// other over the socket that is the helper's standard input and output. Both
// ends are built from this one header in the same build, so the records are
// plain native structs: no byte order or versioning beyond the magic.
//
//   toolkit -> helper  TSvgRequest, then the document's bytes
//   helper -> toolkit  TSvgAnswer (the size, or why the document is refused)
//   for a render request whose answer was kSvgOk, for each tile of
//   SvgTiles(width, height) in order:
//   toolkit -> helper  the canvas's pixels under the tile (B, G, R, A rows)
//   helper -> toolkit  the same pixels with the document laid over them
//
// Tiles keep every buffer small on both sides whatever the picture's size,
// and inside the 32767 pixels a side that cairo's surfaces allow.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace pixolo {

inline constexpr std::array<char, 4> kSvgRequestMagic{'P', 'X', 'S', '1'};

enum class TSvgRequestKind : std::uint32_t { Measure = 1, Render = 2 };

struct TSvgRequest {
  std::array<char, 4> Magic = kSvgRequestMagic;
  TSvgRequestKind Kind = TSvgRequestKind::Measure;
  std::uint64_t DocumentBytes = 0;
  // Render only: the region of the canvas drawn, and the document's top-left
  // corner and scale relative to that region.
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  double X = 0;
  double Y = 0;
  double ScaleX = 1;
  double ScaleY = 1;
};

enum class TSvgStatus : std::uint32_t { Ok = 0, Invalid = 1, BadRequest = 2 };

struct TSvgAnswer {
  TSvgStatus Status = TSvgStatus::Invalid;
  double Width = 0;
  double Height = 0;
};

// Documents larger than this are refused before they are sent: no SVG a
// person draws comes near it, and the helper holds the bytes in memory.
inline constexpr std::uint64_t kSvgMaxDocumentBytes = std::uint64_t{256} << 20;

struct TSvgTile {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::int64_t Bytes() const { return std::int64_t{Width} * Height * 4; }
};

// At most 16 MiB of pixels a tile: rows of up to 2048 pixels, and as many of
// them as fit, so that a picture one pixel wide does not need a tile per row.
inline constexpr int kSvgTileSide = 2048;
inline constexpr std::int64_t kSvgTilePixels = std::int64_t{kSvgTileSide} * kSvgTileSide;
inline constexpr int kSvgSurfaceSide = 32767;

inline std::vector<TSvgTile> SvgTiles(int width, int height) {
  std::vector<TSvgTile> tiles;
  if (width <= 0 || height <= 0) return tiles;
  const int tileWidth = std::min(width, kSvgTileSide);
  const int tileHeight =
      static_cast<int>(std::clamp<std::int64_t>(kSvgTilePixels / tileWidth, 1, kSvgSurfaceSide));
  for (int top = 0; top < height; top += tileHeight)
    for (int left = 0; left < width; left += tileWidth)
      tiles.push_back({left, top, std::min(tileWidth, width - left), std::min(tileHeight, height - top)});
  return tiles;
}

}  // namespace pixolo
