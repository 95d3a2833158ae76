// TGIFImage: the GIF picture. It plugs into the toolkit's picture container
// like any other TGraphic, owns the parsed GIF (header with the global colour
// table, frames with their extensions), the settings that govern drawing and
// conversion, and the list of painters that animate it.
//
// Loading reads the whole stream into objects; errors raise GIFException with
// the reader's fixed message (the stream is set back to where loading began),
// while non-fatal problems go to OnGIFWarning and reading goes on.
//
// Its operations live in:
//   gif/model/GIFImage.cpp          construction, size, palette, loading, saving, frames
//   gif/model/GIFImageAssign.cpp    Assign, AddFrame of other pictures, the clipboard
//   gif/render/GIFImageDraw.cpp     Draw, the screen bitmap, AssignTo a bitmap
//   gif/render/GIFImagePainters.cpp the painters: starting, holding, stopping
// (frames' pixel data is written, and other pictures are turned into frames,
// by the frame's operations in gif/write, see GIFSubImage.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gif/model/BitmapHandle.h"
#include "gif/model/GIFHeader.h"
#include "gif/model/GIFList.h"
#include "gif/model/GIFSettings.h"
#include "gif/model/GIFVersion.h"
#include "toolkit/Classes.h"
#include "toolkit/Graphic.h"
#include "toolkit/MemoryBudget.h"

namespace pixolo {

class TCanvas;
class TGIFComposition;
class TGIFPainter;
class TGIFSubImage;

class TGIFImage : public TGraphic {
 public:
  TGIFImage();
  ~TGIFImage() override;

  // --- TGraphic -------------------------------------------------------------------
  // From another GIF: a copy of its header, frames and drawing settings
  // (progress "Copying..."). From any other picture: one frame converted from
  // it; a picture that cannot be converted fails with the assignment error.
  // None empties the picture. A failure leaves the picture empty.
  void Assign(const TPersistent* source) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  // Only this very object equals it.
  bool Equals(const TGraphic* graphic) const override;
  bool GetEmpty() const override;
  int GetHeight() const override;
  int GetWidth() const override;
  HPALETTE GetPalette() override;
  void SetHeight(int value) override;
  void SetPalette(HPALETTE value) override;
  void SetWidth(int value) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // The GIF clipboard format (CF_GIF) is read as a GIF file, CF_BITMAP as a
  // bitmap that becomes the only frame. Without data the clipboard's own data
  // of the format is taken.
  void LoadFromClipboardFormat(TClipboardFormat format, THandle data, HPALETTE palette) override;
  // Answers frame 0 as a plain bitmap (CF_BITMAP) and puts the whole GIF on
  // the clipboard under CF_GIF as well. An empty picture answers nothing.
  void SaveToClipboardFormat(TClipboardFormat& format, THandle& data, HPALETTE& palette) override;
  // Hands a warning to OnGIFWarning when a handler is set.
  virtual void ReportWarning(TObject* sender, int severity, const std::string& message);

  // --- the picture --------------------------------------------------------------------
  void ResetImage();
  // The highest version any frame needs; VersionUnknown without frames.
  TGIFVersion RequiredVersion() const;
  // Appends a frame made for this picture; returns its index.
  int AddFrame(std::unique_ptr<TGIFSubImage> frame);
  // Appends a new frame converted from a picture, or a copy of a frame (the
  // list owns its frames, so one given by pointer is copied); anything else
  // fails with "Object type not supported for operation". A failed conversion
  // leaves the picture as it was.
  int AddFrame(const TPersistent& item);
  TGIFImageList& FrameList() { return *frameList_; }
  const TGIFImageList& FrameList() const { return *frameList_; }
  TGIFHeader& Header() { return *header_; }
  const TGIFHeader& Header() const { return *header_; }
  TGIFGlobalColorMap& GlobalColors() { return header_->GlobalColors(); }
  TColor BackdropColor() { return header_->BackdropColor(); }
  int MaxResolutionBits() const;
  int MaxIndexBits() const;
  // gpCubeDither, limited by gpPaletteDisplayOnly to palette displays.
  bool UsesCubeDither() const;

  // --- pixel memory budget ----------------------------------------------------------
  // One budget for everything the picture allocates: its frames' indexes,
  // the frames' bitmaps and masks, the screen bitmap and its painters'
  // composition, scratch and background buffers. Each allocation is checked
  // first; one that would pass the limit fails at once with EOutOfMemory.
  std::int64_t MaxPixelMemory() const { return memoryBudget_->Limit(); }
  void SetMaxPixelMemory(std::int64_t bytes) { memoryBudget_->SetLimit(bytes); }
  std::int64_t PixelMemoryInUse() const { return memoryBudget_->InUse(); }
  // For bitmaps and buffers made for this picture (TBitmap::SetMemoryBudget).
  const TMemoryBudgetHandle& MemoryBudget() const { return memoryBudget_; }

