// The unit-wide facts the unit's start records and the picture class reads.
// Kept apart from the start and end, so that a program that only reads GIFs
// (the fuzzer, the benchmarks) does not pull in the picture container.
#pragma once

#include "toolkit/Clipboard.h"

namespace pixolo {

struct TGIFUnitState {
  bool PaletteDisplay = false;
  TClipboardFormat ClipboardFormat = 0;
};

TGIFUnitState& GIFUnitState();

}  // namespace pixolo
