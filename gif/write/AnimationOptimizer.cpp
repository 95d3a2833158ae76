#include "gif/write/AnimationOptimizer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gif/model/GIFApplicationExtension.h"
#include "gif/model/GIFGraphicControlExtension.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/render/DIB.h"
#include "gif/write/AnimationPlan.h"
#include "gif/write/ColorHistogram.h"
#include "gif/write/LossyLZW.h"
#include "gif/write/PaletteFitter.h"
#include "gif/write/ParallelFor.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"
#include "toolkit/Streams.h"

namespace pixolo {

using animation::kClear;
static_assert(TAnimationPicture::kTransparentPixel == kClear);
using animation::TFramePlan;
using animation::TScreen;

namespace {

constexpr int kFewestColours = 2;
constexpr int kMostColours = 256;
// A frame gets a table of its own when the shared palette serves what changes
// in it at least this many times worse than the animation on average ...
constexpr double kFarWorse = 4.0;
// ... and its own table would halve that error (3 dB).
constexpr double kOwnTableGain = 2.0;
// ... and at least this share of its screen changes (a cut to a new scene).
constexpr double kSceneShare = 0.25;
// The shared palette's error on a frame is judged from every so many pixels.
constexpr std::size_t kErrorSampleStep = 7;

using TEntries = std::vector<TPaletteEntry>;

std::uint32_t RgbOf(const TPaletteEntry& e) {
  return static_cast<std::uint32_t>(e.peRed) << 16 | static_cast<std::uint32_t>(e.peGreen) << 8 | e.peBlue;
}

TPaletteEntry EntryOf(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
          static_cast<std::uint8_t>(rgb), 0};
}

int DistanceOf(std::uint32_t rgb, const TPaletteEntry& e) {
  const int r = static_cast<int>(rgb >> 16) - e.peRed;
  const int g = static_cast<int>((rgb >> 8) & 0xFF) - e.peGreen;
  const int b = static_cast<int>(rgb & 0xFF) - e.peBlue;
  return r * r + g * g + b * b;
}

// The palette fitted to the colours of a histogram: exactly its colours when
// they are few enough.
TEntries FittedEntries(const TColorHistogram& histogram, int colours, int threads) {
  TEntries entries;
  const std::vector<std::uint32_t> few = histogram.FewColors(colours);
  if (!few.empty()) {
    for (const std::uint32_t rgb : few) entries.push_back(EntryOf(rgb));
  } else {
    for (const TPaletteEntry& e :
         FitPaletteEntries(histogram.Points(), colours, TPaletteFitter::kDefaultRounds, threads))
      if (std::find(entries.begin(), entries.end(), e) == entries.end()) entries.push_back(e);
  }
  if (entries.empty()) entries.push_back({0, 0, 0, 0});
  return entries;
}

// Whether picture k's pixel at differs from picture k - 1's: every pixel of the first.
bool Changes(const std::vector<TScreen>& pictures, std::size_t k, std::size_t at) {
  return k == 0 || pictures[k][at] != pictures[k - 1][at];
}

// Whether row y of picture k is as it was in picture k - 1: most rows of a
// screen recording are, and a row compared whole costs far less than its
// pixels one by one.
bool RowStill(const std::vector<TScreen>& pictures, std::size_t k, int y, int width) {
  if (k == 0) return false;
  const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  return std::memcmp(pictures[k].data() + row, pictures[k - 1].data() + row,
                     static_cast<std::size_t>(width) * sizeof(std::uint32_t)) == 0;
}

// The indexes of a palette's colours.
class TIndexOf {
 public:
  explicit TIndexOf(const TEntries& entries) {
    keys_.fill(kNoColour);
    // From the end, so that of equal entries the lowest index stays.
    for (std::size_t i = entries.size(); i-- > 0;) {
      std::size_t at = SlotOf(RgbOf(entries[i]));
      while (keys_[at] != kNoColour && keys_[at] != RgbOf(entries[i])) at = (at + 1) & kMask;
      keys_[at] = RgbOf(entries[i]);
      values_[at] = static_cast<std::uint8_t>(i);
    }
  }
  // -1 when the colour is not in the palette. An open-addressing table of
  // four times the palette's size: it is asked for every pixel of a frame.
  int operator()(std::uint32_t rgb) const {
    for (std::size_t at = SlotOf(rgb);; at = (at + 1) & kMask) {
      if (keys_[at] == rgb) return values_[at];
      if (keys_[at] == kNoColour) return -1;
    }
  }

