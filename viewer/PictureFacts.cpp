/*
 * Collects what an information view shows of a picture: label and value rows for any picture, and
 * for a GIF also its version, screen, colours, loops and comments, plus one table row per frame.
 * CollectPictureFacts fills the general rows first and then lets AddGifFacts append to them,
 * walking the frames once for both comments and frame rows. Values are turned into text here, with
 * a fixed text where a value is absent.
 */
#include "viewer/PictureFacts.h"

#include <filesystem>
#include <system_error>

#include "gif/PixoloGIF.h"
#include "viewer/FileNames.h"
#include "viewer/GifStatus.h"
#include "viewer/PictureStatus.h"
#include "viewer/Texts.h"

namespace pixolo {

namespace {

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

std::string Pair(int a, const char* separator, int b) {
  return Number(a) + separator + Number(b);
}

// A null control means the frame has no such extension, which reads differently from one that
// leaves its disposal unspecified. A value outside the four named ones is shown as its number.
std::string DisposalText(const TGIFGraphicControlExtension* control) {
  if (control == nullptr) return txt::SInfoNone;
  switch (const TFrameDisposal disposal = control->FrameDisposal()) {
    case fdUnspecified:
      return txt::SDisposalUnspecified;
    case fdKeep:
      return txt::SDisposalKeep;
    case fdRestoreBackground:
      return txt::SDisposalBackground;
    case fdRestorePrevious:
      return txt::SDisposalPrevious;
    default:
      return Number(disposal);
  }
}

std::string LoopText(const TGIFImage& gif) {
  const std::optional<std::uint16_t> count = FirstLoopCount(gif);
  // No count and a count of 0 differ: the first means the file asks for no looping, the second
  // endless looping.
  if (!count) return txt::SInfoLoopsNone;
  return *count == 0 ? txt::SInfoLoopsForever : Number(*count);
}

TPictureFacts::FrameRow FrameFacts(int index, const TGIFSubImage& frame) {
  const TGIFGraphicControlExtension* control = frame.GraphicControl();
  const int localColors = frame.LocalColors().EntryCount();
  // The null check also guards the read of the transparent index below.
  const bool transparent = frame.IsTransparent() && control != nullptr;
  // The order must match FrameColumns. Frames count from 1 here, and the delay is stored in
  // hundredths of a second, so 7 is shown as 70 ms.
  return {
      Number(index + 1),
      Pair(frame.FrameLeft(), ", ", frame.FrameTop()),
      Pair(frame.FrameWidth(), txt::SInfoTimes, frame.FrameHeight()),
      control != nullptr ? Number(std::int64_t{control->FrameDelay()} * 10) + txt::SInfoMs : txt::SInfoNone,
      DisposalText(control),
      transparent ? Number(control->TransparentIndex()) : txt::SInfoNone,
      localColors > 0 ? Number(localColors) : txt::SInfoNone,
      frame.IsInterlaced() ? txt::SInfoYes : txt::SInfoNo};
}

void AddGifFacts(const TGIFImage& gif, TPictureFacts& facts) {
  auto& rows = facts.Rows;
  rows.emplace_back(txt::SInfoVersion, GifVersionText(gif.RequiredVersion()));
  rows.emplace_back(txt::SInfoScreen,
                    Pair(gif.Header().LogicalWidth(), txt::SInfoTimes, gif.Header().LogicalHeight()));
  rows.emplace_back(txt::SInfoGlobalColors, Number(gif.Header().GlobalColors().EntryCount()));
  rows.emplace_back(txt::SInfoBackground, Number(gif.Header().BackgroundIndex()));
  rows.emplace_back(txt::SInfoLoops, LoopText(gif));
  const TGIFImageList& frames = gif.FrameList();
  for (int i = 0; i < frames.ItemCount(); ++i) {
    const TGIFSubImage& frame = *frames.FrameAt(i);
    const TGIFExtensionList& blocks = frame.ExtensionBlocks();
    for (int e = 0; e < blocks.ItemCount(); ++e)
      if (const auto* comment = dynamic_cast<const TGIFCommentExtension*>(blocks.ExtensionAt(e))) {
        std::string text;
        // The lines "a" and "b" become one value, "a", a line break, "b".
        for (const std::string& line : comment->Lines()) text += (text.empty() ? "" : "\n") + line;
        rows.emplace_back(txt::SInfoComment, text);
      }
    facts.Frames.push_back(FrameFacts(i, frame));
  }
}

}  // namespace

std::vector<std::string> TPictureFacts::FrameColumns() {
  return {txt::SColumnNumber,   txt::SColumnPosition,    txt::SColumnSize,        txt::SColumnDelay,
          txt::SColumnDisposal, txt::SColumnTransparent, txt::SColumnLocalColors, txt::SColumnInterlaced};
}

TPictureFacts CollectPictureFacts(const TGraphic& graphic, const std::string& path) {
  TPictureFacts facts;
  std::error_code error;
  // With the error code passed in, a missing file does not throw; size means something only when
  // error is clear.
  const auto size = std::filesystem::file_size(path, error);
  const auto* gif = dynamic_cast<const TGIFImage*>(&graphic);
  // This assignment replaces all rows, so the GIF's own must be added after it.
  facts.Rows = {
      {txt::SInfoFile, ExtractFileName(path)},
      {txt::SInfoFileSize,
       error ? std::string(txt::SInfoNone) : Number(static_cast<std::int64_t>(size)) + txt::SInfoBytes},
      {txt::SInfoKind, gif != nullptr ? std::string(txt::SInfoGifKind) : DescribePicture(&graphic).Kind},
      {txt::SInfoWidth, Number(graphic.Width())},
      {txt::SInfoHeight, Number(graphic.Height())}};
  if (gif != nullptr) AddGifFacts(*gif, facts);
  return facts;
}

}  // namespace pixolo
