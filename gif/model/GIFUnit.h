// The GIF unit's start and end.
//
// Start registers TGIFImage with the toolkit's picture container for the
// extension "GIF" (described as "GIF Image") and for the clipboard format
// "GIF Image", notes whether the screen is a palette display, and keeps an idle
// thread object so that the toolkit's hand-over to the window thread exists for
// the unit's whole life. End frees the extension registries, unregisters the
// class and frees the idle thread object.
//
// Nothing starts the unit behind the program's back (a static library may drop
// such objects): the viewer's and the tool's main hold a TGIFUnit for their
// whole run, and test programs start it in their environment.
#pragma once

#include "toolkit/Clipboard.h"

namespace pixolo {

// Starting a started unit, or ending an ended one, does nothing.
void GIFUnitStart();
void GIFUnitEnd();
bool GIFUnitStarted();

// Starts the unit for the lifetime of the object.
class TGIFUnit {
 public:
  TGIFUnit() { GIFUnitStart(); }
  ~TGIFUnit() { GIFUnitEnd(); }
  TGIFUnit(const TGIFUnit&) = delete;
  TGIFUnit& operator=(const TGIFUnit&) = delete;
};

// True when the screen has 8 or fewer bits per pixel; set at unit start.
bool PaletteDisplay();
// The clipboard format registered for GIF pictures (0 before unit start).
TClipboardFormat CF_GIF();

inline constexpr const char* kGIFExtension = "GIF";
inline constexpr const char* kGIFDescription = "GIF Image";
inline constexpr const char* kGIFClipboardFormatName = "GIF Image";

}  // namespace pixolo
