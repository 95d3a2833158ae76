/*
 * Draws on a bitmap by moving blocks of pixels with scaling, clipping, raster operations and
 * transparency. Block transfers go through BlitEngine::Run, which maps both axes to lists of
 * source pixels, then either copies row segments as bytes or lets SourceReader turn one source row
 * at a time into the target's stored values for pixels::WriteStored. Fills and single pixels
 * bypass the engine and convert their colour with StoredValue. The engine calls PixelsChanged but
 * fires no change event; that comes from TCanvas::Changed, which the higher-level methods call
 * last.
 */
#include "toolkit/Canvas.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Graphic.h"
#include "toolkit/Messages.h"
#include "toolkit/PixelRows.h"

namespace pixolo {

namespace {

// MapAxis needs more than 64 bits: with int coordinates 2i + 1 can reach about 2^33 and the source
// width about 2^32, a product near 2^65.
__extension__ using Int128 = __int128;

// The destination pixels of one axis that a blit touches, and the source pixel
// each one takes: destination start + i takes source src[i]. Pixels whose
// destination or source lies outside its bitmap are left out; the mapping is
// monotonic, so what remains is one contiguous run.
struct AxisMap {
  int destStart = 0;
  std::vector<int> src;
  int Count() const { return static_cast<int>(src.size()); }
};

// Clipping moves the start of i, not the scale, so a clipped blit picks the same source pixels as
// a whole one. Destination -2..4 from source 0..3 has dw = 6 and sw = 3; i starts at 2 and yields
// 15/12 = 1, 21/12 = 1, 27/12 = 2, 33/12 = 2, hence destStart 0 and src {1, 1, 2, 2}. An empty or
// reversed rectangle gives an empty map, so nothing is mirrored.
AxisMap MapAxis(int d0, int d1, int s0, int s1, int destLimit, int srcLimit) {
  AxisMap map;
  const std::int64_t dw = static_cast<std::int64_t>(d1) - d0;
  const std::int64_t sw = static_cast<std::int64_t>(s1) - s0;
  if (dw <= 0 || sw <= 0) return map;
  const std::int64_t first = std::max<std::int64_t>(0, -static_cast<std::int64_t>(d0));
  const std::int64_t last = std::min<std::int64_t>(dw, static_cast<std::int64_t>(destLimit) - d0);
  for (std::int64_t i = first; i < last; ++i) {
    // The source pixel under the destination pixel's centre.
    const auto sx = static_cast<std::int64_t>(s0 + static_cast<Int128>(2 * i + 1) * sw / (2 * dw));
    // sx never decreases as i grows, so a negative one may be followed by valid ones, while the
    // first one past the limit ends the run.
    if (sx < 0) continue;
    if (sx >= srcLimit) break;
    if (map.src.empty()) map.destStart = static_cast<int>(d0 + i);
    map.src.push_back(static_cast<int>(sx));
  }
  return map;
}

// Source columns 4, 5, 6 pass, since 6 - 4 = 3 - 1. Comparing the ends is enough: when shrinking,
// every step is at least 1, and when enlarging at most 1, so repeats and gaps cannot cancel out.
bool IsRun(const AxisMap& map) {
  return map.Count() > 0 && map.src.back() - map.src.front() == map.Count() - 1;
}

bool SameTable(const TBitmap& a, std::span<const TPaletteEntry> b) {
  const auto table = a.ColorTable();
  return table.data() == b.data() || std::equal(table.begin(), table.end(), b.begin(), b.end());
}

// Where a destination pixel is left alone: not at all, where the source has
// one colour, or where a mask bit is 1.
struct Filter {
  enum class Kind { None, Color, Mask } kind = Kind::None;
  // Held as BGRX, the form SourceReader::Colors delivers, so the test runs on source colours
  // before they are converted for the target.
  std::uint32_t color = 0;
  // Borrowed, not owned; it must be set when kind is Mask, because MaskRow dereferences it without
  // a test.
  const TBitmap* mask = nullptr;
  TPoint maskOffset;  // mask position minus source position
};

// Turns source rows into the destination's stored values.
class SourceReader {
 public:
  // Chooses the conversion once for the whole transfer. The 1-bit cases are tested before the
  // table comparison, because there text and background colour decide, not the colour tables.
  // Whatever matches no branch stays in Mode::Colors.
  SourceReader(const TBitmap& source, const TBitmap& dest, TColor text, TColor background,
               std::span<const TPaletteEntry> matchTable)
      : source_(source),
        destFormat_(dest.StorageFormat()),
        destBits_(dest.BitCount()),
        background_(pixels::ColorToBGRX(background)),
        matcher_(matchTable) {
    const int sourceBits = source.BitCount();
    if (sourceBits == 1 && destBits_ == 1) {
      mode_ = Mode::Stored;
    } else if (destBits_ == 1) {
      mode_ = Mode::ToMono;
    } else if (sourceBits == 1) {
      // A monochrome source expands: bit 0 -> text colour, bit 1 -> background colour.
      expansion_.fill(pixels::kOpaque);
      expansion_[0] = pixels::ColorToBGRX(text);
      expansion_[1] = background_;
    } else if (sourceBits <= 8 && destBits_ <= 8 && SameTable(source, matchTable)) {
      // With equal tables an index means the same colour on both sides, so indexes pass through
      // without matching.
      mode_ = Mode::Stored;
    }
    // May point into this object's own expansion_ array, so a copied reader would still look into
    // the original. Otherwise it points to the source's table, which must outlive the reader. In a
    // 1-bit to 1-bit transfer the source's own table is used, so a colour filter compares its real
    // colours.
    lut_ = sourceBits == 1 && destBits_ != 1 ? expansion_.data() : source.ColorTableBGRX().data();
  }

