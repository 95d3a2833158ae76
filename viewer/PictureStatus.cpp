/*
 * Puts together the four status panel texts from a picture's dynamic class. A describer registered
 * for exactly that class supplies the first two panels; otherwise a fixed table of format names
 * does. Width and height are written last on either path, so values a describer put there are
 * replaced.
 */
#include "viewer/PictureStatus.h"

#include <map>

#include "toolkit/Bitmap.h"
#include "toolkit/Icon.h"
#include "toolkit/Metafile.h"
#include "toolkit/PngImage.h"
#include "toolkit/TiffImage.h"
#include "toolkit/WebPImage.h"
#include "viewer/Texts.h"

namespace pixolo {

namespace {

// Created on the first call, so a registration made while other globals are still being built
// already finds the map.
std::map<std::type_index, TStatusDescriber>& Describers() {
  static std::map<std::type_index, TStatusDescriber> describers;
  return describers;
}

// Panel 2 of a still picture: the format by name. A picture the table does
// not know is a bitmap or, as it always was, a JPEG.
const char* KindOf(const TGraphic& graphic) {
  static const std::map<std::type_index, const char*> kinds{
      {typeid(TPngImage), txt::SPngKind},   {typeid(TWebPImage), txt::SWebPKind},
      {typeid(TTiffImage), txt::STiffKind}, {typeid(TIcon), txt::SIconKind},
      {typeid(TMetafile), txt::SSvgKind},
  };
  // Matches the exact class only: one derived from TPngImage is not found here, while the
  // dynamic_cast below also accepts classes derived from TBitmap.
  const auto known = kinds.find(std::type_index(typeid(graphic)));
  if (known != kinds.end()) return known->second;
  return dynamic_cast<const TBitmap*>(&graphic) != nullptr ? txt::SBitmapKind : txt::SJpegKind;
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
  const auto own = Describers().find(std::type_index(typeid(*graphic)));
  if (own != Describers().end()) {
    own->second(*graphic, status);
  } else {
    status.Frames = txt::SSingleFrame;
    status.Kind = KindOf(*graphic);
  }
  status.Width = txt::SWidthPrefix + std::to_string(graphic->Width());
  status.Height = txt::SHeightPrefix + std::to_string(graphic->Height());
  return status;
}

}  // namespace pixolo
