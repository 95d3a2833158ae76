// A literal octree quantiser for the tests: heap nodes that own their
// children, pointers between them, the merge loop after every pixel, each
// step as the algorithm states it. It shares no code with TColorQuantizer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/gif/write/TruePictures.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Palette.h"

namespace pixolo::test {

// Reduces a stream of colours to at most maxColors averages with an octree whose leaves hold the
// count and sums of the colours that ended in them. Add sends one colour down from the root, then
// merges until the leaf count is back in range, so the result depends on the order of the pixels.
// Each inner node is owned from above and also linked into a list for its level, from which Merge
// takes it. Colours reads the averages out of whatever leaves remain.
class TReferenceQuantizer {
 public:
  TReferenceQuantizer(int maxColors, int leafLevel) : maxColors_(maxColors), leafLevel_(leafLevel) {}

  void Add(int red, int green, int blue) {
    Insert(root_, red, green, blue, 0);
    while (leafCount_ > maxColors_) Merge();
  }

  std::vector<TPaletteEntry> Colours() const {
    std::vector<TPaletteEntry> colours;
    Collect(root_.get(), colours);
    return colours;
  }
  int LeafCount() const { return leafCount_; }
  int NodeCount() const { return Count(root_.get()); }

 private:
  struct TNode {
    bool Leaf = false;
    std::int64_t Hits = 0, Red = 0, Green = 0, Blue = 0;
    TNode* Next = nullptr;
    std::array<std::unique_ptr<TNode>, 8> Child;
  };

  void Insert(std::unique_ptr<TNode>& slot, int red, int green, int blue, int level) {
    if (!slot) {
      slot = std::make_unique<TNode>();
      slot->Leaf = level == leafLevel_;
      if (slot->Leaf) {
        ++leafCount_;
      } else {
        // The newest node goes to the front of its level's list, so Merge takes it first.
        slot->Next = reducible_[level];
        reducible_[level] = slot.get();
      }
    }
    if (slot->Leaf) {
      ++slot->Hits;
      slot->Red += red;
      slot->Green += green;
      slot->Blue += blue;
      return;
    }
    const int bit = 7 - level;
    // One bit of each channel picks the child, highest bit first: (200, 100, 50) takes child 4 at
    // level 0 and child 6 at level 1.
    const int child = 4 * ((red >> bit) & 1) + 2 * ((green >> bit) & 1) + ((blue >> bit) & 1);
    Insert(slot->Child[child], red, green, blue, level + 1);
  }

  void Merge() {
    // Taking the deepest level that still has inner nodes means the children folded in below are
    // leaves, so resetting them loses no deeper sums.
    int level = leafLevel_ - 1;
    while (level > 0 && reducible_[level] == nullptr) --level;
    TNode* node = reducible_[level];
    reducible_[level] = node->Next;
    int children = 0;
    for (auto& child : node->Child) {
      if (!child) continue;
      node->Hits += child->Hits;
      node->Red += child->Red;
      node->Green += child->Green;
      node->Blue += child->Blue;
      child.reset();
      ++children;
    }
    node->Leaf = true;
    // The children go and their parent becomes a leaf: three children lower the count by 2, a
    // single child by 0, which is why Add loops.
    leafCount_ -= children - 1;
  }

  static void Collect(const TNode* node, std::vector<TPaletteEntry>& colours) {
    if (node == nullptr) return;
    if (node->Leaf) {
      // A leaf has at least one hit, so the division is defined; the mean is rounded down.
      colours.push_back({static_cast<std::uint8_t>(node->Red / node->Hits),
                         static_cast<std::uint8_t>(node->Green / node->Hits),
                         static_cast<std::uint8_t>(node->Blue / node->Hits), 0});
      return;
    }
    for (const auto& child : node->Child) Collect(child.get(), colours);
  }

  static int Count(const TNode* node) {
    if (node == nullptr) return 0;
    int n = 1;
    for (const auto& child : node->Child) n += Count(child.get());
    return n;
  }

  int maxColors_, leafLevel_, leafCount_ = 0;
  std::unique_ptr<TNode> root_;
  std::array<TNode*, 8> reducible_{};
};

inline TReferenceQuantizer ReferenceOf(const TBitmap& bitmap, int maxColors, int leafLevel) {
  TReferenceQuantizer reference(maxColors, leafLevel);
  for (int y = 0; y < bitmap.GetHeight(); ++y)
    for (int x = 0; x < bitmap.GetWidth(); ++x) {
      const TRgb c = PixelOf(bitmap, x, y);
      reference.Add(c.Red, c.Green, c.Blue);
    }
  return reference;
}

}  // namespace pixolo::test
