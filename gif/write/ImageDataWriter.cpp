/*
 * Raises an error for any frame, leaving the stream untouched.
 */
#include "gif/model/GIFException.h"
#include "gif/model/GIFSubImage.h"

namespace pixolo {

void TGIFSubImage::WriteImageData(TStream&) {
  RaiseGIFError("Encoding frame pixels is not supported yet");
}

}  // namespace pixolo
