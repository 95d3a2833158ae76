/*
 * Shares one process-wide state record through a function and two getters.
 */
#include "gif/model/GIFUnitState.h"

#include "gif/model/GIFUnit.h"

namespace pixolo {

TGIFUnitState& GIFUnitState() {
  // Constructed on first call, so static initialisation order cannot matter.
  static TGIFUnitState state;
  return state;
}

bool PaletteDisplay() {
  return GIFUnitState().PaletteDisplay;
}

TClipboardFormat CF_GIF() {
  return GIFUnitState().ClipboardFormat;
}

}  // namespace pixolo
