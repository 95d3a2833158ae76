/*
 * Keeps a WebP picture as a bitmap and, for an animation, the file's bytes beside it, so that
 * frames are composed on request rather than all held. Loading fills both; Frame then walks a
 * reader over the bytes. That reader is a cache with a position, which even the const Frame moves.
 */
#include "toolkit/WebPImage.h"

#include "toolkit/Exceptions.h"
#include "toolkit/Streams.h"
#include "toolkit/WebPCodec.h"

namespace pixolo {

TWebPImage::TWebPImage() = default;
TWebPImage::~TWebPImage() = default;

void TWebPImage::Assign(const TPersistent* source) {
  TBitmap::Assign(source);
  const auto* other = dynamic_cast<const TWebPImage*>(source);
  if (other == nullptr || other == this) return;
  // The bytes are shared, the reader is not: its position belongs to one image, and Frame makes a
  // new one on demand.
  animation_ = other->animation_;
  reader_.reset();
  frameCount_ = other->frameCount_;
  loopCount_ = other->loopCount_;
}

void TWebPImage::LoadFromStream(TStream& stream) {
  auto file = std::make_shared<std::vector<std::uint8_t>>(ReadRest(stream));
  std::unique_ptr<TWebPAnimationReader> reader;
  if (ReadWebPFacts(*file).Animated) reader = std::make_unique<TWebPAnimationReader>(*file);
  // The picture changes only once the whole file has been understood.
  TBitmap first;
  DecodeWebP(*file, first);
  const bool transparent = first.Transparent();
  frameCount_ = reader != nullptr ? reader->FrameCount() : 1;
  loopCount_ = reader != nullptr ? reader->LoopCount() : 0;
  // Moving the shared pointer leaves the vector where it is, so the new reader's view of the bytes
  // stays valid.
  animation_ = reader != nullptr ? std::move(file) : nullptr;
  reader_ = std::move(reader);
  TakeOver(first);
  SetTransparent(transparent);
}

void TWebPImage::SaveToStream(TStream& stream) {
  const std::vector<std::uint8_t> file = EncodeWebP(*this);
  stream.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
}

int TWebPImage::FrameCount() const {
  return Empty() ? 0 : frameCount_;
}

TWebPFrame TWebPImage::Frame(int index) const {
  if (index < 0 || index >= FrameCount()) RaiseListIndexError(index);
  TWebPFrame frame{std::make_unique<TBitmap>(), 0};
  if (animation_ == nullptr) {
    frame.Bitmap->Assign(this);
    frame.Bitmap->SetPixelFormat(TPixelFormat::pf32bit);
    return frame;
  }
  if (reader_ == nullptr) reader_ = std::make_unique<TWebPAnimationReader>(*animation_);
  // After Frame(2) the reader stands at 3: Frame(4) composes 3 on the way, Frame(1) rewinds and
  // composes 0 first.
  if (reader_->NextIndex() > index) reader_->Rewind();
  while (reader_->NextIndex() < index) reader_->ReadNext(*frame.Bitmap);
  frame.DurationMs = reader_->ReadNext(*frame.Bitmap);
  return frame;
}

}  // namespace pixolo
