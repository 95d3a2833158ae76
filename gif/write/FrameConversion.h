// Turning pictures into GIF frames.
//
// A bitmap of 1, 4 or 8 bits keeps its indexes and its colour table; any
// other bitmap is first reduced to a palette (ReduceToPalette, with the
// picture's ReductionMethod, DitherKind and ReductionBitCount) and its result
// imported; a 24-bit result (redNone) is imported colour by colour, which
// fails with "Color table overflow" past 256 colours. Any other picture is
// drawn onto a 24-bit bitmap first (icons and metafiles), or hands itself
// over as a bitmap (everything else; a JPEG's decoded picture is read where
// it is). Transparent pictures end with one more colour, announced by a new
// graphic control extension, under the pixels their mask marks: a bitmap's
// mask, an icon's mask, and for a metafile wherever it paints nothing.
// Progress goes to the frame's picture ("Converting...").
//
// A conversion starts by resetting the frame; TGIFSubImage::Assign resets it
// again when the conversion fails part-way.
#pragma once

#include <memory>

#include "toolkit/Graphic.h"
#include "toolkit/Types.h"

namespace pixolo {

// The widest and tallest picture a frame can hold (the descriptor's 16 bits).
inline constexpr int kMaxFrameSide = 0xFFFF;

class TBitmap;
class TGIFSubImage;

class TFrameConversion {
 public:
  explicit TFrameConversion(TGIFSubImage& frame) : frame_(frame) {}

  void FromBitmap(TBitmap& source);
  void FromGraphic(TGraphic& source);

  // The imports fill the frame's pixels (FrameWidth x FrameHeight, already
  // allocated) and its local colour table from a bitmap of 1, 4, 8 or 24 bits.
  void ImportIndexed1(TBitmap& bitmap);
  void ImportIndexed4(TBitmap& bitmap);
  void ImportIndexed8(TBitmap& bitmap);
  void ImportTrueColour(const TBitmap& bitmap);

  // Pixels whose mask value is not 0 (bit 1 of a monochrome mask) get a
  // transparent colour of their own: black appended to the table, ordered by
  // use first. A table that is full gives up its least used colour instead
  // (what the opaque pixels of it showed becomes the nearest other colour).
  void MaskToTransparency(const TBitmap& mask);
  // Transparent where the metafile paints nothing: drawn over white and over
  // black, the two differ exactly there.
  void MetafileTransparency(TGraphic& metafile);

 private:
  void ReportProgress(TProgressStage stage, int percent);
  // Before every 32nd row, from row 0 on.
  void ReportRow(int row);
  void Import(TBitmap& bitmap);
  bool MarkTransparent(const TBitmap& mask, int index);
  int GiveUpLeastUsedColour(const TBitmap& mask);

  TGIFSubImage& frame_;
};

// The bitmap becomes 24 bits of the picture's size with the picture drawn on
// it at (0, 0): over black, or over a fill of colour.
void RenderToBitmap(TBitmap& bitmap, TGraphic& picture);
void RenderOnColour(TBitmap& bitmap, TGraphic& picture, TColor colour);
// The bitmap takes the picture over (its Assign) or has it drawn on it
// (RenderToBitmap): icons and metafiles are drawn first, other pictures hand
// themselves over first; either way the other is tried when the first fails.
void TakePicture(TBitmap& bitmap, TGraphic& picture, bool drawFirst);

}  // namespace pixolo
