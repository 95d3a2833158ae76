// `pixolo-tool convert OUT.gif IN... [options]`: a GIF made of pictures.
//
// Every input the picture container opens becomes a frame (every frame of a
// GIF input); the logical screen is as large as the largest input, each frame
// at its top-left corner. With more than one frame the result is an
// animation: each frame gets a delay and the first one the looping block.
// A picture of at most 256 colours keeps them exactly unless --method or
// --bits asks otherwise; any other is reduced by the method (octree colours
// with Floyd-Steinberg dithering by default). Frames made from other pictures
// replace the one before them (disposal "restore background"), so
// transparent inputs do not show through each other; frames of a GIF input
// keep their own timing and disposal.
//
// Bad arguments exit with status 2 and a usage message, an input that cannot
// be read with status 1 and `error: MESSAGE`; OUT.gif is written only when
// everything succeeded (see ReplacingFile.h).
#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gif/PixoloGIF.h"
#include "gif/write/ColorTablePadding.h"
#include "gif/write/FittedReduction.h"
#include "tools/ColourCount.h"
#include "tools/ConvertAnimation.h"
#include "tools/ConvertOptions.h"
#include "tools/InputDimensions.h"
#include "tools/ProgressLine.h"
#include "tools/ReplacingFile.h"
#include "tools/Verbs.h"

