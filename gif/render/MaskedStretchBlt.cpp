#include "gif/render/MaskedStretchBlt.h"

#include <memory>

#include "gif/model/BitmapHandle.h"

namespace pixolo {

namespace {

void MaskedCopy(TCanvas& dest, int dx, int dy, int dw, int dh, const TBitmap& source, int sx, int sy,
                const TBitmap& mask, int mx, int my) {
  dest.MaskBlt(Bounds(dx, dy, dw, dh), source, {sx, sy}, mask, {mx, my});
}

// The source with its transparent pixels black, in the destination's format.
std::unique_ptr<TBitmap> BlackenedSource(const TCanvas& dest, const TBitmap& source, int sx, int sy, int sw,
                                         int sh, const TBitmap& mask, int mx, int my) {
  const TRect whole = Rect(0, 0, sw, sh);
  // The inverted mask: 1 where the source is opaque.
  // Scratch of the source's size: it counts where the source counts.
  TBitmap opaque;
  opaque.SetMemoryBudget(source.MemoryBudget());
  opaque.Recreate(sw, sh, TPixelFormat::pf1bit, nullptr);
  opaque.Canvas().StretchBlt(whole, mask, Bounds(mx, my, sw, sh), cmNotSrcCopy);

  // The source's palette, or the standard 16 colours, as the colour
  // bitmap's palette (it matters only for destinations of 8 bits or fewer).
  HPALETTE palette = const_cast<TBitmap&>(source).GetPalette();
  if (palette == nullptr) palette = SystemPalette16();
  auto color = NewBitmap(source.MemoryBudget());
  const TBitmap& target = dest.Target();
  color->Recreate(sw, sh, target.StorageFormat(), target.BitCount() <= 8 ? palette : nullptr);
  TCanvas& canvas = color->Canvas();
  canvas.SelectPalette(palette);
  canvas.RealizePalette();
  // Opaque bits expand to white (the background colour), the rest to black;
  // ANDing the source keeps it where it is opaque.
  canvas.StretchBlt(whole, opaque, whole, cmSrcCopy);
  canvas.StretchBlt(whole, source, Bounds(sx, sy, sw, sh), cmSrcAnd);
  return color;
}

}  // namespace

void MaskedStretchBlt(TCanvas& dest, int dx, int dy, int dw, int dh, const TBitmap& source, int sx, int sy,
                      int sw, int sh, const TBitmap& mask, int mx, int my) {
  if (dw == sw && dh == sh) {
    MaskedCopy(dest, dx, dy, dw, dh, source, sx, sy, mask, mx, my);
    return;
  }
  if (sw <= 0 || sh <= 0) return;
  const auto color = BlackenedSource(dest, source, sx, sy, sw, sh, mask, mx, my);
  const TColor text = dest.TextColor();
  const TColor background = dest.BackgroundColor();
  dest.SetTextColor(clBlack);
  dest.SetBackgroundColor(clWhite);
  const TRect target = Bounds(dx, dy, dw, dh);
  // Transparent bits expand to white, which keeps the destination; opaque
  // ones to black, which clears it for the OR that follows.
  dest.StretchBlt(target, mask, Bounds(mx, my, sw, sh), cmSrcAnd);
  dest.StretchBlt(target, *color, Rect(0, 0, sw, sh), cmSrcPaint);
  dest.SetTextColor(text);
  dest.SetBackgroundColor(background);
}

}  // namespace pixolo
