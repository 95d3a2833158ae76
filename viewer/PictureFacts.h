// TPictureFacts: what the information dialog (Strg+I) tells about the picture
// on show, as texts ready to be shown: the file, its size in bytes, the
// picture's type and size, and for a GIF its header, loop count, comments and
// one row of facts per frame. Collected without a display, so tests read
// exactly what the dialog would show.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pixolo {

class TGraphic;

struct TPictureFacts {
  using Row = std::pair<std::string, std::string>;  // label, value
  // One text per column: number, position, size, delay, disposal,
  // transparent index, local colours, interlaced.
  using FrameRow = std::vector<std::string>;

  std::vector<Row> Rows;
  std::vector<FrameRow> Frames;  // GIFs only

  // The column titles of Frames.
  static std::vector<std::string> FrameColumns();
};

// The facts of graphic, read from the file path (its name and size).
TPictureFacts CollectPictureFacts(const TGraphic& graphic, const std::string& path);

}  // namespace pixolo
