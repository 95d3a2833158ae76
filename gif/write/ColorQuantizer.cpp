#include "gif/write/ColorQuantizer.h"

#include <algorithm>
#include <new>

#include "gif/model/GIFException.h"
#include "toolkit/Exceptions.h"

namespace pixolo {

namespace {

constexpr int kDeepestLeafLevel = 8;
constexpr int kStockColours = 20;
constexpr int kStockColoursFirst = 10;
constexpr int kPaletteSize = 256;
constexpr int kFittedWithStock = kPaletteSize - kStockColours;

// The child a colour takes at a level: 4 x red bit + 2 x green bit + blue bit,
// the bits of weight 2^(7 - level).
int ChildOf(int red, int green, int blue, int level) {
  const int shift = 7 - level;
  return (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
}

// One channel's bits of the first five levels, placed where they stand in the
// child numbers of a cell key (level 0 highest). The key of a colour is
// spread(red) << 2 | spread(green) << 1 | spread(blue).
constexpr std::array<std::uint16_t, 256> kSpreadBits = [] {
  std::array<std::uint16_t, 256> spread{};
  for (int v = 0; v < 256; ++v) {
    int bits = 0;
    for (int level = 0; level < 5; ++level) bits |= ((v >> (7 - level)) & 1) << (3 * (4 - level));
    spread[static_cast<std::size_t>(v)] = static_cast<std::uint16_t>(bits);
  }
  return spread;
}();

unsigned CellOf(int red, int green, int blue) {
  return static_cast<unsigned>(kSpreadBits[static_cast<std::size_t>(red)] << 2 |
                               kSpreadBits[static_cast<std::size_t>(green)] << 1 |
                               kSpreadBits[static_cast<std::size_t>(blue)]);
}

void CountInto(TOctreeNode& node, int red, int green, int blue) {
  ++node.Hits;
  node.RedTotal += red;
  node.GreenTotal += green;
  node.BlueTotal += blue;
}

}  // namespace

TColorQuantizer::TColorQuantizer(int maxColors, int leafLevel)
    : maxColors_(std::max(maxColors, 1)), leafLevel_(std::clamp(leafLevel, 1, kDeepestLeafLevel)) {
  try {
    cellNodes_ = std::make_unique_for_overwrite<TOctreeIndex[]>(kCellCount);
    // A tree of n leaves has at most 8 n inner nodes (each leaf has at most
    // eight ancestors), and a pixel adds at most one leaf over the limit.
    const std::size_t most = 9 * (static_cast<std::size_t>(maxColors_) + 1);
    nodes_.reserve(std::min<std::size_t>(most, 1 << 16));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  std::fill_n(cellNodes_.get(), kCellCount, kNoOctreeNode);
}

TColorQuantizer::~TColorQuantizer() = default;

void TColorQuantizer::AddImage(TDIBReader& reader) {
  // Rows of another format would be read as triples, past the end of short ones.
  if (ResolveDeviceFormat(reader.DIBFormat()) != TPixelFormat::pf24bit)
    RaiseGIFError(FailureKind::GIFUnsupportedPixelFormat);
  const auto rowBytes = static_cast<std::size_t>(reader.Width()) * 3;
  for (int y = 0; y < reader.Height(); ++y) AddRow({reader.ReadRow(y), rowBytes});
}

void TColorQuantizer::AddRow(std::span<const std::uint8_t> bgr) {
  const std::uint8_t* pixel = bgr.data();
  const std::uint8_t* const end = pixel + bgr.size() / 3 * 3;
  // Only InsertColor adds nodes, and so may move the pool.
  TOctreeNode* nodes = nodes_.data();
  for (; pixel != end; pixel += 3) {
    const int blue = pixel[0], green = pixel[1], red = pixel[2];
    const unsigned cell = CellOf(red, green, blue);
    const TOctreeIndex known = cellNodes_[cell];
    // The common case: the cell leads to a leaf, and only its sums change.
    if (known != kNoOctreeNode && nodes[known].Leaf) [[likely]] {
      CountInto(nodes[known], red, green, blue);
      continue;
    }
    InsertColor(red, green, blue, cell, known);
    nodes = nodes_.data();
  }
}

// Inserts the colour from start (a node the cell leads to) or from the root,
// creating the nodes it lacks, and merges while there are too many leaves.
void TColorQuantizer::InsertColor(int red, int green, int blue, unsigned cell, TOctreeIndex start) {
  TOctreeIndex index = start;
  if (index == kNoOctreeNode) {
    if (root_ == kNoOctreeNode) root_ = NewNode(0, 0);
    index = root_;
  }
  const int leavesBefore = leafCount_;
  for (;;) {
    TOctreeNode& node = nodes_[index];
    const int level = node.Level;
    if (level <= kCellLevels && (node.Leaf || level == kCellLevels)) cellNodes_[cell] = index;
    if (node.Leaf) {
      CountInto(node, red, green, blue);
      break;
    }
    const int child = ChildOf(red, green, blue, level);
    TOctreeIndex next = node.Child[static_cast<std::size_t>(child)];
    if (next == kNoOctreeNode) {
      const std::uint32_t path = node.Path << 3 | static_cast<std::uint32_t>(child);
      next = NewNode(level + 1, path);  // may move the pool: node is not used after this
      nodes_[index].Child[static_cast<std::size_t>(child)] = next;
    }
    index = next;
  }
  if (leafCount_ == leavesBefore) return;
  while (leafCount_ > maxColors_ && MergeDeepest()) {
  }
}

bool TColorQuantizer::MergeDeepest() {
  int level = leafLevel_ - 1;
  while (level > 0 && reducibleNodes_[static_cast<std::size_t>(level)] == kNoOctreeNode) --level;
  const TOctreeIndex index = reducibleNodes_[static_cast<std::size_t>(level)];
  // Only when the root itself is the one leaf, which a MaxColors of at least 1 allows.
  if (index == kNoOctreeNode) return false;
  TOctreeNode& node = nodes_[index];
  reducibleNodes_[static_cast<std::size_t>(level)] = node.NextAtLevel;
  node.NextAtLevel = kNoOctreeNode;
  int children = 0;
  // The node's children are leaves: no level below it has inner nodes left.
  for (TOctreeIndex& child : node.Child) {
    if (child == kNoOctreeNode) continue;
    const TOctreeNode& leaf = nodes_[child];
    node.Hits += leaf.Hits;
    node.RedTotal += leaf.RedTotal;
    node.GreenTotal += leaf.GreenTotal;
    node.BlueTotal += leaf.BlueTotal;
    FreeNode(child);
    child = kNoOctreeNode;
    ++children;
  }
  node.Leaf = true;
  leafCount_ -= children - 1;
  return true;
}

TOctreeIndex TColorQuantizer::NewNode(int level, std::uint32_t path) {
  TOctreeIndex index;
  if (!freeNodes_.empty()) {
    index = freeNodes_.back();
    freeNodes_.pop_back();
  } else {
    try {
      nodes_.emplace_back();
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
    index = static_cast<TOctreeIndex>(nodes_.size() - 1);
  }
  TOctreeNode& node = nodes_[index];
  node.Level = static_cast<std::uint8_t>(level);
  node.Path = path;
  node.Leaf = level == leafLevel_;
  if (node.Leaf) {
    ++leafCount_;
  } else {
    node.NextAtLevel = reducibleNodes_[static_cast<std::size_t>(level)];
    reducibleNodes_[static_cast<std::size_t>(level)] = index;
  }
  return index;
}

void TColorQuantizer::FreeNode(TOctreeIndex index) {
  TOctreeNode& node = nodes_[index];
  // The cells under the node may name it: they are walked afresh.
  if (node.Level <= kCellLevels) {
    const int below = 3 * (kCellLevels - node.Level);
    std::fill_n(cellNodes_.get() + (static_cast<std::size_t>(node.Path) << below), std::size_t{1} << below,
                kNoOctreeNode);
  }
  node = TOctreeNode{};
  freeNodes_.push_back(index);
}

int TColorQuantizer::FillColorTable(std::span<TPaletteEntry> table) const {
  int filled = 0;
  if (root_ != kNoOctreeNode) FillFrom(root_, table, filled);
  return filled;
}

void TColorQuantizer::FillFrom(TOctreeIndex index, std::span<TPaletteEntry> table, int& filled) const {
  const TOctreeNode& node = nodes_[index];
  if (!node.Leaf) {
    for (const TOctreeIndex child : node.Child)
      if (child != kNoOctreeNode) FillFrom(child, table, filled);
    return;
  }
  if (static_cast<std::size_t>(filled) >= table.size()) return;
  TPaletteEntry& entry = table[static_cast<std::size_t>(filled++)];
  entry = {};
  if (node.Hits == 0) return;
  entry.peRed = static_cast<std::uint8_t>(node.RedTotal / node.Hits);
  entry.peGreen = static_cast<std::uint8_t>(node.GreenTotal / node.Hits);
  entry.peBlue = static_cast<std::uint8_t>(node.BlueTotal / node.Hits);
}

HPALETTE OctreePalette(TDIBReader& reader, int colours, int bits, bool withSystemColors) {
  std::array<TPaletteEntry, kPaletteSize> entries{};
  std::span<TPaletteEntry> fitted;
  if (withSystemColors) {
    const HPALETTE stock = DefaultPalette();
    GetPaletteEntries(stock, 0, kStockColoursFirst, entries.data());
    GetPaletteEntries(stock, kStockColoursFirst, kStockColours - kStockColoursFirst,
                      entries.data() + kStockColoursFirst + kFittedWithStock);
    fitted = std::span(entries).subspan(kStockColoursFirst, kFittedWithStock);
  } else {
    fitted = std::span(entries).first(static_cast<std::size_t>(std::clamp(colours, 0, kPaletteSize)));
  }
  if (!fitted.empty()) {
    TColorQuantizer quantizer(static_cast<int>(fitted.size()), bits);
    quantizer.AddImage(reader);
    quantizer.FillColorTable(fitted);
  }
  const std::size_t size = withSystemColors ? entries.size() : fitted.size();
  return CreatePalette(std::span(entries).first(size));
}

HPALETTE OctreePaletteOfBitmap(const TBitmap& bitmap, int colours, int bits, bool withSystemColors) {
  TDIBReader reader(bitmap, TPixelFormat::pf24bit);
  return OctreePalette(reader, colours, bits, withSystemColors);
}

}  // namespace pixolo
