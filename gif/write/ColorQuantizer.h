// Octree colour quantisation: a palette fitted to a picture.
//
// TColorQuantizer sorts a picture's colours, pixel by pixel, into a tree. Level
// l splits on bit 7 - l of red, green and blue (child 4 r + 2 g + b); nodes at
// LeafLevel are leaves, and a leaf stands for one palette colour and sums the
// pixels that reached it. Whenever a pixel pushes the number of leaves over
// MaxColors, the deepest level that still has inner nodes gives up its newest
// one: the node takes its children's sums and becomes a leaf. So the tree
// never holds more than MaxColors leaves after a pixel, whatever the
// picture's size. The palette's colours are the leaves' averages (integer
// division), depth first, children 0 to 7.
//
// The nodes live in one pool and name each other by index, so the tree stays
// small and in cache, and a freed node is reused rather than given back.
// Pixels of a colour cell the tree has already resolved skip the walk from
// the root: a cache keyed by the first five levels' bits remembers the node
// each cell leads to, and forgets it when that node is freed. That changes
// nothing the tree does: the walk from the root would reach the same node.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gif/render/DIB.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Classes.h"
#include "toolkit/Palette.h"

namespace pixolo {

// A node of the tree, named by its index in the quantiser's pool.
using TOctreeIndex = std::uint32_t;
inline constexpr TOctreeIndex kNoOctreeNode = 0xFFFFFFFFu;

struct TOctreeNode {
  bool Leaf = false;
  std::uint8_t Level = 0;
  // The next inner node of the same level, older than this one.
  TOctreeIndex NextAtLevel = kNoOctreeNode;
  // Pixels counted into the node and the sums of their channels. 64 bits: a
  // leaf of a large picture sums more than 2^31 (8.4 million white pixels).
  std::int64_t Hits = 0;
  std::int64_t RedTotal = 0;
  std::int64_t GreenTotal = 0;
  std::int64_t BlueTotal = 0;
  // The child numbers on the way from the root, three bits per level.
  std::uint32_t Path = 0;
  std::array<TOctreeIndex, 8> Child{kNoOctreeNode, kNoOctreeNode, kNoOctreeNode, kNoOctreeNode,
                                    kNoOctreeNode, kNoOctreeNode, kNoOctreeNode, kNoOctreeNode};
};

class TColorQuantizer : public TObject {
 public:
  // maxColors is at least 1 and leafLevel between 1 and 8 (values outside
  // are brought to the nearest): with no leaf allowed, or leaves at the root,
  // there would be nothing left to merge.
  TColorQuantizer(int maxColors, int leafLevel);
  ~TColorQuantizer() override;

  // Every pixel of the picture, rows from the top, pixels from the left. The
  // reader must answer 24-bit rows ("Unsupported PixelFormat").
  void AddImage(TDIBReader& reader);
  // One row of 24-bit pixels, bytes blue, green, red.
  void AddRow(std::span<const std::uint8_t> bgr);
  // Writes the leaves' colours (flags 0) into table in depth-first order, at
  // most table.size() of them, and answers how many it wrote.
  int FillColorTable(std::span<TPaletteEntry> table) const;

  int MaxColors() const { return maxColors_; }
  int LeafLevel() const { return leafLevel_; }
  int LeafCount() const { return leafCount_; }
  // Nodes in the tree, leaves and inner nodes.
  std::size_t NodeCount() const { return nodes_.size() - freeNodes_.size(); }

 private:
  // The cell cache covers the first kCellLevels levels.
  static constexpr int kCellLevels = 5;
  static constexpr std::size_t kCellCount = std::size_t{1} << (3 * kCellLevels);

  void InsertColor(int red, int green, int blue, unsigned cell, TOctreeIndex start);
  bool MergeDeepest();
  TOctreeIndex NewNode(int level, std::uint32_t path);
  void FreeNode(TOctreeIndex index);
  void FillFrom(TOctreeIndex index, std::span<TPaletteEntry> table, int& filled) const;

  int maxColors_;
  int leafLevel_;
  int leafCount_ = 0;
  TOctreeIndex root_ = kNoOctreeNode;
  // Per level, the newest inner node; older ones follow through NextAtLevel.
  std::array<TOctreeIndex, 8> reducibleNodes_{kNoOctreeNode, kNoOctreeNode, kNoOctreeNode, kNoOctreeNode,
                                              kNoOctreeNode, kNoOctreeNode, kNoOctreeNode, kNoOctreeNode};
  std::vector<TOctreeNode> nodes_;
  std::vector<TOctreeIndex> freeNodes_;
  // Per cell of the first kCellLevels levels: the leaf above that level, or
  // the node at that level, that every colour of the cell reaches.
  std::unique_ptr<TOctreeIndex[]> cellNodes_;
};

// A palette of colours entries fitted to the picture (at most 256; none for
// colours below 1); entries beyond the tree's leaves are black. With system
// colours the palette has 256 entries: the stock palette's colours 0 to 9,
// 236 fitted colours, then its colours 10 to 19; colours is then not used.
// bits is the quantiser's leaf level.
HPALETTE OctreePalette(TDIBReader& reader, int colours, int bits, bool withSystemColors);
// The same for a bitmap, read at 24 bits per pixel; the bitmap is not changed.
HPALETTE OctreePaletteOfBitmap(const TBitmap& bitmap, int colours, int bits, bool withSystemColors);

}  // namespace pixolo
