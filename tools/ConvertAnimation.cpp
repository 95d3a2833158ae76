#include "tools/ConvertAnimation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>

#include "gif/PixoloGIF.h"
#include "gif/write/AnimationOptimizer.h"
#include "gif/write/FittedReduction.h"
#include "gif/write/LossyLZW.h"
#include "gif/write/ParallelFor.h"
#include "gif/write/ParallelSave.h"
#include "toolkit/WebPImage.h"
#include "tools/InputDimensions.h"
#include "tools/Verbs.h"

namespace pixolo::tool {

namespace {

// Ten frames a second for pictures that bring no timing of their own.
constexpr int kDefaultDelay = 10;
// The animation flag among the extended WebP header's flags.
constexpr unsigned char kWebPAnimationFlag = 0x02;
constexpr int kFewestColours = 2;

TAnimationOptions AnimationOptionsOf(const ConvertOptions& options) {
  TAnimationOptions animation;
  animation.Colors = options.Colors;
  animation.Dither = options.FittedDither;
  animation.Lossy = options.Lossy;
  animation.Threads = options.Threads;
  animation.LoopCount = options.Loop.value_or(0);
  animation.Encoder = options.Encoder;
  return animation;
}

using TBytes = std::vector<std::uint8_t>;

// The animation made with these options, as the bytes of its file.
TBytes Made(TAnimationOptimizer& optimizer, const TAnimationOptions& options) {
  optimizer.SetOptions(options);
  TGIFImage gif;
  optimizer.WriteInto(gif);
  TMemoryStream stream;
  SaveInParallel(gif, stream, options.Threads);
  const auto* data = static_cast<const std::uint8_t*>(stream.Memory());
  return TBytes(data, data + stream.Size());
}

void Write(TReplacingFile& out, const TBytes& bytes) {
  out.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  out.Commit();
}

std::int64_t SizeOf(const TBytes& bytes) {
  return static_cast<std::int64_t>(bytes.size());
}

// The least loss that fits: more lossiness first, then fewer colours, each
// the least that makes the file small enough. Sizes shrink as loss grows, so
// a halving search finds the level.
int WriteWithin(TAnimationOptimizer& optimizer, const ConvertOptions& options, TProgressLine& progress,
                TReplacingFile& out) {
  const std::int64_t limit = *options.MaxSize;
  TAnimationOptions tried = optimizer.Options();
  std::int64_t smallest = -1;
  const auto attempt = [&](int colours, int lossy) {
    tried.Colors = colours;
    tried.Lossy = lossy;
    progress.Show(Format("%s: %d colours, lossy %d", options.Output.c_str(), colours, lossy));
    TBytes bytes = Made(optimizer, tried);
    if (smallest < 0 || SizeOf(bytes) < smallest) smallest = SizeOf(bytes);
    return bytes;
  };
  for (int colours = options.Colors; colours >= kFewestColours; colours /= 2) {
    const TBytes bytes = attempt(colours, options.Lossy);
    if (SizeOf(bytes) <= limit) {
      Write(out, bytes);
      return 0;
    }
    TBytes most = attempt(colours, kMaxLossyLevel);
    if (SizeOf(most) > limit) continue;
    // Between a level too small and one that fits.
    int low = options.Lossy, high = kMaxLossyLevel;
    TBytes fits = std::move(most);
    while (high - low > 1) {
      const int middle = (low + high) / 2;
      TBytes made = attempt(colours, middle);
      if (SizeOf(made) <= limit) {
        high = middle;
        fits = std::move(made);
      } else {
        low = middle;
      }
    }
    Write(out, fits);
    return 0;
  }
  progress.Finish();
  std::cerr << "error: " << options.Output << " cannot be made as small as " << limit
            << " bytes; the smallest was " << smallest << " bytes (nothing written)\n";
  return 1;
}

}  // namespace

bool IsGifFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char signature[6] = {};
  file.read(signature, sizeof signature);
  const std::string start(signature, static_cast<std::size_t>(file.gcount()));
  return start == "GIF87a" || start == "GIF89a";
}

std::vector<int> FrameDelays(const ConvertOptions& options, int count) {
  std::vector<int> delays;
  for (int i = 0; i < count; ++i) {
    if (options.Fps) {
      // Whole hundredths up to each frame's start: 30 a second gives 3, 3, 4.
      const auto at = [&](int frame) { return frame * 100 / *options.Fps; };
      delays.push_back(at(i + 1) - at(i));
    } else {
      delays.push_back(options.Delay.value_or(kDefaultDelay));
    }
  }
  return delays;
}

TSize PictureSize(const ConvertOptions& options, int width, int height) {
  if (options.Resize) return SizeKeepingAspect(width, height, options.Resize->first, options.Resize->second);
  if (options.Scale) return ScaledSize(width, height, *options.Scale);
  return {width, height};
}

void FailWithInput(const std::string& input, const Exception& failure) {
  if (failure.FileName() == input) failure.Rethrow();
  throw Exception(failure.Kind(), input + ": " + failure.Message());
}