  // BGRX of the pixels xs of source row y (what the transparency test compares).
  void Colors(int y, const std::vector<int>& xs, std::uint32_t* out) const {
    pixels::ReadBGRX(source_.StorageFormat(), source_.ScanLine(y), xs.data(), static_cast<int>(xs.size()),
                     lut_, out);
  }

  // True when Colors already gives the destination's stored values.
  bool ColorsAreStored() const { return mode_ == Mode::Colors && destBits_ == 32; }

  // Works in place: out first receives BGRX colours and is then overwritten with stored values, so
  // it needs room for xs.size() elements and the colours are gone afterwards.
  void Stored(int y, const std::vector<int>& xs, std::uint32_t* out) {
    const int n = static_cast<int>(xs.size());
    if (mode_ == Mode::Stored) {
      pixels::ReadStored(source_.BitCount(), source_.ScanLine(y), xs.data(), n, out);
      return;
    }
    Colors(y, xs, out);
    if (mode_ == Mode::ToMono) {
      // Colour to monochrome: the background colour becomes 1, all else 0.
      for (int i = 0; i < n; ++i) out[i] = out[i] == background_ ? 1 : 0;
    } else if (destBits_ <= 8) {
      matcher_.Match(out, n, out);
    } else {
      pixels::EncodeDirect(destFormat_, out, n, out);
    }
  }

 private:
  enum class Mode { Colors, Stored, ToMono };
  const TBitmap& source_;
  TPixelFormat destFormat_;
  int destBits_;
  std::uint32_t background_;
  Mode mode_ = Mode::Colors;
  std::array<std::uint32_t, 256> expansion_{};
  const std::uint32_t* lut_ = nullptr;
  pixels::TColorMatcher matcher_;
};

// xs holds source columns, not destination columns, so a stretched blit stretches the mask with
// it. With an X offset of -8, source column 13 looks at mask column 5, which is bit 7 - 5 = 2 of
// byte 0, as the leftmost pixel is the highest bit.
void MaskRow(const Filter& filter, int sourceY, const std::vector<int>& xs, std::uint8_t* skip) {
  const TBitmap& mask = *filter.mask;
  const int my = sourceY + filter.maskOffset.Y;
  const std::uint8_t* row = my >= 0 && my < mask.Height() ? mask.ScanLine(my) : nullptr;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const int mx = xs[i] + filter.maskOffset.X;
    // Outside the mask counts as bit 0: the source is copied there.
    skip[i] = row != nullptr && mx >= 0 && mx < mask.Width() ? (row[mx >> 3] >> (7 - (mx & 7))) & 1 : 0;
  }
}

}  // namespace

