// The version scale of GIF streams. Ordered: a picture needs the highest
// version any of its parts needs.
#pragma once

#include <cstdint>

namespace pixolo {

enum TGIFVersion : std::uint8_t { VersionUnknown = 0, Version87a = 1, Version89a = 2 };

// "87a" or "89a" as written after "GIF"; empty for VersionUnknown.
constexpr const char* GIFVersionText(TGIFVersion version) {
  switch (version) {
    case Version87a:
      return "87a";
    case Version89a:
      return "89a";
    default:
      return "";
  }
}

}  // namespace pixolo
