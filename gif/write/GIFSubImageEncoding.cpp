// A frame's image data on the writing side: the code size and the encoder the
// picture asks for.
#include <memory>

#include "gif/model/GIFImage.h"
#include "gif/model/GIFSubImage.h"
#include "gif/write/KeepingLZWEncoder.h"
#include "gif/write/LZWEncoder.h"
#include "gif/write/RLEEncoder.h"
#include "toolkit/Streams.h"

namespace pixolo {

void TGIFSubImage::WriteImageData(TStream& stream) {
  int colourLimit;
  int codeSize;
  if (LocalColors().EntryCount() > 0) {
    colourLimit = LocalColors().EntryCount();
    codeSize = LocalColors().TableBits();
  } else {
    // A frame on the global table is coded with the widest table of the picture.
    codeSize = OwnerImage() != nullptr ? OwnerImage()->MaxIndexBits() : 0;
    colourLimit = 1 << codeSize;
  }
  std::unique_ptr<TGIFEncoder> encoder;
  if (OwnerImage() != nullptr && OwnerImage()->EncoderKind == ekRunLength) {
    encoder = std::make_unique<TRLEEncoder>();
  } else if (OwnerImage() != nullptr && OwnerImage()->KeepFullTables) {
    // Coded both ways, the smaller is written: keeping the table never
    // makes a frame larger than the plain encoder would.
    TMemoryStream kept;
    TMemoryStream plain;
    TKeepingLZWEncoder().Encode(kept, codeSize, FrameWidth(), FrameHeight(), IsInterlaced(), Pixels(),
                                colourLimit);
    TLZWEncoder().Encode(plain, codeSize, FrameWidth(), FrameHeight(), IsInterlaced(), Pixels(), colourLimit);
    TMemoryStream& smaller = kept.Size() <= plain.Size() ? kept : plain;
    stream.WriteBuffer(smaller.Memory(), smaller.Size());
    return;
  } else {
    encoder = std::make_unique<TLZWEncoder>();
  }
  encoder->Encode(stream, codeSize, FrameWidth(), FrameHeight(), IsInterlaced(), Pixels(), colourLimit);
}

}  // namespace pixolo