// The one engine behind every block transfer of the canvas.
class BlitEngine {
 public:
  static void Run(TCanvas& canvas, const TRect& dest, const TBitmap& source, const TRect& sourceRect,
                  TCopyMode rop, const Filter& filter) {
    TBitmap& target = canvas.Target();
    if (&source == &target) {
      // Reading and writing the same rows would read what was just written.
      TBitmap copy;
      // Set before Assign, so that the copy is made under the source's budget. The nested Run then
      // sees two different bitmaps and does not come back here.
      copy.SetMemoryBudget(source.MemoryBudget());
      copy.Assign(&source);
      return Run(canvas, dest, copy, sourceRect, rop, filter);
    }
    if (target.Empty() || source.Empty()) return;
    const AxisMap columns =
        MapAxis(dest.Left, dest.Right, sourceRect.Left, sourceRect.Right, target.Width(), source.Width());
    const AxisMap rows =
        MapAxis(dest.Top, dest.Bottom, sourceRect.Top, sourceRect.Bottom, target.Height(), source.Height());
    if (columns.Count() == 0 || rows.Count() == 0) return;
    const auto matchTable =
        canvas.selectedPalette_ ? canvas.selectedPalette_->Entries() : target.ColorTable();
    SourceReader reader(source, target, canvas.textColor_, canvas.backgroundColor_, matchTable);
    // A byte copy can neither leave pixels out nor combine them with the destination, so it is
    // tried only without a filter and with cmSrcCopy.
    if (filter.kind == Filter::Kind::None && rop == cmSrcCopy && TryCopyRows(target, source, columns, rows)) {
      target.PixelsChanged();
      return;
    }
    Transfer(target, reader, columns, rows, rop, filter);
    target.PixelsChanged();
  }

 private:
  // Same stored format, same colour table, no horizontal scaling: whole row
  // segments are copied as bytes.
  static bool TryCopyRows(TBitmap& target, const TBitmap& source, const AxisMap& columns,
                          const AxisMap& rows) {
    const int bits = target.BitCount();
    // Below 8 bits several pixels share a byte, so segments cannot be addressed as bytes. Rows may
    // still be scaled, because each destination row looks up its own source row. For 24 bits, 5
    // columns from destination column 2 mean 15 bytes at offset 6.
    if (target.StorageFormat() != source.StorageFormat() || bits < 8 || !IsRun(columns)) return false;
    if (bits == 8 && !SameTable(source, target.ColorTable())) return false;
    const std::size_t bytes = static_cast<std::size_t>(columns.Count()) * (bits / 8);
    const std::size_t destOffset = static_cast<std::size_t>(columns.destStart) * (bits / 8);
    const std::size_t sourceOffset = static_cast<std::size_t>(columns.src.front()) * (bits / 8);
    for (int i = 0; i < rows.Count(); ++i)
      std::memcpy(target.ScanLine(rows.destStart + i) + destOffset,
                  source.ScanLine(rows.src[i]) + sourceOffset, bytes);
    return true;
  }

  // Converts a source row once and reuses values and skip while the following destination rows map
  // to the same one; 3 rows stretched to 6 are read 3 times. This works because equal entries in
  // rows.src are neighbours.
  static void Transfer(TBitmap& target, SourceReader& reader, const AxisMap& columns, const AxisMap& rows,
                       TCopyMode rop, const Filter& filter) {
    const int n = columns.Count();
    const int bits = target.BitCount();
    std::vector<std::uint32_t> values(static_cast<std::size_t>(n));
    std::vector<std::uint8_t> skip(filter.kind == Filter::Kind::None ? 0 : static_cast<std::size_t>(n));
    const bool direct = filter.kind == Filter::Kind::None && rop == cmSrcCopy && reader.ColorsAreStored();
    const std::size_t rowBytes = static_cast<std::size_t>(n) * 4;
    // No source row is negative after MapAxis, so the first row is always read.
    int readRow = -1;
    for (int i = 0; i < rows.Count(); ++i) {
      const int sy = rows.src[i];
      std::uint8_t* out = target.ScanLine(rows.destStart + i);
      if (direct) {
        // 32-bit plain copies read straight into the destination row; a
        // repeated source row is the previous destination row again.
        std::uint8_t* at = out + static_cast<std::size_t>(columns.destStart) * 4;
        if (sy == readRow) {
          std::memcpy(
              at, target.ScanLine(rows.destStart + i - 1) + static_cast<std::size_t>(columns.destStart) * 4,
              rowBytes);
        } else {
          reader.Colors(sy, columns.src, reinterpret_cast<std::uint32_t*>(at));
        }
        readRow = sy;
        continue;
      }
      if (sy != readRow) {
        if (filter.kind == Filter::Kind::Color) {
          reader.Colors(sy, columns.src, values.data());
          // The skip flags must be taken before Stored runs, since it replaces the colours in
          // values with stored values.
          for (int k = 0; k < n; ++k) skip[k] = values[k] == filter.color;
          if (!reader.ColorsAreStored()) reader.Stored(sy, columns.src, values.data());
        } else {
          if (filter.kind == Filter::Kind::Mask) MaskRow(filter, sy, columns.src, skip.data());
          reader.Stored(sy, columns.src, values.data());
        }
        readRow = sy;
      }
      // Runs for repeated source rows too, because the raster operation combines with the pixels
      // of each destination row.
      pixels::WriteStored(bits, out, columns.destStart, values.data(), n, rop,
                          skip.empty() ? nullptr : skip.data());
    }
  }
};

