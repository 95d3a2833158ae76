// TTiffImage: the first page of a TIFF file as a bitmap (see TiffCodec.h), so
// whatever takes a bitmap takes it as one; alpha gives a transparent bitmap
// with its explicit mask. The picture container opens ".tif" and ".tiff"
// files with it. Saving writes a TIFF of one page.
#pragma once

#include "toolkit/Bitmap.h"

namespace pixolo {

class TTiffImage : public TBitmap {
 public:
  TTiffImage() = default;

  // Reads the rest of the stream as one TIFF file.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
};

}  // namespace pixolo
