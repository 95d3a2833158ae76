/*
 * Moves PNG data between streams and the codec; saving encodes in memory first, so a failed encode
 * writes nothing.
 */
#include "toolkit/PngImage.h"

#include <vector>

#include "toolkit/PngCodec.h"
#include "toolkit/Streams.h"

namespace pixolo {

void TPngImage::LoadFromStream(TStream& stream) {
  DecodePng(ReadRest(stream), *this);
}

void TPngImage::SaveToStream(TStream& stream) {
  const std::vector<std::uint8_t> file = EncodePng(*this);
  stream.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
}

}  // namespace pixolo