TCanvas::TCanvas(TBitmap& target, Kind kind) : target_(&target), kind_(kind) {}

// A caller can hand the returned handle back later to restore the earlier state; an empty handle
// returns matching to the target's own table.
HPALETTE TCanvas::SelectPalette(HPALETTE palette) {
  HPALETTE previous = std::move(selectedPalette_);
  selectedPalette_ = std::move(palette);
  return previous;
}

// Uses the same choice of table as BlitEngine::Run, so fills and blits match colours against the
// same entries.
std::uint32_t TCanvas::StoredValue(TColor color) const {
  const std::uint32_t bgrx = pixels::ColorToBGRX(color);
  if (target_->BitCount() > 8) return pixels::EncodeDirect(target_->StorageFormat(), bgrx);
  return pixels::NearestIndex(selectedPalette_ ? selectedPalette_->Entries() : target_->ColorTable(), bgrx);
}

void TCanvas::FillRect(const TRect& rect) {
  const int left = std::max(rect.Left, 0), right = std::min(rect.Right, target_->Width());
  const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, target_->Height());
  if (left < right && top < bottom) {
    // One row of the stored value is built and written to every line of the clipped area.
    const std::vector<std::uint32_t> values(static_cast<std::size_t>(right - left),
                                            StoredValue(brush_.Color));
    for (int y = top; y < bottom; ++y)
      pixels::WriteStored(target_->BitCount(), target_->ScanLine(y), left, values.data(), right - left,
                          cmSrcCopy, nullptr);
  }
  // Fires even if clipping left nothing to fill.
  Changed();
}

// The raster operation comes from this canvas; the source canvas contributes just its bitmap.
void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
  StretchBlt(dest, source.Target(), sourceRect, copyMode_);
  Changed();
}

// An empty graphic returns early without a change event, whereas StretchDraw passes it on and
// fires the event.
void TCanvas::Draw(int x, int y, TGraphic& graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) {
  graphic.Draw(*this, rect);
  Changed();
}

void TCanvas::StretchBlt(const TRect& dest, const TBitmap& source, const TRect& sourceRect, TCopyMode rop) {
  BlitEngine::Run(*this, dest, source, sourceRect, rop, Filter{});
}

void TCanvas::MaskBlt(const TRect& dest, const TBitmap& source, TPoint sourceOrigin, const TBitmap& mask,
                      TPoint maskOrigin) {
  if (mask.BitCount() != 1) throw EInvalidGraphicOperation(msg::SInvalidGraphicOperation);
  Filter filter;
  filter.kind = Filter::Kind::Mask;
  filter.mask = &mask;
  // MaskRow starts from source positions, so the offset is the difference of the origins: mask
  // origin 2 and source origin 10 give -8.
  filter.maskOffset = {maskOrigin.X - sourceOrigin.X, maskOrigin.Y - sourceOrigin.Y};
  const TRect sourceRect = Bounds(sourceOrigin.X, sourceOrigin.Y, dest.Width(), dest.Height());
  BlitEngine::Run(*this, dest, source, sourceRect, cmSrcCopy, filter);
}

void TCanvas::TransparentStretchBlt(const TRect& dest, const TBitmap& source, const TRect& sourceRect,
                                    TColor transparent) {
  Filter filter;
  filter.kind = Filter::Kind::Color;
  filter.color = pixels::ColorToBGRX(transparent);
  BlitEngine::Run(*this, dest, source, sourceRect, cmSrcCopy, filter);
}

void TCanvas::TransparentStretchBlt(const TRect& dest, const TBitmap& source, const TRect& sourceRect,
                                    const TBitmap& mask) {
  if (mask.BitCount() != 1) throw EInvalidGraphicOperation(msg::SInvalidGraphicOperation);
  Filter filter;
  filter.kind = Filter::Kind::Mask;
  filter.mask = &mask;
  BlitEngine::Run(*this, dest, source, sourceRect, cmSrcCopy, filter);
}

TColor TCanvas::Pixel(int x, int y) const {
  return target_->PixelColor(x, y);
}

// Positions outside the bitmap are ignored silently, with no change event.
void TCanvas::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= target_->Width() || y >= target_->Height()) return;
  const std::uint32_t value = StoredValue(color);
  pixels::WriteStored(target_->BitCount(), target_->ScanLine(y), x, &value, 1, cmSrcCopy, nullptr);
  Changed();
}

// PixelsChanged runs first, so it is done by the time an event handler looks at the bitmap.
void TCanvas::Changed() {
  target_->PixelsChanged();
  target_->Changed(target_);
}

}  // namespace pixolo
