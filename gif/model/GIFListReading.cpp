// The block loop over a picture's frames and the extension run in front of
// each image: which bytes start what, and what stops reading with an error or
// only with a warning.
#include <algorithm>

#include "gif/model/GIFException.h"
#include "gif/model/GIFExtension.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFList.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFStreamIO.h"
#include "gif/model/GIFSubImage.h"
#include "gif/model/GIFTrailer.h"
#include "toolkit/Streams.h"

namespace pixolo {

namespace {

// The next byte that is not padding; false at the end of the stream.
bool ReadBlockIntroducer(TStream& stream, std::uint8_t& value) {
  if (!ReadByte(stream, value)) return false;
  while (value == 0)
    if (!ReadByte(stream, value)) return false;
  return true;
}

std::uint8_t LoadingPercent(TStream& stream) {
  const std::int64_t size = stream.Size();
  if (size <= 0) return 0;
  const std::int64_t percent = (stream.Position() * 100 + size / 2) / size;
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(percent, 0, 100));
}

}  // namespace

void TGIFImageList::LoadFromStream(TStream& stream, TObject* parent) {
  auto& image = CheckedCast<TGIFImage>(parent);
  std::uint8_t introducer = 0;
  if (!ReadBlockIntroducer(stream, introducer)) return;
  while (introducer != kTrailerByte) {
    StepBack(stream);
    // An extension block opens a frame as well as an image descriptor does:
    // the frame reads the extensions in front of its image.
    if (introducer != kExtensionIntroducer && introducer != kImageSeparator) {
      ReportWarning(kWarningSeverity, gifmsg::sUnknownBlockType);
      return;
    }
    auto frame = std::make_unique<TGIFSubImage>(&image);
    TGIFSubImage* loaded = frame.get();
    loaded->LoadFromStream(stream);
    Append(std::move(frame));
    try {
      image.Progress(this, TProgressStage::psRunning, LoadingPercent(stream), false, TRect{},
                     gifmsg::sLoading);
    } catch (...) {
      DeleteAt(IndexOf(loaded));
      throw;
    }
    if (!ReadBlockIntroducer(stream, introducer)) return;
  }
  StepBack(stream);
}

void TGIFExtensionList::LoadFromStream(TStream& stream, TObject* parent) {
  auto& frame = CheckedCast<TGIFSubImage>(parent);
  std::uint8_t introducer = 0;
  if (!ReadByte(stream, introducer)) return;
  for (;;) {
    if (introducer == kImageSeparator || introducer == kTrailerByte) {
      StepBack(stream);
      return;
    }
    if (introducer != kExtensionIntroducer) {
      ReportWarning(kWarningSeverity, gifmsg::sBadExtensionIntroducer);
      StepBack(stream);
      return;
    }
    const TGIFExtensionClass extensionClass = TGIFExtension::DetectExtensionClass(stream);
    std::unique_ptr<TGIFExtension> extension =
        extensionClass != nullptr ? extensionClass->Create(&frame) : nullptr;
    if (extension == nullptr) RaiseGIFError(FailureKind::GIFUnknownExtension);
    StepBack(stream);
    extension->LoadFromStream(stream);
    Append(std::move(extension));
    if (!ReadByte(stream, introducer)) return;
  }
}

}  // namespace pixolo
