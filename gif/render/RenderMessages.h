// The fixed English texts of the render side: frame bitmaps, their DIB
// carrier and the progress report of a frame build.
#pragma once

namespace pixolo::gifmsg {

inline constexpr const char* sRendering = "Rendering...";
inline constexpr const char* sUnsupportedPixelFormat = "Unsupported PixelFormat";
inline constexpr const char* sInvalidDimensions = "Invalid image dimensions";
inline constexpr const char* sDIBAllocationFailed = "Failed to allocate memory for GIF DIB";
inline constexpr const char* sNoDIB = "Image has no DIB";

}  // namespace pixolo::gifmsg
