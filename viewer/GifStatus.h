// What the status bar says about a GIF: panel 1 its frame count ("12 Frames",
// or "Einzelbild" for a still), panel 2 the version its content needs (not the
// one its signature claims), and the pause button for an animation only.
#pragma once

#include "gif/model/GIFVersion.h"

namespace pixolo {

class TGIFImage;
struct TPictureStatus;

void DescribeGif(const TGIFImage& gif, TPictureStatus& status);
// "Version 87a", "Version 89a" or "Unbekannte Version".
const char* GifVersionText(TGIFVersion version);

// Hands DescribeGif to the window's status for pictures of class TGIFImage.
void RegisterGifStatus();

}  // namespace pixolo
