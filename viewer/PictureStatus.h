// What the status bar says about the picture on show, and whether the pause
// button applies to it. A bitmap and any other still picture are described
// here (PNG, WebP, TIFF, icons and SVG by their own names); a picture class with a status of its own (an
// animation: its frame count and version) registers a describer for its class, which then takes over panels 1
// and 2 and the pause button for pictures of that class.
#pragma once

#include <functional>
#include <string>
#include <typeindex>

namespace pixolo {

class TGraphic;

struct TPictureStatus {
  std::string Frames;  // panel 1
  std::string Kind;    // panel 2
  std::string Width;   // panel 3
  std::string Height;  // panel 4
  bool Pausable = false;

  friend bool operator==(const TPictureStatus&, const TPictureStatus&) = default;
};

// Fills Frames, Kind and Pausable for a picture of the class it is registered for.
using TStatusDescriber = std::function<void(const TGraphic& graphic, TPictureStatus& status)>;

// One describer per class (a later registration replaces an earlier one).
void RegisterStatusDescriber(std::type_index graphicClass, TStatusDescriber describer);
void UnregisterStatusDescriber(std::type_index graphicClass);

// The panels for a picture; all empty when there is none.
TPictureStatus DescribePicture(const TGraphic* graphic);

}  // namespace pixolo
