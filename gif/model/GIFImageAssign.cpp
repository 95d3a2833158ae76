// Filling a GIF picture from elsewhere: another GIF, any other picture, a
// single frame, the clipboard.
#include <exception>
#include <utility>

#include "gif/model/GIFException.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFSubImage.h"
#include "gif/model/GIFUnit.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Messages.h"
#include "toolkit/Streams.h"
#include "toolkit/Types.h"

namespace pixolo {

namespace {

// Sets a handler for the lifetime of the object and puts the earlier one back.
template <class Handler>
class HandlerSwap {
 public:
  HandlerSwap(Handler& slot, const Handler& value) : slot_(slot), saved_(std::exchange(slot, value)) {}
  ~HandlerSwap() { slot_ = std::move(saved_); }
  HandlerSwap(const HandlerSwap&) = delete;
  HandlerSwap& operator=(const HandlerSwap&) = delete;

 private:
  Handler& slot_;
  Handler saved_;
};

}  // namespace

void TGIFImage::Assign(const TPersistent* source) {
  if (source == this) return;
  if (source == nullptr) {
    ResetImage();
  } else if (const auto* gif = dynamic_cast<const TGIFImage*>(source)) {
    AssignImage(*gif);
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    AssignGraphic(*graphic);
  } else {
    TGraphic::Assign(source);
  }
}

void TGIFImage::AssignImage(const TGIFImage& source) {
  ResetImage();
  // The source's listeners hear of the copy; this picture's own handlers
  // come back afterwards instead of being lost.
  const HandlerSwap progress(OnProgress, source.OnProgress);
  const HandlerSwap warning(OnGIFWarning, source.OnGIFWarning);
  Progress(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::sCopying);
  try {
    header_->Assign(&source.Header());
    PainterPriority = source.PainterPriority;
    PaintBackground = source.PaintBackground;
    PaintFlags = source.PaintFlags;
    ReductionMethod = source.ReductionMethod;
    DitherKind = source.DitherKind;
    CopyFrames(source);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    try {
      Progress(this, TProgressStage::psEnding, 0, false, TRect{}, gifmsg::sCopying);
    } catch (...) {
      // The copy's own failure is the one the caller hears of.
    }
    ResetImage();
    std::rethrow_exception(failure);
  }
  Progress(this, TProgressStage::psEnding, 100, false, TRect{}, gifmsg::sCopying);
}

void TGIFImage::CopyFrames(const TGIFImage& source) {
  const int count = source.FrameList().ItemCount();
  for (int i = 0; i < count; ++i) {
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->Assign(source.FrameList().FrameAt(i));
    AddFrame(std::move(frame));
    Progress(this, TProgressStage::psRunning, static_cast<std::uint8_t>(MulDiv(i + 1, 100, count)), false,
             TRect{}, gifmsg::sCopying);
  }
}

void TGIFImage::AssignGraphic(const TGraphic& source) {
  ResetImage();
  auto frame = std::make_unique<TGIFSubImage>(this);
  try {
    frame->Assign(&source);
  } catch (const EConvertError&) {
    // A picture no frame can be made of may still know how to become a GIF.
    frame.reset();
    ResetImage();
    TGraphic::Assign(&source);
    return;
  } catch (...) {
    frame.reset();
    ResetImage();
    throw;
  }
  AddFrame(std::move(frame));
}

int TGIFImage::AddFrame(const TPersistent& item) {
  if (dynamic_cast<const TGraphic*>(&item) == nullptr && dynamic_cast<const TGIFSubImage*>(&item) == nullptr)
    RaiseGIFError(FailureKind::GIFUnsupportedObject);
  const int width = Width();
  const int height = Height();
  auto frame = std::make_unique<TGIFSubImage>(this);
  try {
    frame->Assign(&item);
  } catch (...) {
    // The new frame may have grown the logical screen before it failed.
    frame.reset();
    SetWidth(width);
    SetHeight(height);
    throw;
  }
  return AddFrame(std::move(frame));
}

// --- the clipboard --------------------------------------------------------------------

void TGIFImage::LoadFromClipboardFormat(TClipboardFormat format, THandle data, HPALETTE palette) {
  if (data == nullptr) data = Clipboard().GetAsHandle(format);
  if (data != nullptr && format != 0 && format == CF_GIF()) {
    TCustomMemoryStream stream(*data);
    LoadFromStream(stream);
  } else if (data != nullptr && format == CF_BITMAP) {
    TBitmap bitmap;
    bitmap.LoadFromClipboardFormat(format, std::move(data), std::move(palette));
    Assign(&bitmap);
  } else {
    throw EInvalidGraphic(FailureKind::UnknownClipboardFormat, msg::SUnknownClipboardFormat);
  }
}

void TGIFImage::SaveToClipboardFormat(TClipboardFormat& format, THandle& data, HPALETTE& palette) {
  if (GetEmpty()) return;
  if (TBitmap* screen = RenderScreenBitmap()) screen->SaveToClipboardFormat(format, data, palette);
  TMemoryStream stream;
  SaveToStream(stream);
  THandle block;
  try {
    block = std::make_shared<TMemoryBlock>(stream.Bytes().begin(), stream.Bytes().end());
  } catch (const std::bad_alloc&) {
    // Without memory for the block the clipboard gets the bitmap alone.
    return;
  }
  try {
    Clipboard().SetAsHandle(CF_GIF(), std::move(block));
  } catch (const std::exception&) {
    RaiseGIFError(FailureKind::GIFClipboardStoreFailed);
  }
}

}  // namespace pixolo
