// TGIFTrailer: the byte 0x3B that ends a GIF stream. Not kept anywhere;
// reading and writing make one for the purpose.
#pragma once

#include "gif/model/GIFItem.h"

namespace pixolo {

inline constexpr std::uint8_t kTrailerByte = 0x3B;

class TGIFTrailer : public TGIFItem {
 public:
  using TGIFItem::TGIFItem;

  // Warns "Invalid Image trailer" when another byte stands there; a stream
  // that simply ends is fine.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
};

}  // namespace pixolo
