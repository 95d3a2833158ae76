/*
 * Describes a picture for the status bar: a describer registered for its class fills in the kind
 * and frame texts, other pictures get the still-picture defaults, and width and height are added
 * the same way for both.
 */
#include "viewer/PictureStatus.h"

#include <map>

#include "toolkit/Bitmap.h"
#include "viewer/Texts.h"

namespace pixolo {

namespace {

std::map<std::type_index, TStatusDescriber>& Describers() {
  // Created on first use, so registering works even during static initialisation in another source
  // file.
  static std::map<std::type_index, TStatusDescriber> describers;
  return describers;
}

}  // namespace

void RegisterStatusDescriber(std::type_index graphicClass, TStatusDescriber describer) {
  Describers().insert_or_assign(graphicClass, std::move(describer));
}

void UnregisterStatusDescriber(std::type_index graphicClass) {
  Describers().erase(graphicClass);
}

TPictureStatus DescribePicture(const TGraphic* graphic) {
  TPictureStatus status;
  if (graphic == nullptr) return status;
  // Looks up the exact dynamic class; a subclass does not inherit its base's describer.
  const auto own = Describers().find(std::type_index(typeid(*graphic)));
  if (own != Describers().end()) {
    own->second(*graphic, status);
  } else {
    status.Frames = txt::SSingleFrame;
    status.Kind = dynamic_cast<const TBitmap*>(graphic) != nullptr ? txt::SBitmapKind : txt::SJpegKind;
  }
  status.Width = txt::SWidthPrefix + std::to_string(graphic->Width());
  status.Height = txt::SHeightPrefix + std::to_string(graphic->Height());
  return status;
}

}  // namespace pixolo
