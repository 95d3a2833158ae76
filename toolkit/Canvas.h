// TCanvas: drawing on a bitmap. A canvas either belongs to a TBitmap (a memory
// device context) or stands for a window surface (the viewer's back buffer);
// ObjectType() tells which, as a device context's object type does.
//
// Stretching is nearest neighbour with one mapping for every caller: the
// destination pixel i of a run of dw pixels takes source pixel
// floor((2i + 1) * sw / (2 dw)) — the source pixel under its centre.
#pragma once

#include <cstdint>

#include "toolkit/Palette.h"
#include "toolkit/Types.h"

namespace pixolo {

class TBitmap;
class TGraphic;

// Raster operations (the Win32 ternary ROP codes the toolkit supports).
using TCopyMode = std::uint32_t;
inline constexpr TCopyMode cmSrcCopy = 0x00CC0020;
inline constexpr TCopyMode cmSrcAnd = 0x008800C6;
inline constexpr TCopyMode cmSrcPaint = 0x00EE0086;
inline constexpr TCopyMode cmSrcInvert = 0x00660046;
inline constexpr TCopyMode cmNotSrcCopy = 0x00330008;
inline constexpr TCopyMode cmBlackness = 0x00000042;
inline constexpr TCopyMode cmWhiteness = 0x00FF0062;

// Object types of a device context.
inline constexpr int OBJ_DC = 3;
inline constexpr int OBJ_MEMDC = 10;

struct TBrush {
  TColor Color = clWhite;
};

class TCanvas {
 public:
  enum class Kind { Bitmap, Window };

  // A canvas drawing on target's pixels. Window canvases draw on a back buffer
  // that stands for a window; everything else behaves the same.
  explicit TCanvas(TBitmap& target, Kind kind = Kind::Bitmap);

  TBitmap& Target() const { return *target_; }
  int ObjectType() const { return kind_ == Kind::Window ? OBJ_DC : OBJ_MEMDC; }
  bool IsWindowSurface() const { return kind_ == Kind::Window; }

  TBrush& Brush() { return brush_; }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
  // Colours a monochrome source expands to: bit 0 -> TextColor, 1 -> BackgroundColor.
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor color) { textColor_ = color; }
  TColor BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(TColor color) { backgroundColor_ = color; }
  // The palette colours are matched against when the target has 8 bits or fewer
  // (nullptr: the target's own colour table). Returns the previous one.
  HPALETTE SelectPalette(HPALETTE palette);
  void RealizePalette() {}

  // Fills rect (clipped) with the brush colour.
  void FillRect(const TRect& rect);
  // Stretches sourceRect of source into dest with CopyMode.
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
  void Draw(int x, int y, TGraphic& graphic);
  void StretchDraw(const TRect& rect, TGraphic& graphic);

  // The raw block transfers. StretchBlt maps sourceRect of source onto dest
  // with the raster operation; a 1-bit source expands through Text/Background colour
  // onto a colour target, and a colour source turns into bits on a 1-bit target
  // (the background colour becomes 1, every other colour 0). Both rectangles are
  // clipped to their bitmaps without changing the pixel mapping; on targets of
  // 8 bits and fewer the raster operations combine colour indexes. Source and
  // target may be the same bitmap.
  void StretchBlt(const TRect& dest, const TBitmap& source, const TRect& sourceRect, TCopyMode rop);
  // Copies source pixels where the mask bit is 0 and keeps the destination
  // where it is 1 (MAKEROP4(0x00AA0029, SRCCOPY)); no scaling. The mask must be
  // a 1-bit bitmap (else EInvalidGraphicOperation); outside it the source is copied.
  void MaskBlt(const TRect& dest, const TBitmap& source, TPoint sourceOrigin, const TBitmap& mask,
               TPoint maskOrigin);
  // Draws source leaving out pixels of the colour transparent (stretched).
  void TransparentStretchBlt(const TRect& dest, const TBitmap& source, const TRect& sourceRect,
                             TColor transparent);
  // Draws source leaving out the pixels whose bit is 1 in mask, a 1-bit bitmap
  // laid over the source (stretched with it; else EInvalidGraphicOperation).
  void TransparentStretchBlt(const TRect& dest, const TBitmap& source, const TRect& sourceRect,
                             const TBitmap& mask);

  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // Marks the target as changed (fires the bitmap's change event). FillRect,
  // CopyRect, Draw, StretchDraw and SetPixel call it; the raw transfers
  // (StretchBlt, MaskBlt, TransparentStretchBlt) leave it to their caller.
  void Changed();

 private:
  friend class BlitEngine;
  // A colour as the target stores it (matched to the palette for 8 bits and fewer).
  std::uint32_t StoredValue(TColor color) const;

  TBitmap* target_;
  Kind kind_;
  TBrush brush_;
  TCopyMode copyMode_ = cmSrcCopy;
  TColor textColor_ = clBlack;
  TColor backgroundColor_ = clWhite;
  HPALETTE selectedPalette_;
};

}  // namespace pixolo