 private:
  static constexpr std::size_t kSlots = 1024;
  static constexpr std::size_t kMask = kSlots - 1;
  // No colour of 24 bits.
  static constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;
  static std::size_t SlotOf(std::uint32_t rgb) { return (rgb * 0x9E3779B1u) >> 22; }

  std::array<std::uint32_t, kSlots> keys_;
  std::array<std::uint8_t, kSlots> values_{};
};
}  // namespace

TAnimationOptimizer::TAnimationOptimizer(const TAnimationOptions& options) : options_(options) {}

void TAnimationOptimizer::Grow(int width, int height) {
  width = std::max({width, width_, 1});
  height = std::max({height, height_, 1});
  if (width == width_ && height == height_) return;
  for (TScreen& pixels : pictures_) {
    TScreen grown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kClear);
    for (int y = 0; y < height_; ++y)
      std::copy_n(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_), width_,
                  grown.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    pixels = std::move(grown);
  }
  width_ = width;
  height_ = height;
}

TAnimationOptimizer::~TAnimationOptimizer() = default;

int TAnimationOptimizer::FrameCount() const {
  return static_cast<int>(pictures_.size());
}

TAnimationPicture TAnimationOptimizer::Capture(const TBitmap& picture) {
  TAnimationPicture taken;
  taken.Width = picture.Width();
  taken.Height = picture.Height();
  taken.Pixels.assign(static_cast<std::size_t>(taken.Width) * static_cast<std::size_t>(taken.Height), kClear);
  if (picture.Empty()) return taken;
  const TBitmap* mask = picture.Transparent() ? &const_cast<TBitmap&>(picture).MaskHandle() : nullptr;
  TDIBReader reader(picture, TPixelFormat::pf24bit);
  for (int y = 0; y < taken.Height; ++y) {
    const std::uint8_t* row = reader.ReadRow(y);
    const std::uint8_t* bits = mask != nullptr ? mask->ScanLine(y) : nullptr;
    std::uint32_t* out =
        taken.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(taken.Width);
    for (int x = 0; x < taken.Width; ++x) {
      if (bits != nullptr && ((bits[x / 8] >> (7 - x % 8)) & 1) != 0) continue;
      out[x] = static_cast<std::uint32_t>(row[3 * x + 2]) << 16 |
               static_cast<std::uint32_t>(row[3 * x + 1]) << 8 | row[3 * x];
    }
  }
  return taken;
}

void TAnimationOptimizer::Add(const TBitmap& picture, int delay) {
  Add(Capture(picture), delay);
}

void TAnimationOptimizer::Add(TAnimationPicture picture, int delay) {
  Grow(picture.Width, picture.Height);
  if (picture.Width == width_ && picture.Height == height_) {
    pictures_.push_back(std::move(picture.Pixels));
  } else {
    TScreen pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kClear);
    for (int y = 0; y < picture.Height; ++y)
      std::copy_n(
          picture.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width),
          picture.Width, pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_));
    pictures_.push_back(std::move(pixels));
  }
  delays_.push_back(delay);
}

namespace {

// One pass of the optimiser over the pictures with one set of options.
class TAnimationWriter {
 public:
  TAnimationWriter(const std::vector<TScreen>& pictures, int width, int height,
                   const TAnimationOptions& options)
      : pictures_(pictures), width_(width), height_(height), options_(options) {}

  void WriteInto(TGIFImage& gif, const std::vector<int>& delays);

 private:
  struct TFrameColours {
    const TEntries* Palette = nullptr;
    bool Own = false;  // a table of the frame's own
  };
  struct TFrameData {
    std::vector<std::uint8_t> Pixels;
    bool UsesTransparency = false;
  };

