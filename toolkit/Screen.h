// What the toolkit knows of the display. By default a true-colour screen of
// 32 bits per pixel; tests (SetScreenBitsPerPixel) and manual runs (the
// environment variable PIXOLO_SCREEN_BPP, e.g. 8) can pose as a palette display.
#pragma once

namespace pixolo {

int ScreenBitsPerPixel();
int ScreenPlanes();
// 0 restores the default (environment or 32).
void SetScreenBitsPerPixel(int bitsPerPixel);

inline bool ScreenIsPaletteDisplay() {
  return ScreenBitsPerPixel() * ScreenPlanes() < 9;
}

}  // namespace pixolo
