#include "gif/model/GIFImage.h"

#include <algorithm>
#include <typeinfo>

#include "gif/model/ColorCube.h"
#include "gif/model/GIFApplicationExtension.h"
#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFSubImage.h"
#include "gif/model/GIFTrailer.h"
#include "gif/model/GIFUnit.h"
#include "toolkit/ReadBufferStream.h"
#include "toolkit/Streams.h"
#include "toolkit/WriteBufferStream.h"

namespace pixolo {

namespace {

// Large enough that a file's reads are few, small beside any frame.
constexpr std::size_t kReadBuffer = 1 << 20;

// Writing to memory costs no system call a write; only such streams are
// written without a buffer. (Their subclasses, which tests make to fail or
// count writes, are written like files.)
bool IsMemoryStream(const TStream& stream) {
  const auto& type = typeid(stream);
  return type == typeid(TCustomMemoryStream) || type == typeid(TMemoryStream);
}

// Clears a busy flag however the guarded operation ends.
class BusyGuard {
 public:
  explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyGuard() { flag_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

TGIFImageDefaults& GIFImageDefaults() {
  static TGIFImageDefaults defaults;
  return defaults;
}

TGIFImage::TGIFImage()
    : frameList_(std::make_unique<TGIFImageList>(this)),
      header_(std::make_unique<TGIFHeader>(this)),
      memoryBudget_(std::make_shared<TMemoryBudget>(GIFImageDefaults().MaxPixelMemory)) {
  const TGIFImageDefaults& defaults = GIFImageDefaults();
  PaintFlags = defaults.PaintFlags;
  ReductionMethod = defaults.ReductionMethod;
  ReductionBitCount = defaults.ReductionBitCount;
  DitherKind = defaults.DitherKind;
  EncoderKind = defaults.EncoderKind;
  PainterPriority = defaults.PainterPriority;
  SpeedPercent = defaults.SpeedPercent;
  OnGIFWarning = defaults.OnGIFWarning;
  ResetImage();
}

TGIFImage::~TGIFImage() {
  *lifeToken_ = false;
  StopPainters();
  DetachPainters();
  ResetImage();
  frameList_.reset();
  header_.reset();
}

void TGIFImage::ResetImage() {
  StopPainters();
  DropScreenBitmap();
  frameList_->ClearItems();
  GlobalColors().ResetColors();
  header_->SetLogicalHeight(0);
  header_->SetLogicalWidth(0);
  header_->ComposeFlags();
  SetPalette(nullptr);
}

bool TGIFImage::Equals(const TGraphic* graphic) const {
  return graphic == this;
}

bool TGIFImage::GetEmpty() const {
  return frameList_->ItemCount() == 0;
}

int TGIFImage::GetHeight() const {
  return header_->LogicalHeight();
}

int TGIFImage::GetWidth() const {
  return header_->LogicalWidth();
}

void TGIFImage::SetWidth(int value) {
  for (int i = 0; i < frameList_->ItemCount(); ++i) {
    const TGIFSubImage* frame = frameList_->FrameAt(i);
    if (value < frame->FrameLeft() + frame->FrameWidth()) RaiseGIFError(FailureKind::GIFWidthTooSmall);
  }
  if (value == header_->LogicalWidth()) return;
  header_->SetLogicalWidth(value);
  DropScreenBitmap();
  Changed(this);
}

void TGIFImage::SetHeight(int value) {
  for (int i = 0; i < frameList_->ItemCount(); ++i) {
    const TGIFSubImage* frame = frameList_->FrameAt(i);
    if (value < frame->FrameTop() + frame->FrameHeight()) RaiseGIFError(FailureKind::GIFHeightTooSmall);
  }
  if (value == header_->LogicalHeight()) return;
  header_->SetLogicalHeight(value);
  DropScreenBitmap();
  Changed(this);
}

HPALETTE TGIFImage::GetPalette() {
  // A painter thread asks too, when it builds a frame without a table of its own.
  std::lock_guard lock(renderLock_);
  // Re-entered when the first frame has no table of its own and asks the
  // picture, which has none either.
  if (paletteBusy_) RaiseGIFError(FailureKind::GIFNoColorTable);
  BusyGuard busy(paletteBusy_);
  if (screenBitmap_ != nullptr) {
    if (HPALETTE palette = BitmapPalette(*screenBitmap_)) return palette;
  }
  if (paletteHandle_ != nullptr) return paletteHandle_;
  if (UsesCubeDither()) {
    paletteHandle_ = CreateColorCubePalette();
    return paletteHandle_;
  }
  if (GlobalColors().EntryCount() > 0) {
    paletteHandle_ = GlobalColors().MakePalette();
    return paletteHandle_;
  }
  if (frameList_->ItemCount() == 0) return nullptr;
  return frameList_->FrameAt(0)->ObtainPalette();
}

void TGIFImage::SetPalette(HPALETTE value) {
  {
    std::lock_guard lock(renderLock_);
    if (value == paletteHandle_) return;
    paletteHandle_.reset();
    const bool bitmapStale = screenBitmap_ != nullptr && BitmapPalette(*screenBitmap_) != value;
    paletteHandle_ = std::move(value);
    if (!bitmapStale) return;
    SetPaletteModified(true);
  }
  DropScreenBitmap();
  Changed(this);
}

void TGIFImage::ReportWarning(TObject* sender, int severity, const std::string& message) {
  if (OnGIFWarning) OnGIFWarning(sender, severity, message);
}

void TGIFImage::LoadFromStream(TStream& stream) {
  Progress(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::sLoading);
  try {
    ResetImage();
    const std::int64_t start = stream.Position();
    try {
      ReadImage(stream);
    } catch (...) {
      // What was read up to the failure stays in the picture.
      stream.SetPosition(start);
      throw;
    }
  } catch (...) {
    Progress(this, TProgressStage::psEnding, 0, true, TRect{}, gifmsg::sLoading);
    throw;
  }
  Progress(this, TProgressStage::psEnding, 100, true, TRect{}, gifmsg::sLoading);
}

void TGIFImage::ReadImage(TStream& stream) {
  const auto read = [this](TStream& source) {
    header_->LoadFromStream(source);
    frameList_->LoadFromStream(source, this);
    TGIFTrailer trailer(this);
    trailer.LoadFromStream(source);
  };
  if (!stream.ContiguousBytes().empty()) {
    read(stream);
    return;
  }
  // Headers and extension blocks are read a byte or a few at a time; from a
  // file each read would be a system call. They come from a buffer instead,
  // a window of the file rather than all of it, so that a large animation's
  // file is not held in memory beside its frames while they are decoded.
  // The stream is left where the reading stopped.
  TReadBufferStream buffered(stream, kReadBuffer);
  try {
    read(buffered);
  } catch (...) {
    buffered.SyncSource();
    throw;
  }
  buffered.SyncSource();
}

void TGIFImage::SaveToStream(TStream& stream) {
  Progress(this, TProgressStage::psStarting, 0, false, TRect{}, gifmsg::sSaving);
  try {
    if (IsMemoryStream(stream)) {
      WriteImage(stream);
    } else {
      // Headers, tables and extension blocks are written a few bytes at a
      // time; to a file each write would be a system call.
      TWriteBufferStream buffered(stream);
      try {
        WriteImage(buffered);
      } catch (...) {
        // What was written up to the failure goes out too, unless the target
        // fails again; the first failure is the one reported.
        try {
          buffered.Flush();
        } catch (...) {
        }
        throw;
      }
      buffered.Flush();
    }
  } catch (...) {
    Progress(this, TProgressStage::psEnding, 0, false, TRect{}, gifmsg::sSaving);
    throw;
  }
  Progress(this, TProgressStage::psEnding, 100, false, TRect{}, gifmsg::sSaving);
}

void TGIFImage::WriteImage(TStream& stream) {
  struct Forget {
    std::optional<int>& bits;
    ~Forget() { bits.reset(); }
  } forget{writingIndexBits_};
  writingIndexBits_ = MaxIndexBits();
  header_->SaveToStream(stream);
  frameList_->SaveToStream(stream);
  TGIFTrailer trailer(this);
  trailer.SaveToStream(stream);
}

TGIFVersion TGIFImage::RequiredVersion() const {
  TGIFVersion version = VersionUnknown;
  for (int i = 0; i < frameList_->ItemCount() && version < Version89a; ++i)
    version = std::max(version, frameList_->FrameAt(i)->RequiredVersion());
  return version;
}

int TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame) {
  if (frame == nullptr) RaiseGIFError(FailureKind::GIFUnsupportedObject);
  const int index = frameList_->Append(std::move(frame));
  DropScreenBitmap();
  Changed(this);
  return index;
}

int TGIFImage::MaxResolutionBits() const {
  int bits = header_->ResolutionBits();
  for (int i = 0; i < frameList_->ItemCount(); ++i)
    bits = std::max(bits, frameList_->FrameAt(i)->ResolutionBits());
  return bits;
}

int TGIFImage::MaxIndexBits() const {
  if (writingIndexBits_) return *writingIndexBits_;
  int bits = header_->IndexBits();
  for (int i = 0; i < frameList_->ItemCount(); ++i)
    bits = std::max(bits, frameList_->FrameAt(i)->IndexBits());
  return bits;
}

bool TGIFImage::UsesCubeDither() const {
  return PaintFlags.Contains(gpCubeDither) &&
         (!PaintFlags.Contains(gpPaletteDisplayOnly) || PaletteDisplay());
}

std::optional<std::uint16_t> FirstLoopCount(const TGIFImage& image) {
  const TGIFImageList& frames = image.FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i) {
    const TGIFExtensionList& blocks = frames.FrameAt(i)->ExtensionBlocks();
    for (int e = 0; e < blocks.ItemCount(); ++e)
      if (const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(blocks.ExtensionAt(e)))
        return loop->LoopCount();
  }
  return std::nullopt;
}

}  // namespace pixolo
