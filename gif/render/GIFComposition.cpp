/*
 * Draws the frames of an animation one after another onto a target canvas, either straight or
 * through off-screen buffers. The constructor looks at the disposal methods in use and makes no
 * buffers, two or three; PaintDirect serves the first case and PaintBuffered the others. The
 * composition buffer carries the state from one frame to the next, so frames are painted in order,
 * each call receiving its predecessor's disposal. To jump elsewhere, a kept composition is put
 * back first, together with the disposal that belonged to it.
 */
#include "gif/render/GIFComposition.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <limits>

#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"

namespace pixolo {

// Later extensions overwrite earlier ones, so the last graphic control block decides; a frame
// without one is kept.
TFrameDisposal FrameDisposalOf(const TGIFSubImage& frame) {
  TFrameDisposal disposal = fdKeep;
  const TGIFExtensionList& extensions = frame.ExtensionBlocks();
  for (int i = 0; i < extensions.ItemCount(); ++i)
    if (const auto* control = dynamic_cast<const TGIFGraphicControlExtension*>(extensions.ExtensionAt(i)))
      disposal = control->FrameDisposal();
  return disposal;
}

int TGIFComposition::BuffersNeeded(const TGIFImage& image, TGIFPaintFlags flags) {
  // Which disposal methods the frames use (all eight values of the field).
  std::bitset<8> used;
  // Clearing at the start of a pass goes through RestoreFrameArea, which draws on the composition
  // buffer, so it needs buffers even if no frame asks for that disposal.
  if (flags.Contains(gpClearEachPass)) used.set(fdRestoreBackground);
  const TGIFImageList& frames = image.FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i)
    if (const TGIFGraphicControlExtension* control = frames.FrameAt(i)->GraphicControl())
      used.set(control->FrameDisposal() & 7);
  const bool restoresBackground = used.test(fdRestoreBackground);
  if (!restoresBackground && !used.test(fdRestorePrevious)) return 0;
  // The composition and the scratch buffer, and the snapshot of what lay
  // under the picture when restored areas show it.
  return restoresBackground && flags.Contains(gpTransparency) ? 3 : 2;
}

// Gives 0 when no buffers are needed; three buffers of 20,000 bytes each give 60,000.
std::int64_t TGIFComposition::BufferBytes(const TGIFImage& image, const TRect& targetRect,
                                          TGIFPaintFlags flags) {
  const std::int64_t count = BuffersNeeded(image, flags);
  const std::int64_t each =
      TBitmap::PixelBytesFor(targetRect.Width(), targetRect.Height(), BitsPerPixel(TPixelFormat::pfDevice));
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  // Dividing the limit instead of multiplying first avoids signed overflow: a total too large is
  // capped at the maximum. The test of count comes first, so there is no division by 0.
  return count != 0 && each > kMost / count ? kMost : each * count;
}

// The target must already show what lies under the picture, because the buffers are filled from it
// here. Its address is kept, so the canvas must outlive this object.
TGIFComposition::TGIFComposition(const TGIFImage& image, TCanvas& target, const TRect& targetRect,
                                 TGIFPaintFlags flags, TColor background)
    : target_(&target),
      targetRect_(targetRect),
      flags_(flags),
      background_(background),
      pictureWidth_(image.Width()),
      pictureHeight_(image.Height()) {
  const int buffers = BuffersNeeded(image, flags_);
  if (buffers == 0) return;
  const int width = targetRect_.Width();
  const int height = targetRect_.Height();
  const TRect whole = Rect(0, 0, width, height);
  const bool snapshot = buffers == 3;
  // The buffers belong to the picture's showing: all of them count against
  // its budget at once, before the first is made and filled.
  buffersCharge_ = TMemoryCharge(image.MemoryBudget(), BufferBytes(image, targetRect_, flags_));
  const auto makeBuffer = [&] {
    auto buffer = std::make_unique<TBitmap>(width, height, TPixelFormat::pfDevice);
    buffer->Canvas().SetCopyMode(cmSrcCopy);
    buffer->Canvas().Brush().Color = background_;
    return buffer;
  };
  // A separate copy, since frames are drawn over the composition buffer while this one must still
  // hold the untouched background.
  if (snapshot) {
    backgroundSnapshot_ = std::make_unique<TBitmap>(width, height, TPixelFormat::pfDevice);
    backgroundSnapshot_->Canvas().SetCopyMode(cmSrcCopy);
    backgroundSnapshot_->Canvas().CopyRect(whole, *target_, targetRect_);
  }
  compositionBuffer_ = makeBuffer();
  compositionBuffer_->Canvas().CopyRect(whole, *target_, targetRect_);
  scratchBuffer_ = makeBuffer();
}

void TGIFComposition::PaintDirect(TGIFSubImage& frame) {
  frame.DrawFrame(*target_, targetRect_, flags_.Contains(gpTransparency), flags_.Contains(gpTiled));
}