  std::size_t Size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }
  void FitShared();
  void ChooseTables();
  void Reduce();
  TScreen MapPicture(std::size_t k, const TEntries& palette, bool keepStill) const;
  TScreen MapNearest(std::size_t k, const TEntries& palette, bool keepStill) const;
  // The nearest-colour search of a palette, built whole before the threads
  // share it.
  TNearestColor& SearchOf(const TEntries& palette) const;
  TFrameData Encode(std::size_t k, const TFramePlan& plan) const;

  const std::vector<TScreen>& pictures_;
  int width_;
  int height_;
  TAnimationOptions options_;
  TEntries shared_;
  std::vector<TColorPoint> sharedPoints_;
  std::vector<TEntries> own_;
  std::vector<TFrameColours> colours_;
  std::vector<TScreen> shown_;
  std::vector<std::pair<const TEntries*, std::unique_ptr<TNearestColor>>> searches_;
};

TNearestColor& TAnimationWriter::SearchOf(const TEntries& palette) const {
  for (const auto& [entries, search] : searches_)
    if (entries == &palette) return *search;
  // Reduce builds every search before the threads start.
  throw EInvalidGraphicOperation(msg::SInvalidGraphicOperation);
}

void TAnimationWriter::FitShared() {
  // The first picture, then what changes: a pixel that stays as it was is
  // drawn once, and the palette is for what is drawn.
  // The frames are counted in as many runs as there are threads, which are
  // merged in their order (the histogram is the same whatever the order).
  const int parts = std::clamp(ThreadsFor(options_.Threads), 1, static_cast<int>(pictures_.size()));
  std::vector<std::unique_ptr<TColorHistogram>> counted(static_cast<std::size_t>(parts));
  ParallelFor(parts, options_.Threads, [&](int part) {
    auto histogram = std::make_unique<TColorHistogram>();
    const std::size_t n = pictures_.size();
    for (std::size_t k = n * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
         k < n * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts); ++k) {
      for (int y = 0; y < height_; ++y) {
        if (RowStill(pictures_, k, y, width_)) continue;
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (std::size_t at = row; at < row + static_cast<std::size_t>(width_); ++at) {
          const std::uint32_t rgb = pictures_[k][at];
          if (rgb != kClear && Changes(pictures_, k, at)) histogram->AddColor(rgb);
        }
      }
    }
    counted[static_cast<std::size_t>(part)] = std::move(histogram);
  });
  TColorHistogram& histogram = *counted[0];
  for (std::size_t part = 1; part < counted.size(); ++part) histogram.Merge(*counted[part]);
  const int colours = std::clamp(options_.Colors, kFewestColours, kMostColours);
  // One entry stays free for the transparent index.
  shared_ = FittedEntries(histogram, colours - 1, options_.Threads);
  sharedPoints_ = histogram.Points();
}

