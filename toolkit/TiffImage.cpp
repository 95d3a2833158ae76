/*
 * Loading decodes what is left of the stream straight into this bitmap; saving encodes the whole
 * file in memory before touching the stream.
 */
#include "toolkit/TiffImage.h"

#include <vector>

#include "toolkit/Streams.h"
#include "toolkit/TiffCodec.h"

namespace pixolo {

void TTiffImage::LoadFromStream(TStream& stream) {
  DecodeTiff(ReadRest(stream), *this);
}

void TTiffImage::SaveToStream(TStream& stream) {
  const std::vector<std::uint8_t> file = EncodeTiff(*this);
  stream.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
}

}  // namespace pixolo
