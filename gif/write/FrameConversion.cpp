/*
 * Fills a GIF frame from a bitmap or another graphic: the pixels become one-byte indexes and the
 * colours go into the frame's local table. FromGraphic brings other pictures into bitmap form and
 * hands them to FromBitmap, which checks the size, sets the bounds, reduces anything deeper than 8
 * bits and imports the result by its bit depth. Transparency comes after the import, because it
 * rewrites indexes and table entries that must already be there. It ends in MaskToTransparency,
 * whether the mask came with the bitmap, from an icon or from two drawings of a metafile. Progress
 * goes to the owning image, if there is one.
 */
#include "gif/write/FrameConversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "gif/model/GIFException.h"
#include "gif/model/GIFGraphicControlExtension.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFSubImage.h"
#include "gif/write/ReduceToPalette.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Icon.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Metafile.h"

namespace pixolo {

namespace {

constexpr int kProgressRowStep = 32;

struct ReductionSettings {
  TGIFReductionMethod Method;
  TGIFDitherKind Dither;
  int BitCount;
};

// A frame that belongs to no image yet is converted with the global defaults.
ReductionSettings SettingsOf(const TGIFImage* image) {
  if (image != nullptr) return {image->ReductionMethod, image->DitherKind, image->ReductionBitCount};
  const TGIFImageDefaults& defaults = GIFImageDefaults();
  return {defaults.ReductionMethod, defaults.DitherKind, defaults.ReductionBitCount};
}

// Refuses, before anything is allocated, a picture that no frame can hold or
// whose pixels the picture's budget has no room for.
void CheckFrameSize(const TGIFSubImage& frame, int width, int height) {
  if (width > kMaxFrameSide || height > kMaxFrameSide) RaiseGIFError(FailureKind::GIFInvalidDimensions);
  // Multiplied in 64 bits: sides of 50000 make 2,500,000,000 pixels, more than an int holds.
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const TGIFImage* image = frame.OwnerImage();
  // An index takes one byte, so the pixel count can be compared with the memory budget directly.
  // Without an image the whole default budget counts as free.
  const std::int64_t room = image != nullptr ? image->MaxPixelMemory() - image->PixelMemoryInUse()
                                             : GIFImageDefaults().MaxPixelMemory;
  if (pixels > room) throw EOutOfMemory();
}

// Reads a mask row by row as 0 (opaque) and 1 (transparent). Monochrome and
// 8-bit masks are read as they stand; any other is matched to 8 bits once.
class TMaskRows {
 public:
  // A mask of 1 or 8 bits is only pointed to and must outlive this object; a converted one is
  // owned here, and the caller's mask keeps its format.
  explicit TMaskRows(const TBitmap& mask) : mask_(&mask) {
    if (mask.BitCount() == 1 || mask.BitCount() == 8) return;
    converted_ = std::make_unique<TBitmap>();
    converted_->Assign(&mask);
    converted_->SetPixelFormat(TPixelFormat::pf8bit);
    mask_ = converted_.get();
  }

  int Width() const { return mask_->Width(); }
  int Height() const { return mask_->Height(); }