namespace pixolo::tool {

namespace {

// Ten frames a second for pictures that bring no timing of their own.
constexpr int kDefaultDelay = 10;

struct Animation {
  // For each frame: whether it came from a GIF input (and keeps its timing).
  std::vector<bool> FromGif;
  std::optional<int> InputLoop;
};

void GrowScreen(TGIFImage& gif, int width, int height) {
  // Sized before the frames arrive, so that no frame overflows it.
  if (width > gif.Width()) gif.SetWidth(width);
  if (height > gif.Height()) gif.SetHeight(height);
}

// A reduction answers a full 256-entry table whatever it used; the colours
// past the last one a pixel shows only make the file and its codes larger.
void DropUnusedTail(TGIFSubImage& frame) {
  TGIFLocalColorMap& colors = frame.LocalColors();
  if (frame.IsEmpty() || colors.EntryCount() == 0) return;
  std::array<bool, kMaxColors> used{};
  for (const std::uint8_t pixel : frame.PixelSpan()) used[pixel] = true;
  if (frame.IsTransparent() && frame.GraphicControl() != nullptr)
    used[frame.GraphicControl()->TransparentIndex()] = true;
  int keep = colors.EntryCount();
  while (keep > 1 && !used[static_cast<std::size_t>(keep - 1)]) --keep;
  while (colors.EntryCount() > keep) colors.RemoveColor(colors.EntryCount() - 1);
}

// A frame of a picture through the fitted palette: the 8-bit picture it gives
// is taken over exactly, its frame bitmap (a copy only drawing needs) let go.
void AddFitted(TGIFImage& gif, TGraphic& picture, const ConvertOptions& options) {
  std::unique_ptr<TBitmap> reduced;
  {
    const TPictureBitmap source(picture);
    reduced = ReduceToFittedPalette(source.Bitmap(), options.Colors, options.FittedDither);
  }
  TGIFSubImage& frame = *gif.FrameList().FrameAt(gif.AddFrame(*reduced));
  reduced.reset();
  frame.DropBitmap();
  DropUnusedTail(frame);
}

// A failure of one frame of a GIF input says which frame it was.
void AddGifFrame(TGIFImage& gif, TGIFImage& source, int index) {
  try {
    gif.AddFrame(*source.FrameList().FrameAt(index));
  } catch (const Exception& e) {
    throw Exception(e.Kind(), "frame " + std::to_string(index) + ": " + e.Message());
  }
}

void AddInput(TGIFImage& gif, TGraphic& picture, const ConvertOptions& options, Animation& animation) {
  GrowScreen(gif, picture.Width(), picture.Height());
  auto* source = dynamic_cast<TGIFImage*>(&picture);
  if (source == nullptr && options.Fitted) {
    AddFitted(gif, picture, options);
    animation.FromGif.push_back(false);
    return;
  }
  if (source == nullptr) {
    gif.ReductionMethod = options.ExactWhenFew && HasFewColours(picture) ? redNone : options.Method;
    DropUnusedTail(*gif.FrameList().FrameAt(gif.AddFrame(picture)));
    animation.FromGif.push_back(false);
    return;
  }
  if (!animation.InputLoop) animation.InputLoop = FirstLoopCount(*source);
  // The first GIF input's global table becomes the result's, so that its
  // frames stay on it instead of each taking a copy as a table of its own;
  // its background index goes with it. Frames of later inputs with another
  // global table take theirs as their own.
  if (gif.FrameList().ItemCount() == 0 && gif.Header().GlobalColors().EntryCount() == 0 &&
      source->Header().GlobalColors().EntryCount() > 0) {
    gif.Header().GlobalColors().Assign(&source->Header().GlobalColors());
    gif.Header().SetBackgroundIndex(source->Header().BackgroundIndex());
    gif.Header().SetPixelAspect(source->Header().PixelAspect());
  }
  for (int i = 0; i < source->FrameList().ItemCount(); ++i) {
    AddGifFrame(gif, *source, i);
    animation.FromGif.push_back(true);
  }
}

void RemoveLoopBlocks(TGIFImage& gif) {
  for (int i = 0; i < gif.FrameList().ItemCount(); ++i) {
    TGIFExtensionList& blocks = gif.FrameList().FrameAt(i)->ExtensionBlocks();
    for (int e = blocks.ItemCount() - 1; e >= 0; --e)
      if (dynamic_cast<TGIFAppExtNSLoop*>(blocks.ExtensionAt(e)) != nullptr) blocks.DeleteAt(e);
  }
}

void Animate(TGIFImage& gif, const ConvertOptions& options, const Animation& animation) {
  int shown = 0;
  for (int i = 0; i < gif.FrameList().ItemCount(); ++i)
    shown += gif.FrameList().FrameAt(i)->IsEmpty() ? 0 : 1;
  if (shown < 2) return;
  for (int i = 0; i < gif.FrameList().ItemCount(); ++i) {
    TGIFSubImage& frame = *gif.FrameList().FrameAt(i);
    if (frame.IsEmpty()) continue;
    const bool fromGif = animation.FromGif[static_cast<std::size_t>(i)];
    TGIFGraphicControlExtension* control = frame.GraphicControl();
    const bool timed = control != nullptr && fromGif;
    if (control == nullptr) {
      auto created = std::make_unique<TGIFGraphicControlExtension>(&frame);
      control = created.get();
      frame.ExtensionBlocks().Append(std::move(created));
    }
    if (options.Delay || !timed)
      control->SetFrameDelay(static_cast<std::uint16_t>(options.Delay.value_or(kDefaultDelay)));
    if (!fromGif) control->SetFrameDisposal(fdRestoreBackground);
  }
  RemoveLoopBlocks(gif);
  TGIFSubImage& first = *gif.FrameList().FrameAt(0);
  auto loop = std::make_unique<TGIFAppExtNSLoop>(&first);
  loop->SetLoopCount(static_cast<std::uint16_t>(options.Loop.value_or(animation.InputLoop.value_or(0))));
  first.ExtensionBlocks().Insert(0, std::move(loop));
}

// --force (replace a write-protected OUT.gif, write into one with other hard
// links) is about the output file, not the GIF, so it is taken out here.
bool TakeForce(Arguments& arguments) {
  const auto found = std::find(arguments.begin(), arguments.end(), "--force");
  if (found == arguments.end()) return false;
  arguments.erase(found);
  return true;
}

int Convert(const Arguments& given) {
  Arguments arguments = given;
  const bool force = TakeForce(arguments);
  ConvertOptions options;
  try {
    options = ParseConvertOptions(arguments);
  } catch (const ConvertArgumentError& e) {
    std::cerr << "error: " << e.what() << "\nusage: pixolo-tool " << kConvertUsage << "\n" << ConvertHelp();
    return 2;
  }
  // Before any input is read: a target that is refused is refused at once.
  TReplacingFile out(options.Output, force);
  TProgressLine progress;
  // Pictures alone make an optimised animation; a GIF among the inputs keeps
  // its frames as they are.
  const bool anyGif = std::any_of(options.Inputs.begin(), options.Inputs.end(), IsGifFile);
  const bool anyAnimatedWebP = std::any_of(options.Inputs.begin(), options.Inputs.end(), IsAnimatedWebPFile);
  if (options.Fitted && !anyGif && (options.Inputs.size() > 1 || options.MaxSize || anyAnimatedWebP))
    return ConvertAnimation(options, progress, out);
  TGIFImage gif;
  gif.ReductionMethod = options.Method;
  gif.DitherKind = options.Dither;
  gif.ReductionBitCount = options.Bits;
  gif.EncoderKind = options.Encoder;
  // The LZW encoder keeps a full table while it codes well: frames of an
  // animation repeat themselves.
  gif.KeepFullTables = true;
  std::string step;
  gif.OnProgress = [&](TObject*, TProgressStage, std::uint8_t percent, bool, const TRect&,
                       const std::string& msg) { progress.Show(step + msg, percent); };
  Animation animation;
  const std::size_t count = options.Inputs.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& input = options.Inputs[i];
    step = input + ": ";
    if (count > 1) step.insert(0, Format("[%d/%d] ", static_cast<int>(i + 1), static_cast<int>(count)));
    progress.Show(step + "Reading...");
    try {
      CheckFitsGifFrame(input);
      const auto picture = LoadPicture(input);
      // Reducing the colours, before the import reports its own progress.
      progress.Show(step + gifmsg::sConverting);
      if (picture->Graphic() != nullptr) AddInput(gif, *picture->Graphic(), options, animation);
    } catch (const Exception& e) {
      progress.Finish();
      FailWithInput(input, e);
    }
  }
  Animate(gif, options, animation);
  step = options.Output + ": ";
  // Pixels past their table were shown black when the input opened; they
  // stay as they are, with the table padded to hold them.
  PadColorTablesToPixels(gif);
  gif.SaveToStream(out);
  out.Commit();
  progress.Finish();
  return 0;
}

const VerbRegistration kConvert{{"convert", kConvertUsage, Convert, ConvertHelp()}};

}  // namespace

}  // namespace pixolo::tool
