// TGIFSubImage: one frame of a GIF. It holds the image descriptor exactly as
// the file stores it, the frame's own colour table, the extension blocks that
// came before it in the stream, and the decoded pixels: one colour index per
// pixel, rows top to bottom, FrameWidth bytes each, no padding.
//
// The frame's bitmap, mask and palette are caches made on demand (the bitmap
// and mask by gif/render) and dropped whenever they may be stale.
//
// Its operations live in:
//   gif/model/GIFSubImage.cpp                 descriptor, pixels, colours, reading
//   gif/render/GIFSubImageBitmap.cpp          frame bitmap and mask, drawing
//   gif/render/GIFSubImageDitheredBitmap.cpp  the bitmap dithered to the colour cube
//   gif/write/GIFSubImageAssign.cpp           Assign: from frames, bitmaps and pictures
//   gif/write/GIFSubImageEncoding.cpp         WriteImageData: the encoded pixels
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "gif/model/BitmapHandle.h"
#include "gif/model/GIFColorMap.h"
#include "gif/model/GIFItem.h"
#include "gif/model/GIFList.h"
#include "toolkit/MemoryBudget.h"
#include "toolkit/Palette.h"
#include "toolkit/Types.h"

namespace pixolo {

class TCanvas;
class TGIFGraphicControlExtension;

// The 10-byte image descriptor, as stored in the file and in memory.
using TGIFImageDescriptor = std::array<std::uint8_t, 10>;

inline constexpr std::uint8_t kImageSeparator = 0x2C;
inline constexpr std::uint8_t kImageFlagLocalColors = 0x80;
inline constexpr std::uint8_t kImageFlagInterlaced = 0x40;
inline constexpr std::uint8_t kImageFlagSorted = 0x20;

// Indexes of GetBoundsPart / SetBoundsPart.
inline constexpr int kBoundsLeft = 1;
inline constexpr int kBoundsTop = 2;
inline constexpr int kBoundsWidth = 3;
inline constexpr int kBoundsHeight = 4;

class TGIFSubImage : public TGIFItem {
 public:
  explicit TGIFSubImage(TGIFImage* ownerImage);
  ~TGIFSubImage() override;

  // None resets the frame. Another frame is copied (a frame of another
  // picture that uses its picture's global table takes that table as its
  // local one); a bitmap, any other picture or a picture container's picture
  // is converted into this frame (gif/write). A failure leaves the frame reset.
  void Assign(const TPersistent* source) override;

  TGIFVersion RequiredVersion() const override;
  // Writing side: extensions, descriptor, local table, encoded pixels.
  void SaveToStream(TStream& stream) override;
  // Reads the extension blocks, the descriptor, the local table and the pixels.
  void LoadFromStream(TStream& stream) override;

  // Empties the frame. Never fails: unlike the bounds setters it does not ask
  // the picture to grow while the size goes to zero.
  void ResetFrame();
  bool IsEmpty() const;

  // --- descriptor ---------------------------------------------------------------
  const TGIFImageDescriptor& Descriptor() const { return descriptor_; }
  TGIFImageDescriptor& Descriptor() { return descriptor_; }
  std::uint8_t SeparatorByte() const { return descriptor_[0]; }
  std::uint8_t ImageFlags() const { return descriptor_[9]; }
  void SetImageFlags(std::uint8_t flags) { descriptor_[9] = flags; }

  int GetBoundsPart(int index) const;
  void SetBoundsPart(int index, int value);
  int FrameLeft() const { return GetBoundsPart(kBoundsLeft); }
  int FrameTop() const { return GetBoundsPart(kBoundsTop); }
  int FrameWidth() const { return GetBoundsPart(kBoundsWidth); }
  int FrameHeight() const { return GetBoundsPart(kBoundsHeight); }
  void SetFrameLeft(int value) { SetBoundsPart(kBoundsLeft, value); }
  void SetFrameTop(int value) { SetBoundsPart(kBoundsTop, value); }
  void SetFrameWidth(int value) { SetBoundsPart(kBoundsWidth, value); }
  void SetFrameHeight(int value) { SetBoundsPart(kBoundsHeight, value); }
  // Stores all four (unsigned 16-bit) and lets the picture grow to hold them.
  void ApplyBounds(int left, int top, int width, int height);
  TRect FrameRect() const;
  bool IsInterlaced() const { return (ImageFlags() & kImageFlagInterlaced) != 0; }

  // --- pixels -------------------------------------------------------------------
  std::uint8_t* Pixels() { return pixels_.get(); }
  const std::uint8_t* Pixels() const { return pixels_.get(); }
  std::int64_t PixelsSize() const { return pixelsSize_; }
  std::span<const std::uint8_t> PixelSpan() const {
    return {pixels_.get(), static_cast<std::size_t>(pixelsSize_)};
  }
  // A zero-filled buffer of FrameWidth x FrameHeight (none for size 0). Fails
  // with EOutOfMemory, before allocating, when the picture's pixel memory
  // budget would be exceeded.
  void AllocatePixels();
  void ReleasePixels();
  void EnsurePixels();
  std::uint8_t* PixelRow(int y);
  std::uint8_t PixelAt(int x, int y);
  // Reads the image data: minimum code size, data sub-blocks, terminator.
  void DecodePixels(TStream& stream);