void TAnimationWriter::ChooseTables() {
  const std::size_t n = pictures_.size();
  colours_.assign(n, {&shared_, false});
  own_.assign(n, {});
  // The shared palette's error on each frame's changed pixels.
  std::vector<double> error(n, 0);
  std::vector<std::int64_t> changed(n, 0);
  // The shared palette's search, made here for the cells of its histogram's
  // colours, serves the mapping too.
  auto prepared = std::make_unique<TNearestColor>(shared_);
  std::vector<std::uint32_t> pointColours;
  pointColours.reserve(sharedPoints_.size());
  for (const TColorPoint& p : sharedPoints_)
    pointColours.push_back(static_cast<std::uint32_t>(p.Red) << 16 |
                           static_cast<std::uint32_t>(p.Green) << 8 | static_cast<std::uint32_t>(p.Blue));
  prepared->PrepareAll(pointColours, options_.Threads);
  const TNearestColor& nearestShared = *prepared;
  searches_.clear();
  searches_.emplace_back(&shared_, std::move(prepared));
  ParallelFor(static_cast<int>(n), options_.Threads, [&](int frame) {
    const auto k = static_cast<std::size_t>(frame);
    // Summed here and stored once: neighbouring frames' sums share a cache
    // line, and their threads would take it from each other at every pixel.
    double frameError = 0;
    std::int64_t frameChanged = 0;
    for (std::size_t at = 0; at < Size(); at += kErrorSampleStep) {
      const std::uint32_t rgb = pictures_[k][at];
      if (rgb == kClear || !Changes(pictures_, k, at)) continue;
      const std::uint8_t index = nearestShared.FindShared(
          static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
      frameError += DistanceOf(rgb, shared_[index]);
      ++frameChanged;
    }
    error[k] = frameError;
    changed[k] = frameChanged;
  });
  double totalError = 0;
  std::int64_t totalChanged = 0;
  for (std::size_t k = 0; k < n; ++k) totalError += error[k], totalChanged += changed[k];
  const double average = totalChanged > 0 ? totalError / static_cast<double>(totalChanged) : 0;
  const int colours = std::clamp(options_.Colors, kFewestColours, kMostColours) - 1;
  ParallelFor(static_cast<int>(n), options_.Threads, [&](int i) {
    const auto k = static_cast<std::size_t>(i);
    if (changed[k] < static_cast<std::int64_t>(kSceneShare * static_cast<double>(Size() / kErrorSampleStep)))
      return;
    const double mean = error[k] / static_cast<double>(changed[k]);
    if (mean <= kFarWorse * average || mean == 0) return;
    TColorHistogram histogram;
    for (std::size_t at = 0; at < Size(); ++at)
      if (pictures_[k][at] != kClear) histogram.AddColor(pictures_[k][at]);
    TEntries own = FittedEntries(histogram, colours, 1);
    TNearestColor nearest(own);
    double ownError = 0;
    for (std::size_t at = 0; at < Size(); at += kErrorSampleStep) {
      const std::uint32_t rgb = pictures_[k][at];
      if (rgb == kClear || !Changes(pictures_, k, at)) continue;
      ownError +=
          DistanceOf(rgb, own[nearest.Find(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                                           static_cast<int>(rgb & 0xFF))]);
    }
    if (ownError * kOwnTableGain < error[k]) own_[k] = std::move(own);
  });
  for (std::size_t k = 0; k < n; ++k)
    if (!own_[k].empty()) colours_[k] = {&own_[k], true};
}

// Picture k mapped onto palette: the pixels that stay as the picture before
// had them are left for the caller (kClear here) when keepStill, and take no
// part in the diffusion.
TScreen TAnimationWriter::MapPicture(std::size_t k, const TEntries& palette, bool keepStill) const {
  TScreen shown(Size(), kClear);
  // The first picture, and a new scene on a table of its own, are dithered
  // as stills; later frames map what moves to the nearest colour: diffusion
  // there would put a new noise into every frame of a moving area, which
  // shows as flicker and costs bytes in each frame.
  const bool still = k == 0 || colours_[k].Own;
  if (!still || options_.Dither == TPaletteDither::pdNearest) return MapNearest(k, palette, keepStill);
  // Diffusion asks for colours the shared search was not made for: a search
  // of its own, made as they come.
  TPaletteMapper mapper(palette, width_, options_.Dither);
  std::vector<std::uint8_t> bgr(3 * static_cast<std::size_t>(width_));
  std::vector<std::uint8_t> skip((static_cast<std::size_t>(width_) + 7) / 8);
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width_));
  for (int y = 0; y < height_; ++y) {
    std::fill(skip.begin(), skip.end(), 0);
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    for (int x = 0; x < width_; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const std::uint32_t rgb = pictures_[k][at];
      bgr[3 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(rgb);
      bgr[3 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(rgb >> 8);
      bgr[3 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(rgb >> 16);
      if (rgb == kClear || (keepStill && !Changes(pictures_, k, at)))
        skip[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    mapper.MapRow(bgr.data(), skip.data(), indexes.data());
    for (int x = 0; x < width_; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const bool skipped = ((skip[static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1) != 0;
      if (!skipped) shown[at] = RgbOf(palette[indexes[static_cast<std::size_t>(x)]]);
    }
  }
  return shown;
}

// The picture's pixels to their nearest colours, one by one: no diffusion
// ties a pixel to the one before.
TScreen TAnimationWriter::MapNearest(std::size_t k, const TEntries& palette, bool keepStill) const {
  TScreen shown(Size(), kClear);
  const TNearestColor& search = SearchOf(palette);
  const TScreen& picture = pictures_[k];
  std::uint32_t last = kClear;
  std::uint32_t lastShown = kClear;
  for (std::size_t at = 0; at < Size(); ++at) {
    const std::uint32_t rgb = picture[at];
    if (rgb == kClear || (keepStill && !Changes(pictures_, k, at))) continue;
    if (rgb != last) {
      last = rgb;
      lastShown = RgbOf(palette[search.FindShared(
          static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF))]);
    }
    shown[at] = lastShown;
  }
  return shown;
}

void TAnimationWriter::Reduce() {
  const std::size_t n = pictures_.size();
  shown_.assign(n, {});
  // The shared palette's search is made (ChooseTables); a frame's own table's
  // for the cells of its picture's colours.
  for (std::size_t k = 0; k < n; ++k) {
    const TEntries* palette = colours_[k].Palette;
    if (std::any_of(searches_.begin(), searches_.end(), [&](const auto& s) { return s.first == palette; }))
      continue;
    auto search = std::make_unique<TNearestColor>(*palette);
    search->PrepareAll(pictures_[k], options_.Threads);
    searches_.emplace_back(palette, std::move(search));
  }
  // A still pixel keeps what the frame before showed when both frames share
  // the palette; each frame's changed pixels are mapped on their own.
  const auto keeps = [&](std::size_t k) { return k > 0 && colours_[k].Palette == colours_[k - 1].Palette; };
  ParallelFor(static_cast<int>(n), options_.Threads, [&](int i) {
    shown_[static_cast<std::size_t>(i)] =
        MapPicture(static_cast<std::size_t>(i), *colours_[static_cast<std::size_t>(i)].Palette,
                   keeps(static_cast<std::size_t>(i)));
  });
  // Frame after frame (each takes from the one before), a band of rows a thread.
  const int bands = std::clamp(ThreadsFor(options_.Threads), 1, height_);
  for (std::size_t k = 1; k < n; ++k) {
    if (!keeps(k)) continue;
    ParallelFor(bands, options_.Threads, [&](int band) {
      for (int y = height_ * band / bands; y < height_ * (band + 1) / bands; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        if (RowStill(pictures_, k, y, width_)) {
          // A still row is the row before, but for what is transparent.
          for (std::size_t at = row; at < row + static_cast<std::size_t>(width_); ++at)
            if (pictures_[k][at] != kClear) shown_[k][at] = shown_[k - 1][at];
          continue;
        }
        for (std::size_t at = row; at < row + static_cast<std::size_t>(width_); ++at)
          if (pictures_[k][at] != kClear && !Changes(pictures_, k, at)) shown_[k][at] = shown_[k - 1][at];
      }
    });
  }
}

// The frame's pixels: what it draws as their indexes; what stays as the
// transparent index or as its own colour's, whichever codes smaller where
// each pixel stands (LossyLZW.h).
TAnimationWriter::TFrameData TAnimationWriter::Encode(std::size_t k, const TFramePlan& plan) const {
  const TEntries& palette = *colours_[k].Palette;
  const TIndexOf indexOf(palette);
  const auto transparent = static_cast<std::uint8_t>(palette.size());
  TEntries table = palette;
  table.push_back({0, 0, 0, 0});
  TFrameData data;
  data.Pixels.resize(plan.Draw.size());
  std::vector<std::uint8_t> still(plan.Draw.size(), 0);
  std::size_t i = 0;
  for (int y = plan.Area.Top; y < plan.Area.Top + plan.Area.Height; ++y)
    for (int x = plan.Area.Left; x < plan.Area.Left + plan.Area.Width; ++x, ++i) {
      const std::uint32_t rgb = shown_[k][static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                          static_cast<std::size_t>(x)];
      const int own = rgb == kClear ? -1 : indexOf(rgb);
      // A pixel the screen shows already may be drawn again in its colour
      // (when the table has it) or left to the transparent index.
      data.Pixels[i] = own < 0 ? transparent : static_cast<std::uint8_t>(own);
      still[i] = plan.Draw[i] == 0 ? 1 : 0;
    }
  TPixelChoices choices;
  choices.Pixels = data.Pixels;
  choices.Still = still;
  choices.Transparent = transparent;
  choices.CodeSize = TGIFColorMap::BitsForColors(static_cast<int>(table.size()));
  choices.LossyLevel = options_.Lossy;
  choices.KeepFullTables = true;
  if (options_.Encoder == ekLZW) ChoosePixels(choices, table);
  data.UsesTransparency = std::find(data.Pixels.begin(), data.Pixels.end(), transparent) != data.Pixels.end();
  return data;
}

void AppendEntries(TGIFColorMap& map, const TEntries& entries) {
  for (const TPaletteEntry& e : entries) map.AppendColor(RGB(e.peRed, e.peGreen, e.peBlue));
}

void TAnimationWriter::WriteInto(TGIFImage& gif, const std::vector<int>& delays) {
  FitShared();
  ChooseTables();
  Reduce();
  const std::vector<TFramePlan> plans = animation::PlanFrames(shown_, width_, height_, options_.Threads);
  std::vector<TFrameData> data(plans.size());
  ParallelFor(static_cast<int>(plans.size()), options_.Threads, [&](int i) {
    data[static_cast<std::size_t>(i)] =
        Encode(static_cast<std::size_t>(i), plans[static_cast<std::size_t>(i)]);
  });

  gif.ResetImage();
  gif.EncoderKind = options_.Encoder;
  gif.KeepFullTables = options_.Encoder == ekLZW;
  gif.SetWidth(width_);
  gif.SetHeight(height_);
  TGIFColorMap& global = gif.Header().GlobalColors();
  AppendEntries(global, shared_);
  global.AppendColor(RGB(0, 0, 0));  // the transparent index
  for (std::size_t k = 0; k < plans.size(); ++k) {
    auto frame = std::make_unique<TGIFSubImage>(&gif);
    const animation::TArea& area = plans[k].Area;
    frame->ApplyBounds(area.Left, area.Top, area.Width, area.Height);
    frame->AllocatePixels();
    std::memcpy(frame->Pixels(), data[k].Pixels.data(), data[k].Pixels.size());
    if (colours_[k].Own) {
      AppendEntries(frame->LocalColors(), *colours_[k].Palette);
      frame->LocalColors().AppendColor(RGB(0, 0, 0));
    }
    auto control = std::make_unique<TGIFGraphicControlExtension>(frame.get());
    control->SetFrameDelay(static_cast<std::uint16_t>(std::clamp(delays[k], 0, 0xFFFF)));
    control->SetFrameDisposal(plans.size() > 1 ? plans[k].Disposal : fdKeep);
    if (data[k].UsesTransparency) {
      control->SetHasTransparency(true);
      control->SetTransparentIndex(static_cast<std::uint8_t>(colours_[k].Palette->size()));
    }
    frame->ExtensionBlocks().Append(std::move(control));
    if (k == 0 && plans.size() > 1) {
      auto loop = std::make_unique<TGIFAppExtNSLoop>(frame.get());
      loop->SetLoopCount(static_cast<std::uint16_t>(std::clamp(options_.LoopCount, 0, 0xFFFF)));
      frame->ExtensionBlocks().Insert(0, std::move(loop));
    }
    gif.AddFrame(std::move(frame));
  }
}

}  // namespace

void TAnimationOptimizer::WriteInto(TGIFImage& gif) const {
  TAnimationWriter(pictures_, width_, height_, options_).WriteInto(gif, delays_);
}

}  // namespace pixolo