// Needs the buffers. Example: A is kept, B restores previous, C is kept. A goes into the
// composition and is shown; B goes onto the target alone; C is drawn over the composition, which
// still holds just A, and copying that to the target removes B.
void TGIFComposition::PaintBuffered(TGIFSubImage& frame, TFrameDisposal current, TFrameDisposal previous,
                                    bool clearFirst) {
  const TRect whole = Rect(0, 0, targetRect_.Width(), targetRect_.Height());

  // Where the frame is drawn and what is shown, by its disposal method and its
  // predecessor's: the composition buffer always holds what the next frame
  // must be drawn over.
  TCanvas* drawOn = nullptr;
  TRect drawRect = whole;
  TBitmap* show = nullptr;
  bool composeFromBuffer = false;
  switch (current) {
    case fdUnspecified:
    case fdKeep:
    case fdRestoreBackground:
      drawOn = &compositionBuffer_->Canvas();
      show = compositionBuffer_.get();
      break;
    // The composition is left without this frame, which is what undoes it later.
    case fdRestorePrevious:
      if (previous == fdUnspecified || previous == fdKeep) {
        // The target equals the composition so far: the frame goes on top of it.
        drawOn = target_;
        drawRect = targetRect_;
      } else if (previous == fdRestoreBackground || previous == fdRestorePrevious) {
        // The target still shows what the composition no longer has.
        drawOn = &scratchBuffer_->Canvas();
        show = scratchBuffer_.get();
        composeFromBuffer = true;
      }
      break;
    // Other values leave drawOn and show null: nothing is drawn or copied to the target.
    default:
      break;
  }

  HPALETTE previousPalette;
  if (drawOn != nullptr) {
    HPALETTE palette = frame.ObtainPalette();
    if (palette == nullptr) palette = SystemPalette16();
    previousPalette = drawOn->SelectPalette(std::move(palette));
    drawOn->RealizePalette();
  }
  if (clearFirst) RestoreFrameArea(frame);
  // Follows the clearing above, so that the scratch copy includes it.
  if (composeFromBuffer) scratchBuffer_->Canvas().CopyRect(whole, compositionBuffer_->Canvas(), whole);
  if (drawOn != nullptr)
    frame.DrawFrame(*drawOn, drawRect, flags_.Contains(gpTransparency), flags_.Contains(gpTiled));
  if (show != nullptr) {
    target_->SetCopyMode(cmSrcCopy);
    target_->CopyRect(targetRect_, show->Canvas(), whole);
  }
  if (drawOn != nullptr && previousPalette != nullptr) drawOn->SelectPalette(std::move(previousPalette));
  // Done after the copy to the target: the frame stays visible there while the composition has
  // already lost it.
  if (current == fdRestoreBackground) RestoreFrameArea(frame);
}

void TGIFComposition::RestoreFrameArea(const TGIFSubImage& frame) {
  TCanvas& canvas = compositionBuffer_->Canvas();
  const auto restore = [&](const TRect& area) {
    if (flags_.Contains(gpTransparency) && backgroundSnapshot_ != nullptr) {
      canvas.CopyRect(area, backgroundSnapshot_->Canvas(), area);
    } else {
      canvas.Brush().Color = background_;
      canvas.FillRect(area);
    }
  };
  const int width = targetRect_.Width();
  const int height = targetRect_.Height();
  if (!flags_.Contains(gpTiled)) {
    // With a picture 100 wide shown 200 wide, a frame at 10 with width 20 covers 20 to 60.
    restore(frame.ScaledFrameRect(Rect(0, 0, width, height)));
    return;
  }
  // The frame's rectangle in every tile that it was drawn into.
  const int stepX = std::max(pictureWidth_, 1);
  // A step of at least 1 lets the loops end for a picture of no size.
  const int stepY = std::max(pictureHeight_, 1);
  for (int x = frame.FrameLeft(); x < width; x += stepX)
    for (int y = frame.FrameTop(); y < height; y += stepY)
      restore(Bounds(x, y, frame.FrameWidth(), frame.FrameHeight()));
}

// Copies pixels just for buffers that both sides have.
void TGIFComposition::CopyStateFrom(const TGIFComposition& other) {
  if (other.compositionBuffer_ != nullptr) RestoreComposition(*other.compositionBuffer_);
  if (backgroundSnapshot_ != nullptr && other.backgroundSnapshot_ != nullptr) {
    const TRect whole = Rect(0, 0, backgroundSnapshot_->Width(), backgroundSnapshot_->Height());
    backgroundSnapshot_->Canvas().StretchBlt(whole, *other.backgroundSnapshot_, whole, cmSrcCopy);
    backgroundSnapshot_->Canvas().Changed();
  }
}

std::unique_ptr<TBitmap> TGIFComposition::CopyOfComposition() const {
  if (compositionBuffer_ == nullptr) return nullptr;
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(compositionBuffer_.get());
  return copy;
}

// Does nothing without buffers. The snapshot is not touched, as painting never changes it.
void TGIFComposition::RestoreComposition(const TBitmap& kept) {
  if (compositionBuffer_ == nullptr) return;
  const TRect whole = Rect(0, 0, compositionBuffer_->Width(), compositionBuffer_->Height());
  compositionBuffer_->Canvas().StretchBlt(whole, kept, whole, cmSrcCopy);
  compositionBuffer_->Canvas().Changed();
}

}  // namespace pixolo