  // The first n values of row y (n at most Width()).
  void Read(int y, int n, std::uint8_t* out) const {
    const std::uint8_t* row = mask_->ScanLine(y);
    if (mask_->BitCount() == 1) {
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
      for (int x = 0; x < n; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    } else {
      // The value tested is the palette index, not its colour: index 0 is opaque whatever colour
      // it stands for.
      for (int x = 0; x < n; ++x) out[x] = row[x] != 0 ? 1 : 0;
    }
  }

 private:
  const TBitmap* mask_;
  std::unique_ptr<TBitmap> converted_;
};

// Calls visit(pixelRow, maskRow, width) for every row of the frame; outside
// the mask's area the mask reads 0.
template <class Visit>
void ForEachMaskedRow(TGIFSubImage& frame, const TMaskRows& mask, Visit visit) {
  const int width = frame.FrameWidth();
  // The buffer starts as zeros and no more than the overlap is ever written, so with a mask 20
  // wide on a frame 32 wide, columns 20 to 31 stay opaque.
  const int overlap = std::clamp(mask.Width(), 0, width);
  std::vector<std::uint8_t> masked(static_cast<std::size_t>(width), 0);
  for (int y = 0; y < frame.FrameHeight(); ++y) {
    if (y < mask.Height()) {
      mask.Read(y, overlap, masked.data());
    } else {
      // Below the mask the buffer still holds the mask's last row, which would otherwise be
      // repeated down to the frame's bottom.
      std::fill_n(masked.begin(), overlap, 0);
    }
    visit(frame.PixelRow(y), masked.data(), width);
  }
}

int SquaredDistance(const TGIFColor& a, const TGIFColor& b) {
  const int red = a.Red - b.Red;
  const int green = a.Green - b.Green;
  const int blue = a.Blue - b.Blue;
  // At most 3 * 255 * 255 = 195075, well within an int.
  return red * red + green * green + blue * blue;
}

// The table needs at least two entries for there to be another one. GiveUpLeastUsedColour asks
// only when the table is full.
int NearestOtherEntry(const TGIFColorMap& colors, int entry) {
  const TGIFColor colour = colors.Triple(entry);
  int best = entry == 0 ? 1 : 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < colors.EntryCount(); ++i) {
    if (i == entry) continue;
    const int distance = SquaredDistance(colour, colors.Triple(i));
    // The strict comparison keeps the lowest index among equally near entries.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

const std::uint8_t* Row(const TBitmap& bitmap, int y) {
  return bitmap.ScanLine(y);
}

// Indexes of kBits each, packed from the high bits of a byte down.
template <int kBits, class ReportRow>
void UnpackRows(TGIFSubImage& frame, const TBitmap& bitmap, ReportRow reportRow) {
  constexpr int kPerByte = 8 / kBits;
  constexpr int kMask = (1 << kBits) - 1;
  const int width = frame.FrameWidth();
  for (int y = 0; y < frame.FrameHeight(); ++y) {
    reportRow(y);
    const std::uint8_t* in = Row(bitmap, y);
    std::uint8_t* out = frame.PixelRow(y);
    // With 4 bits, pixel 5 is the low half of byte 2 (shift 0); with 1 bit it is bit 2 of byte 0.
    for (int x = 0; x < width; ++x)
      out[x] =
          static_cast<std::uint8_t>((in[x / kPerByte] >> ((kPerByte - 1 - x % kPerByte) * kBits)) & kMask);
  }
}

}  // namespace

// Tries one way of getting the pixels and falls back on the other. Only a failure of type
// Exception leads to the second attempt, which runs outside the try block, so its own failure
// reaches the caller.
void TakePicture(TBitmap& bitmap, TGraphic& picture, bool drawFirst) {
  try {
    if (drawFirst) {
      RenderToBitmap(bitmap, picture);
    } else {
      bitmap.Assign(&picture);
    }
    return;
  } catch (const Exception&) {
  }
  if (drawFirst) {
    bitmap.Assign(&picture);
  } else {
    RenderToBitmap(bitmap, picture);
  }
}

// --- pictures into frames -----------------------------------------------------------

void TFrameConversion::FromBitmap(TBitmap& source) {
  // The reset comes before the checks, so an empty or refused picture leaves the frame reset, not
  // as it was before.
  frame_.ResetFrame();
  if (source.Empty()) return;
  const int width = source.Width();
  const int height = source.Height();
  CheckFrameSize(frame_, width, height);
  // The position is kept and only the size changes. The imports below take their width and height
  // from the frame, so bounds and pixels must be in place before them.
  frame_.ApplyBounds(frame_.FrameLeft(), frame_.FrameTop(), width, height);
  frame_.EnsurePixels();
  std::unique_ptr<TBitmap> reduced;
  // Up to 8 bits the source keeps its own indexes and palette; deeper sources are reduced with the
  // settings of the image or the defaults.
  if (source.BitCount() > 8) {
    const ReductionSettings settings = SettingsOf(frame_.OwnerImage());
    reduced = ReduceToPalette(source, settings.Method, settings.Dither, nullptr, settings.BitCount);
  }
  ReportProgress(TProgressStage::psStarting, 0);
  try {
    // An empty reduction (no palette to reduce to) leaves the frame its size only.
    if (reduced == nullptr || !reduced->Empty()) Import(reduced != nullptr ? *reduced : source);
    // The mask is the source's, as the reduced bitmap is a separate one. It has to follow the
    // import, which would overwrite the marked pixels.
    if (source.Transparent()) MaskToTransparency(source.MaskHandle());
  } catch (...) {
    // Held on to because the report below may itself throw. A listener told of the start thus
    // hears of the end on failure too, with 0 percent instead of 100.
    const std::exception_ptr failure = std::current_exception();
    try {
      ReportProgress(TProgressStage::psEnding, 0);
    } catch (...) {
      // The conversion's own failure is the one the caller hears of.
    }
    std::rethrow_exception(failure);
  }
  ReportProgress(TProgressStage::psEnding, 100);
}

void TFrameConversion::FromGraphic(TGraphic& source) {
  frame_.ResetFrame();
  if (source.Empty()) return;
  // Checked here as well as in FromBitmap, since drawing the picture would already allocate a
  // bitmap of its full size.
  CheckFrameSize(frame_, source.Width(), source.Height());
  if (auto* jpeg = dynamic_cast<TJPEGImage*>(&source)) {
    // A photograph's decoded pixels are read where they are instead of being
    // copied only to be read once; reading them changes nothing.
    FromBitmap(const_cast<TBitmap&>(jpeg->Bitmap()));
    return;
  }
  auto* icon = dynamic_cast<TIcon*>(&source);
  auto* metafile = dynamic_cast<TMetafile*>(&source);
  {
    // Confined to a block so that this bitmap is gone before a metafile is drawn twice more for
    // its transparency.
    TBitmap bitmap;
    TakePicture(bitmap, source, icon != nullptr || metafile != nullptr);
    FromBitmap(bitmap);
  }
  TIconInfo info;
  // An icon that was handed over as a bitmap brought its mask along already.
  if (icon != nullptr && !frame_.IsTransparent() && GetIconInfo(*icon, info) && info.Mask != nullptr)
    MaskToTransparency(*info.Mask);
  if (metafile != nullptr) MetafileTransparency(*metafile);
}

void TFrameConversion::Import(TBitmap& bitmap) {
  switch (bitmap.BitCount()) {
    case 1:
      ImportIndexed1(bitmap);
      return;
    case 4:
      ImportIndexed4(bitmap);
      return;
    case 8:
      ImportIndexed8(bitmap);
      return;
    case 24:
      ImportTrueColour(bitmap);
      return;
    default: {
      // The conversion to 24 bits is done on a copy, so the bitmap handed in keeps its format.
      TBitmap trueColour;
      trueColour.Assign(&bitmap);
      trueColour.SetPixelFormat(TPixelFormat::pf24bit);
      ImportTrueColour(trueColour);
    }
  }
}

// --- imports --------------------------------------------------------------------------

void TFrameConversion::ImportIndexed8(TBitmap& bitmap) {
  TGIFLocalColorMap& colors = frame_.LocalColors();
  // A device bitmap gives its colours through its palette, any other 8-bit bitmap through the
  // colour table behind its canvas.
  if (bitmap.PixelFormat() == TPixelFormat::pfDevice) {
    colors.TakePalette(bitmap.GetPalette());
  } else {
    colors.TakeDIBColors(bitmap.Canvas());
  }
  const auto width = static_cast<std::size_t>(frame_.FrameWidth());
  for (int y = 0; y < frame_.FrameHeight(); ++y) {
    ReportRow(y);
    // Copies exactly the frame's width, so padding at the end of a bitmap row stays behind.
    std::memcpy(frame_.PixelRow(y), Row(bitmap, y), width);
  }
}

void TFrameConversion::ImportIndexed4(TBitmap& bitmap) {
  frame_.LocalColors().TakePalette(bitmap.GetPalette());
  UnpackRows<4>(frame_, bitmap, [this](int row) { ReportRow(row); });
}

void TFrameConversion::ImportIndexed1(TBitmap& bitmap) {
  frame_.LocalColors().TakePalette(bitmap.GetPalette());
  UnpackRows<1>(frame_, bitmap, [this](int row) { ReportRow(row); });
}

void TFrameConversion::ImportTrueColour(const TBitmap& bitmap) {
  // The most recent colours, searched from the latest backwards: runs and
  // small areas of one colour cost no search of the table.
  struct Slot {
    std::uint32_t Colour = 0;
    // -1 marks a slot not yet used, which also ends the search.
    int Index = -1;
  };
  constexpr int kSlots = 8;
  std::array<Slot, kSlots> cache{};
  int last = 0;
  TGIFLocalColorMap& colors = frame_.LocalColors();
  const int width = frame_.FrameWidth();
  for (int y = 0; y < frame_.FrameHeight(); ++y) {
    ReportRow(y);
    const std::uint8_t* in = Row(bitmap, y);
    std::uint8_t* out = frame_.PixelRow(y);
    for (int x = 0; x < width; ++x, in += 3) {
      // Blue is in the low byte here. This value is just a key for the cache; the table gets its
      // colour from RGB below.
      const std::uint32_t colour = in[0] | (in[1] << 8) | (in[2] << 16);
      int slot = last;
      // Walks backwards from the last slot used, 0 being followed by 7, until it meets the colour,
      // an unused slot or its starting point. After a hit on an older slot, an unused one may end
      // the walk before newer slots are seen; that costs a table search but gives no wrong index.
      while (cache[static_cast<std::size_t>(slot)].Index >= 0 &&
             cache[static_cast<std::size_t>(slot)].Colour != colour) {
        slot = (slot + kSlots - 1) % kSlots;
        if (slot == last) break;
      }
      const Slot& found = cache[static_cast<std::size_t>(slot)];
      if (found.Index >= 0 && found.Colour == colour) {
        out[x] = static_cast<std::uint8_t>(found.Index);
        // The slot found becomes the next starting point, so the rest of a run matches at the
        // first comparison.
        last = slot;
        continue;
      }
      // The pixel's bytes are blue, green, red.
      const int index = colors.AppendUniqueColor(RGB(in[2], in[1], in[0]));
      // A new colour takes the slot after the last one used and replaces what was there, so the
      // first colour of a frame goes into slot 1, not 0.
      last = (last + 1) % kSlots;
      cache[static_cast<std::size_t>(last)] = {colour, index};
      out[x] = static_cast<std::uint8_t>(index);
    }
  }
}

// --- transparency ---------------------------------------------------------------------

void TFrameConversion::MaskToTransparency(const TBitmap& mask) {
  TGIFLocalColorMap& colors = frame_.LocalColors();
  // Compacted before the count is looked at: with room left, transparency gets an entry of its
  // own, and only a table that is still full has to give up a colour.
  colors.CompactByUse();
  if (colors.EntryCount() == 0) return;
  int index = -1;
  if (colors.EntryCount() < kMaxColors) {
    index = colors.AppendColor(clBlack);
    // When the mask covers no pixel of the frame, the added entry is taken out again and the frame
    // stays without a control extension.
    if (!MarkTransparent(mask, index)) {
      colors.RemoveColor(index);
      return;
    }
  } else {
    // A negative answer means that no pixel is masked. Otherwise no opaque pixel uses the index
    // any more, so it can stand for transparency alone.
    index = GiveUpLeastUsedColour(mask);
    if (index < 0) return;
    MarkTransparent(mask, index);
  }
  auto control = std::make_unique<TGIFGraphicControlExtension>(&frame_);
  control->SetHasTransparency(true);
  control->SetTransparentIndex(static_cast<std::uint8_t>(index));
  frame_.ExtensionBlocks().Append(std::move(control));
  // Whatever bitmap and mask the frame holds were made before these indexes changed, so they are
  // dropped once the change is complete.
  frame_.DropBitmap();
  frame_.DropMask();
}

bool TFrameConversion::MarkTransparent(const TBitmap& mask, int index) {
  bool marked = false;
  const auto value = static_cast<std::uint8_t>(index);
  ForEachMaskedRow(frame_, TMaskRows(mask), [&](std::uint8_t* pixels, const std::uint8_t* masked, int n) {
    for (int x = 0; x < n; ++x) {
      if (masked[x] == 0) continue;
      pixels[x] = value;
      marked = true;
    }
  });
  return marked;
}

int TFrameConversion::GiveUpLeastUsedColour(const TBitmap& mask) {
  const TMaskRows rows(mask);
  // Masked pixels are left out of the count: they are about to take the transparent index, so
  // their present colours do not matter.
  std::array<std::int64_t, kMaxColors> opaqueUse{};
  bool anyMasked = false;
  ForEachMaskedRow(frame_, rows, [&](std::uint8_t* pixels, const std::uint8_t* masked, int n) {
    for (int x = 0; x < n; ++x) {
      if (masked[x] != 0) {
        anyMasked = true;
      } else {
        ++opaqueUse[pixels[x]];
      }
    }
  });
  // Leaves before any pixel or table entry has been touched.
  if (!anyMasked) return -1;
  TGIFLocalColorMap& colors = frame_.LocalColors();
  // Starts at the last entry and moves on a strictly smaller count, so the highest index wins a
  // tie: if entries 254 and 3 are unused and 255 has 5 pixels, 254 is given up.
  int least = colors.EntryCount() - 1;
  for (int i = least - 1; i >= 0; --i)
    if (opaqueUse[static_cast<std::size_t>(i)] < opaqueUse[static_cast<std::size_t>(least)]) least = i;
  // An unused entry can go at no cost. One in use first hands its opaque pixels to the nearest
  // other colour, or they would turn transparent with it.
  if (opaqueUse[static_cast<std::size_t>(least)] > 0) {
    const auto from = static_cast<std::uint8_t>(least);
    const auto to = static_cast<std::uint8_t>(NearestOtherEntry(colors, least));
    // Only the pixels the mask leaves opaque: the others become transparent anyway.
    ForEachMaskedRow(frame_, rows, [&](std::uint8_t* pixels, const std::uint8_t* masked, int n) {
      for (int x = 0; x < n; ++x)
        if (masked[x] == 0 && pixels[x] == from) pixels[x] = to;
    });
  }
  return least;
}

void TFrameConversion::MetafileTransparency(TGraphic& metafile) {
  TBitmap overWhite;
  RenderOnColour(overWhite, metafile, clWhite);
  {
    // The black drawing lives only in this block, so its memory is free again before the format
    // conversion.
    TBitmap overBlack;
    RenderOnColour(overBlack, metafile, clBlack);
    const TRect whole = Rect(0, 0, overWhite.Width(), overWhite.Height());
    // cmSrcInvert combines the two by exclusive or: a pixel painted the same in both gives 0, and
    // an untouched one gives white xor black, 0xFFFFFF.
    overWhite.Canvas().StretchBlt(whole, overBlack, whole, cmSrcInvert);
  }
  // 0 where the metafile painted; matched to 8 bits in place, not in a copy.
  overWhite.SetPixelFormat(TPixelFormat::pf8bit);
  // The mask reader takes index 0 as opaque, so this relies on black being matched to entry 0.
  MaskToTransparency(overWhite);
}

// --- progress -------------------------------------------------------------------------

void TFrameConversion::ReportProgress(TProgressStage stage, int percent) {
  TGIFImage* image = frame_.OwnerImage();
  if (image == nullptr) return;
  // A redraw is asked for only with the final report, and only if the image says its palette was
  // modified.
  const bool redraw = stage == TProgressStage::psEnding && image->PaletteModified();
  image->Progress(&frame_, stage, static_cast<std::uint8_t>(percent), redraw, TRect{}, gifmsg::sConverting);
}

void TFrameConversion::ReportRow(int row) {
  // Reports at rows 0, 32, 64 and so on, which keeps the calls few. Row 32 of 200 gives 16
  // percent.
  if (row % kProgressRowStep == 0)
    ReportProgress(TProgressStage::psRunning, MulDiv(row, 100, frame_.FrameHeight()));
}

// --- renderings -----------------------------------------------------------------------

void RenderToBitmap(TBitmap& bitmap, TGraphic& picture) {
  // No background is filled in, unlike in RenderOnColour: where the picture paints nothing, the
  // pixels stay as Recreate left them.
  bitmap.Recreate(picture.Width(), picture.Height(), TPixelFormat::pf24bit, nullptr);
  if (!bitmap.Empty()) bitmap.Canvas().Draw(0, 0, picture);
}

void RenderOnColour(TBitmap& bitmap, TGraphic& picture, TColor colour) {
  bitmap.Recreate(picture.Width(), picture.Height(), TPixelFormat::pf24bit, nullptr);
  if (bitmap.Empty()) return;
  TCanvas& canvas = bitmap.Canvas();
  // The fill must come before the drawing, so that the colour shows only where the picture leaves
  // it uncovered. MetafileTransparency depends on that.
  canvas.Brush().Color = colour;
  canvas.FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
  canvas.Draw(0, 0, picture);
}

}  // namespace pixolo
