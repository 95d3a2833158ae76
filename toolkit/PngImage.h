// TPngImage: a PNG file as a bitmap. It is a TBitmap in the file's own pixel
// format (see PngCodec.h), so whatever takes a bitmap - drawing, copies, the
// conversion of a bitmap into a GIF frame - takes it as one; a file with
// transparency gives a transparent bitmap with its explicit mask. The picture
// container opens ".png" files with it. Saving writes a PNG.
#pragma once

#include "toolkit/Bitmap.h"

namespace pixolo {

class TPngImage : public TBitmap {
 public:
  TPngImage() = default;

  // Reads the rest of the stream as one PNG file.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
};

}  // namespace pixolo