  // --- colours ------------------------------------------------------------------
  TGIFLocalColorMap& LocalColors() { return *localColors_; }
  const TGIFLocalColorMap& LocalColors() const { return *localColors_; }
  // The local table when it has entries, else the picture's global table when
  // that has entries, else the (empty) local table.
  TGIFColorMap& EffectiveColorMap();
  int IndexBits() const { return localColors_->TableBits(); }
  int ResolutionBits() const { return IndexBits() - 1; }
  HPALETTE ObtainPalette();
  void ReplacePalette(HPALETTE palette);

  // --- extensions and transparency ----------------------------------------------
  TGIFExtensionList& ExtensionBlocks() { return *extensionBlocks_; }
  const TGIFExtensionList& ExtensionBlocks() const { return *extensionBlocks_; }
  bool IsTransparent() const { return isTransparent_; }
  void SetIsTransparent(bool value) { isTransparent_ = value; }
  TGIFGraphicControlExtension* GraphicControl() const { return graphicControl_; }
  void SetGraphicControl(TGIFGraphicControlExtension* extension) { graphicControl_ = extension; }

  // --- for the colour tables' reordering (writing side) --------------------------
  void CountPixelUse(TColorUsage& usage) const;
  void RemapPixelIndexes(const TColorRemap& map);

  // --- frame bitmap and mask (gif/render) ----------------------------------------
  bool HasFrameBitmap() const { return frameBitmap_ != nullptr; }
  // The monochrome transparency mask (bit 1 = transparent pixel), or none.
  const TBitmap* MaskHandle() const { return maskHandle_.get(); }
  bool MaskOutdated() const { return maskOutdated_; }
  void DropBitmap();
  void DropMask();
  TBitmap* RenderedBitmap();
  bool MaskAvailable();
  // A copy of the frame's bitmap, or none when it is not built.
  TBitmapHandle CopyBitmap() const;
  // Makes bitmap the frame's bitmap (it replaces one built before).
  void AdoptBitmap(TBitmapHandle bitmap);
  void DrawFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile);
  void StretchDrawFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile);
  TRect ScaledFrameRect(const TRect& rect) const;

  // --- writing side (gif/write) -----------------------------------------------------
  // The encoded pixels: minimum code size, data sub-blocks, terminator.
  void WriteImageData(TStream& stream);

 private:
  struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };

  // What one build of the frame's bitmap makes: the bitmap, and the mask when
  // one was asked for and some pixel is transparent.
  struct TBuiltBitmap {
    TBitmapHandle Bitmap;
    TBitmapHandle Mask;
  };

  void StoreBounds(int left, int top, int width, int height);
  void AssignFrame(const TGIFSubImage& source);
  // The source frame shows colours of its picture's global table, and this
  // frame's picture has no such table.
  bool UsesOtherGlobalColors(const TGIFSubImage& source) const;
  // The budget of the owner image, or none for a frame without one.
  TMemoryBudgetHandle MemoryBudget() const;
  // The frame's bitmap (gif/render): the indexes as they stand, or dithered to
  // the colour cube for palette displays. Each builds the mask of the given
  // transparent index in the same pass, when one is given. Neither touches
  // the caches: RenderedBitmap publishes what they made.
  TBuiltBitmap BuildDirectBitmap(std::optional<std::uint8_t> maskIndex);
  TBuiltBitmap BuildDitheredBitmap(std::optional<std::uint8_t> maskIndex);
  // Stores a build unless the caches were dropped since it began (generation)
  // or another thread's build came first; render lock held.
  void PublishBuild(TBuiltBitmap built, bool maskAsked, std::uint64_t generation);
  std::uint8_t FillValue() const;

  TBitmapHandle frameBitmap_;
  TBitmapHandle maskHandle_;
  bool maskOutdated_ = true;
  // Counts the drops of the bitmap and the mask: a build that began before a
  // drop is stale and is not kept.
  std::uint64_t cacheGeneration_ = 0;
  HPALETTE framePalette_;
  std::unique_ptr<std::uint8_t, FreeDeleter> pixels_;
  TMemoryCharge pixelsCharge_;
  std::int64_t pixelsSize_ = 0;
  std::unique_ptr<TGIFLocalColorMap> localColors_;
  TGIFImageDescriptor descriptor_{kImageSeparator};
  std::unique_ptr<TGIFExtensionList> extensionBlocks_;
  bool isTransparent_ = false;
  TGIFGraphicControlExtension* graphicControl_ = nullptr;
};

}  // namespace pixolo
