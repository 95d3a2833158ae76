// Filling a colour table from the bitmap a canvas draws on (converting
// pictures into frames).
#include <array>

#include "gif/model/GIFColorMap.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

namespace pixolo {

void TGIFColorMap::TakeDIBColors(TCanvas& canvas) {
  ResetColors();
  std::array<std::uint8_t, 4 * kMaxColors> quads{};
  const auto table = canvas.Target().ColorTable();
  const int count = static_cast<int>(std::min<std::size_t>(table.size(), kMaxColors));
  for (int i = 0; i < count; ++i) {
    const TPaletteEntry& entry = table[static_cast<std::size_t>(i)];
    quads[static_cast<std::size_t>(4 * i)] = entry.peBlue;
    quads[static_cast<std::size_t>(4 * i + 1)] = entry.peGreen;
    quads[static_cast<std::size_t>(4 * i + 2)] = entry.peRed;
  }
  TakeQuadTable(quads.data(), count);
  ColorsChanged();
}

}  // namespace pixolo
