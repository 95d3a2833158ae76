// A frame's bitmap and transparency mask: built on demand in one pass, kept
// until something makes them stale, and drawn scaled or tiled, with or
// without the mask.
//
// Painter threads build the bitmap of the frame they are about to show while
// the window thread may draw or drop the same frame's caches, so every read
// and write of the caches happens under the picture's render lock. The
// window thread is the only one that drops them; a pointer it has taken under
// the lock therefore stays valid while it draws.
//
// The build itself, and the progress reports around it, run without the
// lock: a progress handler is the application's code and may wait for the
// window thread (hand work to it and block), and the window thread takes the
// lock to draw. Two threads may then build the same frame at once; the first
// to finish keeps its bitmap. A build that began before the caches were
// dropped is stale and is thrown away.
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>

#include "gif/model/GIFGraphicControlExtension.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/render/DIB.h"
#include "gif/render/MaskedStretchBlt.h"
#include "gif/render/RenderMessages.h"
#include "gif/render/TransparencyMask.h"
#include "toolkit/Canvas.h"
#include "toolkit/Thread.h"

namespace pixolo {

namespace {

constexpr int kProgressRowStep = 32;

std::unique_lock<std::recursive_mutex> LockCaches(TGIFImage* image) {
  if (image == nullptr) return {};
  return std::unique_lock(image->RenderLock());
}

void ReportProgress(TGIFImage* image, TObject* sender, TProgressStage stage, int percent, bool redrawNow) {
  if (image != nullptr)
    image->Progress(sender, stage, static_cast<std::uint8_t>(percent), redrawNow, TRect{},
                    gifmsg::sRendering);
}

}  // namespace

void TGIFSubImage::DropBitmap() {
  auto lock = LockCaches(OwnerImage());
  frameBitmap_.reset();
  ++cacheGeneration_;
}

void TGIFSubImage::DropMask() {
  auto lock = LockCaches(OwnerImage());
  maskHandle_.reset();
  maskOutdated_ = true;
  ++cacheGeneration_;
}

TBitmapHandle TGIFSubImage::CopyBitmap() const {
  auto lock = LockCaches(OwnerImage());
  if (frameBitmap_ == nullptr) return nullptr;
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(frameBitmap_.get());
  return copy;
}

void TGIFSubImage::AdoptBitmap(TBitmapHandle bitmap) {
  auto lock = LockCaches(OwnerImage());
  frameBitmap_ = std::move(bitmap);
}

TBitmap* TGIFSubImage::RenderedBitmap() {
  TGIFImage* image = OwnerImage();
  std::optional<std::uint8_t> maskIndex;
  std::uint64_t generation = 0;
  {
    auto lock = LockCaches(image);
    if (frameBitmap_ != nullptr) return frameBitmap_.get();
    if (IsEmpty()) return nullptr;
    if (maskOutdated_ && isTransparent_ && graphicControl_ != nullptr)
      maskIndex = graphicControl_->TransparentIndex();
    generation = cacheGeneration_;
  }
  std::exception_ptr failure;
  try {
    ReportProgress(image, this, TProgressStage::psStarting, 0, false);
    TBuiltBitmap built = image != nullptr && image->UsesCubeDither() ? BuildDitheredBitmap(maskIndex)
                                                                     : BuildDirectBitmap(maskIndex);
    auto lock = LockCaches(image);
    PublishBuild(std::move(built), maskIndex.has_value(), generation);
  } catch (...) {
    failure = std::current_exception();
  }
  const bool paletteModified = image != nullptr && image->PaletteModified();
  try {
    ReportProgress(image, this, TProgressStage::psEnding, failure ? 0 : 100, paletteModified);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // The change event reaches whatever shows the picture; only the window
  // thread may call it. A painter thread's build is followed by its drawing
  // step, which reports the change of its target anyway.
  if (paletteModified && IsMainThread()) {
    try {
      image->Changed(this);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const EAbort&) {
      // A progress handler asked to stop: the call ends quietly.
    }
  }
  auto lock = LockCaches(image);
  return frameBitmap_.get();
}

void TGIFSubImage::PublishBuild(TBuiltBitmap built, bool maskAsked, std::uint64_t generation) {
  if (generation != cacheGeneration_ || frameBitmap_ != nullptr) return;
  frameBitmap_ = std::move(built.Bitmap);
  // Every build settles the mask, whether or not it made one.
  maskOutdated_ = false;
  if (maskAsked) maskHandle_ = std::move(built.Mask);
}

TGIFSubImage::TBuiltBitmap TGIFSubImage::BuildDirectBitmap(std::optional<std::uint8_t> maskIndex) {
  TBuiltBitmap built{NewBitmap(MemoryBudget()), nullptr};
  const int width = FrameWidth();
  const int height = FrameHeight();
  TDIBWriter writer(*built.Bitmap, TPixelFormat::pf8bit, width, height, ObtainPalette());
  std::unique_ptr<TMaskBuilder> mask;
  if (maskIndex) mask = std::make_unique<TMaskBuilder>(width, height, *maskIndex, MemoryBudget());
  const std::uint8_t* source = pixels_.get();
  for (int y = 0; y < height; ++y, source += width) {
    std::uint8_t* row = writer.RowPointer(y);
    if (y % kProgressRowStep == 0)
      ReportProgress(OwnerImage(), this, TProgressStage::psRunning, MulDiv(y, 100, height), false);
    std::memcpy(row, source, static_cast<std::size_t>(width));
    if (mask != nullptr) mask->AddRow(y, source);
  }
  if (mask != nullptr) built.Mask = mask->Finish();
  writer.StoreIntoBitmap();
  return built;
}

bool TGIFSubImage::MaskAvailable() {
  bool rebuild = false;
  {
    auto lock = LockCaches(OwnerImage());
    rebuild = maskOutdated_ && isTransparent_;
    if (rebuild) DropBitmap();
  }
  if (rebuild) RenderedBitmap();
  auto lock = LockCaches(OwnerImage());
  return maskHandle_ != nullptr;
}

TRect TGIFSubImage::ScaledFrameRect(const TRect& rect) const {
  const int rw = rect.Width();
  const int rh = rect.Height();
  const int w = OwnerImage() != nullptr ? OwnerImage()->Width() : FrameLeft() + FrameWidth();
  const int h = OwnerImage() != nullptr ? OwnerImage()->Height() : FrameTop() + FrameHeight();
  return {rect.Left + MulDiv(FrameLeft(), rw, w), rect.Top + MulDiv(FrameTop(), rh, h),
          rect.Left + MulDiv(FrameLeft() + FrameWidth(), rw, w),
          rect.Top + MulDiv(FrameTop() + FrameHeight(), rh, h)};
}

void TGIFSubImage::DrawFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile) {
  StretchDrawFrame(canvas, tile ? rect : ScaledFrameRect(rect), transparent, tile);
}

namespace {

// Calls draw(x, y) for each tile of a frame: columns from rect's left edge
// plus the frame's left, stepping by the picture's width while left of the
// right edge; rows likewise. A picture of no size still gets its first tile.
template <class Draw>
void ForEachTile(const TRect& rect, const TRect& frame, int pictureWidth, int pictureHeight, Draw draw) {
  const int stepX = pictureWidth > 0 ? pictureWidth : rect.Width() + 1;
  const int stepY = pictureHeight > 0 ? pictureHeight : rect.Height() + 1;
  for (std::int64_t x = static_cast<std::int64_t>(rect.Left) + frame.Left; x < rect.Right; x += stepX)
    for (std::int64_t y = static_cast<std::int64_t>(rect.Top) + frame.Top; y < rect.Bottom; y += stepY)
      draw(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

void TGIFSubImage::StretchDrawFrame(TCanvas& canvas, const TRect& rect, bool transparent, bool tile) {
  const bool masked = transparent && IsTransparent() && MaskAvailable();
  TBitmap* bitmap = RenderedBitmap();
  if (bitmap == nullptr) return;
  const TBitmap* mask = nullptr;
  if (masked) {
    auto lock = LockCaches(OwnerImage());
    mask = maskHandle_.get();
  }
  const int width = FrameWidth();
  const int height = FrameHeight();
  const int pictureWidth = OwnerImage() != nullptr ? OwnerImage()->Width() : width;
  const int pictureHeight = OwnerImage() != nullptr ? OwnerImage()->Height() : height;
  if (mask != nullptr) {
    const TBitmap& maskBitmap = *mask;
    if (tile) {
      ForEachTile(rect, FrameRect(), pictureWidth, pictureHeight, [&](int x, int y) {
        MaskedStretchBlt(canvas, x, y, width, height, *bitmap, 0, 0, width, height, maskBitmap, 0, 0);
      });
    } else {
      MaskedStretchBlt(canvas, rect.Left, rect.Top, rect.Width(), rect.Height(), *bitmap, 0, 0, width, height,
                       maskBitmap, 0, 0);
    }
    canvas.Changed();
    return;
  }
  if (tile) {
    ForEachTile(rect, FrameRect(), pictureWidth, pictureHeight,
                [&](int x, int y) { canvas.StretchDraw(Bounds(x, y, width, height), *bitmap); });
    return;
  }
  canvas.StretchDraw(rect, *bitmap);
}

}  // namespace pixolo
