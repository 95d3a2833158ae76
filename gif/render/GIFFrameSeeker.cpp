/*
 * Shows a chosen frame of an animation on a bitmap of its own by composing the frames in order up
 * to it, since a frame may be drawn over what earlier ones left. Show picks a starting state,
 * which is the frame on show, a checkpoint or a fresh start, and ComposeNext then steps forward
 * one frame at a time. The display, the composition, previous_ and index_ describe the same
 * moment, so they have to change together.
 */
#include "gif/render/GIFFrameSeeker.h"

#include <algorithm>

#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/render/GIFComposition.h"
#include "gif/render/GIFPainter.h"
#include "toolkit/Canvas.h"

namespace pixolo {

namespace {

std::unique_ptr<TBitmap> CopyOf(const TBitmap& bitmap) {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(&bitmap);
  return copy;
}

void CopyPixels(TBitmap& dest, const TBitmap& source) {
  const TRect whole = Rect(0, 0, dest.Width(), dest.Height());
  dest.Canvas().StretchBlt(whole, source, whole, cmSrcCopy);
  dest.Canvas().Changed();
}

}  // namespace

int TGIFFrameSeeker::PassLength(const TGIFImageList& frames) {
  // An empty frame ends every pass: it and the frames after it are never shown.
  int count = 0;
  while (count < frames.ItemCount() && !frames.FrameAt(count)->IsEmpty()) ++count;
  return count;
}

TGIFFrameSeeker::TGIFFrameSeeker(TGIFImage& image, TColor background, std::int64_t checkpointBudget)
    : image_(image), background_(background), frameCount_(PassLength(image.FrameList())) {
  // Made as the picture's screen bitmap is made, and filled with what the
  // painter would find under the picture.
  display_ = std::make_unique<TBitmap>();
  display_->SetPalette(CopyPalette(image.GetPalette()));
  display_->SetSize(image.Width(), image.Height());
  // Needs the bitmap at its final size, and has to precede the budget below, which asks
  // composition_ whether it is buffered.
  StartOver();
  const std::int64_t bitmapBytes = static_cast<std::int64_t>(display_->Stride()) * display_->Height();
  const std::int64_t perCheckpoint = bitmapBytes * (composition_->Buffered() ? 2 : 1);
  const std::int64_t affordable =
      std::max<std::int64_t>(1, checkpointBudget / std::max<std::int64_t>(perCheckpoint, 1));
  // Rounded up so that the checkpoints fit the budget: 100 frames with 8 affordable give (100 + 7)
  // / 8 = 13, hence checkpoints at 13, 26 and so on to 91, seven in all, unless kMinInterval is
  // larger.
  interval_ =
      static_cast<int>(std::max<std::int64_t>(kMinInterval, (frameCount_ + affordable - 1) / affordable));
}

TGIFFrameSeeker::~TGIFFrameSeeker() = default;

void TGIFFrameSeeker::StartOver() {
  TCanvas& canvas = display_->Canvas();
  canvas.Brush().Color = background_;
  canvas.FillRect(Rect(0, 0, display_->Width(), display_->Height()));
  // Made after the fill, because a composition starts from what its target shows.
  composition_ =
      std::make_unique<TGIFComposition>(image_, canvas, Rect(0, 0, display_->Width(), display_->Height()),
                                        image_.PaintFlags, TGIFPainter::ResolveBackgroundColor(image_));
  previous_ = fdKeep;
  index_ = -1;
}

const TBitmap& TGIFFrameSeeker::Show(int index) {
  if (index < 0 || index >= frameCount_ || index == index_) return *display_;
  // From the frame on show when it lies before index and no checkpoint is
  // nearer; else from the last checkpoint up to index, or from the start.
  const Checkpoint* checkpoint = CheckpointBefore(index);
  // A checkpoint holds the state before its frame. With frame 5 on show, 25 wanted and a
  // checkpoint at 20, this is 19, so 20 to 25 are composed from the checkpoint; from frame 22 on
  // show, only 23 to 25 are.
  const int fromCheckpoint = checkpoint != nullptr ? checkpoint->Frame - 1 : -1;
  if (index_ > index || index_ < fromCheckpoint) {
    if (checkpoint != nullptr)
      Restore(*checkpoint);
    else
      StartOver();
  }
  while (index_ < index) ComposeNext();
  return *display_;
}

void TGIFFrameSeeker::ComposeNext() {
  const int next = index_ + 1;
  // Replayed frames add no second checkpoint, which keeps the list in ascending order, as the
  // early break in CheckpointBefore requires.
  if (next > 0 && next % interval_ == 0 && (checkpoints_.empty() || checkpoints_.back().Frame < next))
    KeepCheckpoint();
  TGIFSubImage& frame = *image_.FrameList().FrameAt(next);
  const TFrameDisposal current = FrameDisposalOf(frame);
  if (composition_->Buffered()) {
    const bool clearFirst = image_.PaintFlags.Contains(gpClearEachPass) && next == 0;
    composition_->PaintBuffered(frame, current, previous_, clearFirst);
  } else {
    composition_->PaintDirect(frame);
  }
  previous_ = current;
  index_ = next;
  ++framesComposed_;
}

void TGIFFrameSeeker::KeepCheckpoint() {
  checkpoints_.push_back({index_ + 1, CopyOf(*display_), composition_->CopyOfComposition(), previous_});
}

void TGIFFrameSeeker::Restore(const Checkpoint& checkpoint) {
  CopyPixels(*display_, *checkpoint.Display);
  if (checkpoint.Composition != nullptr) composition_->RestoreComposition(*checkpoint.Composition);
  previous_ = checkpoint.Previous;
  index_ = checkpoint.Frame - 1;
}

const TGIFFrameSeeker::Checkpoint* TGIFFrameSeeker::CheckpointBefore(int index) const {
  // The last checkpoint at or before index (the state before its frame).
  const Checkpoint* found = nullptr;
  for (const Checkpoint& checkpoint : checkpoints_) {
    if (checkpoint.Frame > index) break;
    found = &checkpoint;
  }
  return found;
}

}  // namespace pixolo