  // --- settings -------------------------------------------------------------------------
  TGIFPaintFlags PaintFlags;
  TGIFReductionMethod ReductionMethod;
  std::int32_t ReductionBitCount;
  TGIFDitherKind DitherKind;
  TGIFEncoderKind EncoderKind;
  // With ekLZW: each frame is also coded by an encoder that keeps a full
  // string table until coding with it gets worse, instead of clearing it at
  // once (gif/write/KeepingLZWEncoder.h), and the smaller coding is written:
  // smaller files where frames repeat themselves, never larger ones. Off by
  // default.
  bool KeepFullTables = false;
  TThreadPriority PainterPriority;
  std::int32_t SpeedPercent;
  // clNone: the GIF's own background colour.
  TColor PaintBackground = clNone;

  TGIFWarning OnGIFWarning;
  TNotifyEvent OnAnimationStart;
  TNotifyEvent OnFrameDue;
  TNotifyEvent OnFrameShown;
  TNotifyEvent OnRepeat;
  TNotifyEvent OnAnimationEnd;

  // --- drawing and painters (gif/render) ------------------------------------------
  // Window thread only, except where a painter's notes say otherwise.
  TBitmap* RenderScreenBitmap();
  TBitmap* PrepareScreenBitmap();
  void DropScreenBitmap();
  TGIFPainter* CreatePainter(TGIFPainter** slot, TCanvas& canvas, TGIFPaintFlags flags, const TRect& rect);
  void StopViewPainter();
  void StopPainters();
  void KillThreadedPainters();
  void SuspendPainters();
  void ResumePainters();
  // Goes on with the animation from a frame composed elsewhere (a paused
  // animation stepped to another frame, or composed again over another
  // background): the screen bitmap shows shown, frame shownFrame, and a new
  // view painter goes on from there with state's composition (one of the
  // logical screen's size). held: the painter waits for ResumePainters.
  // Only for threaded, buffered animations; otherwise nothing happens.
  void ContinueAnimation(int shownFrame, const TBitmap& shown, const TGIFComposition& state, bool held);
  TThreadList<TGIFPainter*>& PainterList() { return painterList_; }
  TGIFPainter* ViewPainter() const { return viewPainter_; }
  TBitmap* ScreenBitmap() const { return screenBitmap_.get(); }
  // Guards the caches that painter threads build or read while the window
  // thread may drop or replace them: the frames' bitmaps, masks and palettes,
  // this picture's palette and the screen bitmap pointer. Never held while
  // waiting for a painter or while calling out to change handlers.
  std::recursive_mutex& RenderLock() const { return renderLock_; }

 protected:
  // A TBitmap takes a copy of RenderScreenBitmap; anything else fails as the
  // base class fails.
  void AssignTo(TPersistent* dest) const override;

 private:
  void ReadImage(TStream& stream);
  void AssignImage(const TGIFImage& source);
  void AssignGraphic(const TGraphic& source);
  void CopyFrames(const TGIFImage& source);
  // The header, the frames and a trailer.
  void WriteImage(TStream& stream);
  // Clears the picture reference of every painter still listed, so that a
  // synchronous run further up the call stack leaves the picture alone.
  void DetachPainters();
  // How many listed painters run threads of their own.
  int ThreadedPainterCount();

  bool drawBusy_ = false;
  bool paletteBusy_ = false;
  // While the picture is written, MaxIndexBits as it was at the start: every
  // frame on the global table asks for it, and over all frames it would cost
  // the square of their number.
  std::optional<int> writingIndexBits_;
  std::unique_ptr<TGIFImageList> frameList_;
  std::unique_ptr<TGIFHeader> header_;
  HPALETTE paletteHandle_;
  TThreadList<TGIFPainter*> painterList_;
  TBitmapHandle screenBitmap_;
  TGIFPainter* viewPainter_ = nullptr;
  mutable std::recursive_mutex renderLock_;
  // False from the start of destruction on: a synchronous painter's run that
  // returns into Draw finds out whether its picture still exists.
  std::shared_ptr<bool> lifeToken_ = std::make_shared<bool>(true);
  TMemoryBudgetHandle memoryBudget_;
};

// The loop count of the first looping extension, as a painter meets it; none
// when the picture has no looping extension.
std::optional<std::uint16_t> FirstLoopCount(const TGIFImage& image);

}  // namespace pixolo
