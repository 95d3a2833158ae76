/*
 * Holds one frame's state and moves it to and from a stream: extension blocks first, then
 * descriptor, local colours and pixels. Position and size are kept in the descriptor bytes, and
 * the bounds setters pass through ApplyBounds, which discards bitmap, mask and pixels when the
 * size changes. Work on the cached palette holds the picture's render lock.
 */
#include "gif/model/GIFSubImage.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "gif/model/ColorCube.h"
#include "gif/model/GIFException.h"
#include "gif/model/GIFExtension.h"
#include "gif/model/GIFGraphicControlExtension.h"
#include "gif/model/GIFHeader.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFStreamIO.h"
#include "gif/model/LZWDecoder.h"
#include "toolkit/Streams.h"

namespace pixolo {

namespace {

constexpr std::uint8_t kTrailer = 0x3B;

// Low byte first: 0x2C followed by 0x01 reads as 44 + 256 = 300.
int ReadWord(const TGIFImageDescriptor& d, int offset) {
  return d[static_cast<std::size_t>(offset)] | (d[static_cast<std::size_t>(offset) + 1] << 8);
}

void StoreWord(TGIFImageDescriptor& d, int offset, int value) {
  d[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
  d[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Offset of each bounds part in the descriptor (index 1..4).
constexpr std::array<int, 5> kBoundsOffset{0, 1, 3, 5, 7};

}  // namespace

TGIFSubImage::TGIFSubImage(TGIFImage* ownerImage)
    : TGIFItem(ownerImage),
      localColors_(std::make_unique<TGIFLocalColorMap>(this)),
      extensionBlocks_(std::make_unique<TGIFExtensionList>(ownerImage)) {}

TGIFSubImage::~TGIFSubImage() {
  // Detached first, so the picture lets go of the frame before it is taken apart; ResetFrame still
  // needs the members freed after it.
  if (OwnerImage() != nullptr) OwnerImage()->FrameList().Detach(this);
  ResetFrame();
  extensionBlocks_.reset();
  localColors_.reset();
  framePalette_.reset();
}

TGIFVersion TGIFSubImage::RequiredVersion() const {
  if (localColors_->SortedMark()) return Version89a;
  TGIFVersion version = Version87a;
  for (int i = 0; i < extensionBlocks_->ItemCount() && version < Version89a; ++i)
    version = std::max(version, extensionBlocks_->ItemAt(i)->RequiredVersion());
  return version;
}

void TGIFSubImage::ResetFrame() {
  extensionBlocks_->ClearItems();
  localColors_->ResetColors();
  ReleasePixels();
  StoreBounds(FrameLeft(), FrameTop(), 0, 0);
  isTransparent_ = false;
  // A plain pointer this class does not own, cleared with the extension list so that it cannot
  // outlive a block from there.
  graphicControl_ = nullptr;
  DropBitmap();
  DropMask();
}

bool TGIFSubImage::IsEmpty() const {
  return pixels_ == nullptr || pixelsSize_ == 0 || FrameHeight() == 0 || FrameWidth() == 0;
}

int TGIFSubImage::GetBoundsPart(int index) const {
  if (index < kBoundsLeft || index > kBoundsHeight) return 0;
  return ReadWord(descriptor_, kBoundsOffset[static_cast<std::size_t>(index)]);
}

void TGIFSubImage::SetBoundsPart(int index, int value) {
  if (index < kBoundsLeft || index > kBoundsHeight) return;
  std::array<int, 5> parts{0, FrameLeft(), FrameTop(), FrameWidth(), FrameHeight()};
  parts[static_cast<std::size_t>(index)] = value;
  ApplyBounds(parts[1], parts[2], parts[3], parts[4]);
}

void TGIFSubImage::StoreBounds(int left, int top, int width, int height) {
  StoreWord(descriptor_, kBoundsOffset[kBoundsLeft], left);
  StoreWord(descriptor_, kBoundsOffset[kBoundsTop], top);
  StoreWord(descriptor_, kBoundsOffset[kBoundsWidth], width);
  StoreWord(descriptor_, kBoundsOffset[kBoundsHeight], height);
}

void TGIFSubImage::ApplyBounds(int left, int top, int width, int height) {
  // Cut to 16 bits before the comparison, as the descriptor stores no more: 65546 becomes 10 and
  // -1 becomes 65535.
  left &= 0xFFFF;
  top &= 0xFFFF;
  width &= 0xFFFF;
  height &= 0xFFFF;
  const bool sizeChanged = width != FrameWidth() || height != FrameHeight();
  StoreBounds(left, top, width, height);
  // A new size starts from zeroed pixels. From an empty frame, setting width 10 allocates nothing
  // yet; height 5 then gives 50 bytes.
  if (sizeChanged) {
    DropBitmap();
    DropMask();
    ReleasePixels();
    AllocatePixels();
  }
  TGIFImage* image = OwnerImage();
  if (image == nullptr) return;
  bool grown = false;
  // A picture without a width takes the frame's silently, otherwise it is widened with warnings:
  // at width 100, left 60 plus 50 asks for 110.
  if (image->Width() < left + width) {
    if (image->Width() >= 1) {
      ReportWarning(kWarningSeverity, gifmsg::sWidthTooSmall);
      grown = true;
    }
    image->SetWidth(left + width);
  }
  if (image->Height() < top + height) {
    if (image->Height() > 0) {
      ReportWarning(kWarningSeverity, gifmsg::sHeightTooSmall);
      grown = true;
    }
    image->SetHeight(top + height);
  }
  if (grown) ReportWarning(kWarningSeverity, gifmsg::sExceedsScreen);
}

TRect TGIFSubImage::FrameRect() const {
  return {FrameLeft(), FrameTop(), FrameLeft() + FrameWidth(), FrameTop() + FrameHeight()};
}

void TGIFSubImage::AllocatePixels() {
  ReleasePixels();
  // Multiplied in 64 bits, since 65535 times 65535 does not fit a 32-bit int.
  const std::int64_t size = static_cast<std::int64_t>(FrameHeight()) * FrameWidth();
  if (size != 0) {
    // The budget is checked before anything is allocated, so a small damaged
    // file cannot make the process ask for gigabytes.
    TMemoryCharge charge;
    if (OwnerImage() != nullptr) {
      charge = TMemoryCharge(OwnerImage()->MemoryBudget(), size);
    } else if (size > GIFImageDefaults().MaxPixelMemory) {
      throw EOutOfMemory();
    }
    // calloc: the zero fill comes from fresh pages, which cost nothing until
    // the decoder writes them.
    pixels_.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1)));
    if (pixels_ == nullptr) throw EOutOfMemory();
    // Kept only once the buffer exists; a throw above leaves the frame with no buffer, no charge
    // and size 0.
    pixelsCharge_ = std::move(charge);
  }
  pixelsSize_ = size;
}

void TGIFSubImage::ReleasePixels() {
  pixels_.reset();
  pixelsCharge_.Reset();
  pixelsSize_ = 0;
}

void TGIFSubImage::EnsurePixels() {
  if (pixels_ == nullptr) AllocatePixels();
  // A frame of zero width or height still has no buffer after AllocatePixels, so no null row is
  // handed out.
  if (pixelsSize_ == 0) RaiseGIFError(FailureKind::GIFImageEmpty);
}

std::uint8_t* TGIFSubImage::PixelRow(int y) {
  if (y < 0 || y >= FrameHeight()) RaiseGIFError(FailureKind::GIFBadPixelCoordinates);
  EnsurePixels();
  // Valid until the pixels are released, which a size change also does. At width 10, row 2 starts
  // at byte 20.
  return pixels_.get() + static_cast<std::ptrdiff_t>(y) * FrameWidth();
}

std::uint8_t TGIFSubImage::PixelAt(int x, int y) {
  if (x < 0 || x >= FrameWidth()) RaiseGIFError(FailureKind::GIFBadPixelCoordinates);
  return PixelRow(y)[x];
}

TMemoryBudgetHandle TGIFSubImage::MemoryBudget() const {
  return OwnerImage() != nullptr ? OwnerImage()->MemoryBudget() : nullptr;
}

TGIFColorMap& TGIFSubImage::EffectiveColorMap() {
  if (localColors_->EntryCount() > 0) return *localColors_;
  if (OwnerImage() != nullptr && OwnerImage()->GlobalColors().EntryCount() > 0)
    return OwnerImage()->GlobalColors();
  return *localColors_;
}

// Tries the built bitmap's palette, then the cached one, then makes and caches one from the colour
// cube or the local table. The picture's own palette is passed on uncached, so a later call asks
// again.
HPALETTE TGIFSubImage::ObtainPalette() {
  // Painter threads build frames too (see TGIFImage::RenderLock).
  std::unique_lock<std::recursive_mutex> lock;
  if (OwnerImage() != nullptr) lock = std::unique_lock(OwnerImage()->RenderLock());
  if (frameBitmap_ != nullptr) {
    if (HPALETTE palette = BitmapPalette(*frameBitmap_)) return palette;
  }
  if (framePalette_ != nullptr) return framePalette_;
  if (OwnerImage() != nullptr && OwnerImage()->UsesCubeDither()) {
    framePalette_ = CreateColorCubePalette();
    return framePalette_;
  }
  if (localColors_->EntryCount() > 0) {
    framePalette_ = localColors_->MakePalette();
    return framePalette_;
  }
  return OwnerImage() != nullptr ? OwnerImage()->GetPalette() : nullptr;
}

void TGIFSubImage::ReplacePalette(HPALETTE palette) {
  {
    std::unique_lock<std::recursive_mutex> lock;
    if (OwnerImage() != nullptr) lock = std::unique_lock(OwnerImage()->RenderLock());
    if (palette == framePalette_) return;
    framePalette_.reset();
    // Compared before the move below empties the parameter. Without a bitmap that uses another
    // palette, no change is announced.
    const bool bitmapStale = frameBitmap_ != nullptr && BitmapPalette(*frameBitmap_) != palette;
    framePalette_ = std::move(palette);
    if (!bitmapStale) return;
    DropBitmap();
    if (OwnerImage() != nullptr) OwnerImage()->SetPaletteModified(true);
  }
  // The lock taken here ends with the block above, so Changed is not called under it.
  if (OwnerImage() != nullptr) OwnerImage()->Changed(this);
}

void TGIFSubImage::CountPixelUse(TColorUsage& usage) const {
  for (const std::uint8_t pixel : PixelSpan()) ++usage[pixel].Count;
}

void TGIFSubImage::RemapPixelIndexes(const TColorRemap& map) {
  for (std::int64_t i = 0; i < pixelsSize_; ++i) pixels_.get()[i] = map[pixels_.get()[i]];
  // The transparent index must move with the pixels: if the map sends 3 to 0, index 0 has to
  // become the transparent one.
  if (isTransparent_ && graphicControl_ != nullptr)
    graphicControl_->Record()[kGCETransparentIndex] = map[graphicControl_->Record()[kGCETransparentIndex]];
  DropBitmap();
  DropMask();
}

void TGIFSubImage::SaveToStream(TStream& stream) {
  extensionBlocks_->SaveToStream(stream);
  if (IsEmpty()) return;
  if (localColors_->EntryCount() == 0) {
    // Clears the local table, sorted and table size bits; for example, 0xE7 becomes 0x40.
    SetImageFlags(ImageFlags() & 0x58);
  } else {
    std::uint8_t flags = static_cast<std::uint8_t>((ResolutionBits() & 7) | kImageFlagLocalColors);
    if (localColors_->SortedMark()) flags |= kImageFlagSorted;
    SetImageFlags(flags);
  }
  stream.WriteBuffer(descriptor_.data(), static_cast<std::int64_t>(descriptor_.size()));
  localColors_->WriteEntries(stream);
  WriteImageData(stream);
}

void TGIFSubImage::LoadFromStream(TStream& stream) {
  ResetFrame();
  extensionBlocks_->LoadFromStream(stream, this);
  std::uint8_t next = 0;
  if (!ReadByte(stream, next)) return;
  StepBack(stream);
  // A trailer or padding here means a frame of extension blocks only.
  if (next == kTrailer || next == 0) return;
  // Overwrites the bounds without ApplyBounds, so neither pixels nor picture size follow yet;
  // DecodePixels allocates the buffer.
  ReadExact(stream, descriptor_.data(), static_cast<std::int64_t>(descriptor_.size()));
  // One zero side is enough to replace both by the picture's size: 0 by 20 in a 100 by 80 picture
  // becomes 100 by 80.
  if (FrameHeight() == 0 || FrameWidth() == 0) {
    const int screenHeight = OwnerImage() != nullptr ? OwnerImage()->Height() : 0;
    const int screenWidth = OwnerImage() != nullptr ? OwnerImage()->Width() : 0;
    SetFrameHeight(screenHeight);
    SetFrameWidth(screenWidth);
    ReportWarning(kWarningSeverity, gifmsg::sExceedsScreen);
  }
  // The low three flag bits n stand for 2 << n entries: 0 gives 2, 7 gives 256.
  if ((ImageFlags() & kImageFlagLocalColors) != 0) localColors_->ReadEntries(stream, 2 << (ImageFlags() & 7));
  DecodePixels(stream);
}

void TGIFSubImage::DecodePixels(TStream& stream) {
  AllocatePixels();
  // FillValue uses the graphic control, so the extension blocks have to be loaded before the
  // pixels.
  TLZWDecoder::Decode(
      stream, pixels_.get(), FrameWidth(), FrameHeight(), IsInterlaced(), FillValue(),
      [this](const char* message) { ReportWarning(kWarningSeverity, message); }, true);
}

std::uint8_t TGIFSubImage::FillValue() const {
  // A transparent frame whose graphic control block was taken away keeps 0.
  if (isTransparent_ && graphicControl_ != nullptr) return graphicControl_->TransparentIndex();
  return 0;
}

}  // namespace pixolo
