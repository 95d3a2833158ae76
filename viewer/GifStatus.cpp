/*
 * Turns a GIF's frame count and needed version into status bar texts, and registers that as the
 * describer for its class.
 */
#include "viewer/GifStatus.h"

#include <string>
#include <typeindex>

#include "gif/PixoloGIF.h"
#include "viewer/PictureStatus.h"
#include "viewer/Texts.h"

namespace pixolo {

const char* GifVersionText(TGIFVersion version) {
  switch (version) {
    case Version87a:
      return txt::SVersion87a;
    case Version89a:
      return txt::SVersion89a;
    default:
      return txt::SVersionUnknown;
  }
}

void DescribeGif(const TGIFImage& gif, TPictureStatus& status) {
  const int frames = gif.FrameList().ItemCount();
  // No frames at all reads like one: a still, with no pause button.
  status.Pausable = frames > 1;
  status.Frames = status.Pausable ? std::to_string(frames) + txt::SFramesSuffix : txt::SSingleFrame;
  status.Kind = GifVersionText(gif.RequiredVersion());
}

void RegisterGifStatus() {
  // The cast is unchecked, so this describer must only ever get a TGIFImage.
  RegisterStatusDescriber(typeid(TGIFImage), [](const TGraphic& graphic, TPictureStatus& status) {
    DescribeGif(static_cast<const TGIFImage&>(graphic), status);
  });
}

}  // namespace pixolo
