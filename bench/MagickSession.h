// ImageMagick's library for the benchmarks that measure against it: started
// once, whichever benchmark comes first, and ended at exit.
#pragma once

#include <magick/MagickCore.h>

namespace pixolo::bench {

inline void StartImageMagick() {
  struct TMagick {
    TMagick() {
      MagickCoreGenesis(nullptr, MagickFalse);
      // One thread, as ours: the ratios are of CPU time on the calling thread.
      SetMagickResourceLimit(ThreadResource, 1);
    }
    ~TMagick() { MagickCoreTerminus(); }
  };
  static TMagick magick;
}

}  // namespace pixolo::bench
