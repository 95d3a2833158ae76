// Whether a picture shows few enough colours to be kept exactly as a GIF
// frame, without reduction.
#pragma once

namespace pixolo {
class TGraphic;
}

namespace pixolo::tool {

// True when the picture is a bitmap (a PNG, a BMP, an icon's picture, a JPEG's
// decoded one) of 24 or 32 bits showing at most 256 distinct colours. Reading
// stops at the 257th colour, so a photograph costs a few rows.
bool HasFewColours(TGraphic& picture);

}  // namespace pixolo::tool
