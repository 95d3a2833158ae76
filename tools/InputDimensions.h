// The size a picture file states in its header, read before the picture is
// decoded: convert refuses a picture no GIF frame can hold from those bytes,
// instead of after decoding it (seconds for a PNG of 1 x 100 000 000).
#pragma once

#include <string>

namespace pixolo::tool {

// Raises the GIF's "Invalid image dimensions" when the file is a PNG or BMP
// whose header states a side past 65535; other files pass (their sizes are
// either small by format or known only once they are read).
void CheckFitsGifFrame(const std::string& fileName);

}  // namespace pixolo::tool