// A picture resampled when asked, and captured for the optimiser.
TAnimationPicture CapturedBitmap(const ConvertOptions& options, const TBitmap& bitmap) {
  const TSize size = PictureSize(options, bitmap.Width(), bitmap.Height());
  if (size.Width != bitmap.Width() || size.Height != bitmap.Height())
    return TAnimationOptimizer::Capture(*Resample(bitmap, size.Width, size.Height));
  return TAnimationOptimizer::Capture(bitmap);
}

// The frames of an input and their delays: one picture, or every frame of
// an animated WebP with its own timing (milliseconds spread over hundredths
// so that the total stays exact) unless --delay or --fps say otherwise.
struct TInputFrames {
  std::vector<TAnimationPicture> Pictures;
  std::vector<int> Delays;  // -1: the delay the options give
  std::optional<int> LoopCount;
};

TInputFrames Captured(const ConvertOptions& options, const std::string& input) {
  CheckFitsGifFrame(input);
  const auto picture = LoadPicture(input);
  TInputFrames frames;
  if (picture->Graphic() == nullptr) return frames;
  if (const auto* webp = dynamic_cast<const TWebPImage*>(picture->Graphic());
      webp != nullptr && webp->FrameCount() > 1) {
    frames.LoopCount = webp->LoopCount();
    int elapsed = 0;
    for (int i = 0; i < webp->FrameCount(); ++i) {
      const TWebPFrame frame = webp->Frame(i);
      frames.Pictures.push_back(CapturedBitmap(options, *frame.Bitmap));
      const int from = static_cast<int>(std::lround(elapsed / 10.0));
      elapsed += frame.DurationMs;
      frames.Delays.push_back(
          options.Delay || options.Fps ? -1 : static_cast<int>(std::lround(elapsed / 10.0)) - from);
    }
    return frames;
  }
  const TPictureBitmap source(*picture->Graphic());
  frames.Pictures.push_back(CapturedBitmap(options, source.Bitmap()));
  frames.Delays.push_back(-1);
  return frames;
}

int ConvertAnimation(const ConvertOptions& options, TProgressLine& progress, TReplacingFile& out) {
  TAnimationOptimizer optimizer(AnimationOptionsOf(options));
  const auto count = static_cast<int>(options.Inputs.size());
  // Inputs are read a batch at a time, one per thread, and taken in order.
  const int batch = ThreadsFor(options.Threads);
  std::optional<int> inputLoop;
  std::vector<TAnimationPicture> pictures;
  std::vector<int> given;
  for (int first = 0; first < count; first += batch) {
    const int n = std::min(batch, count - first);
    progress.Show(Format("[%d/%d] %s: Reading...", first + 1, count,
                         options.Inputs[static_cast<std::size_t>(first)].c_str()));
    std::vector<TInputFrames> read(static_cast<std::size_t>(n));
    std::vector<std::unique_ptr<Exception>> failures(static_cast<std::size_t>(n));
    ParallelFor(n, options.Threads, [&](int i) {
      const auto at = static_cast<std::size_t>(i);
      try {
        read[at] = Captured(options, options.Inputs[static_cast<std::size_t>(first + i)]);
      } catch (const Exception& e) {
        failures[at] = e.Clone();
      }
    });
    for (int i = 0; i < n; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (failures[at] != nullptr) {
        progress.Finish();
        FailWithInput(options.Inputs[static_cast<std::size_t>(first + i)], *failures[at]);
      }
      if (!inputLoop) inputLoop = read[at].LoopCount;
      for (std::size_t f = 0; f < read[at].Pictures.size(); ++f) {
        optimizer.Add(std::move(read[at].Pictures[f]), 0);
        given.push_back(read[at].Delays[f]);
      }
    }
  }
  // The delays the options give, for the frames that bring none of their own.
  const std::vector<int> delays = FrameDelays(options, static_cast<int>(given.size()));
  for (std::size_t f = 0; f < given.size(); ++f)
    optimizer.SetDelay(static_cast<int>(f), given[f] >= 0 ? given[f] : delays[f]);
  TAnimationOptions animation = AnimationOptionsOf(options);
  animation.LoopCount = options.Loop.value_or(inputLoop.value_or(0));
  optimizer.SetOptions(animation);
  if (options.MaxSize) {
    const int status = WriteWithin(optimizer, options, progress, out);
    progress.Finish();
    return status;
  }
  progress.Show(options.Output + ": " + gifmsg::sConverting);
  Write(out, Made(optimizer, animation));
  progress.Finish();
  return 0;
}

bool IsAnimatedWebPFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 21> head{};
  file.read(head.data(), head.size());
  // RIFF, its size, WEBP, the extended header VP8X, its size, its flags.
  return file.gcount() == static_cast<std::streamsize>(head.size()) &&
         std::string(head.data(), 4) == "RIFF" && std::string(head.data() + 8, 4) == "WEBP" &&
         std::string(head.data() + 12, 4) == "VP8X" &&
         (static_cast<unsigned char>(head[20]) & kWebPAnimationFlag) != 0;
}

}  // namespace pixolo::tool
