// `pixolo-tool convert` of several pictures (no GIF among them): one optimised
// animation (TAnimationOptimizer), within --max-size when one is asked for.
#pragma once

#include <string>
#include <vector>

#include "gif/write/Resample.h"
#include "toolkit/Exceptions.h"
#include "tools/ConvertOptions.h"
#include "tools/ProgressLine.h"
#include "tools/ReplacingFile.h"

namespace pixolo::tool {

// Whether the file starts as a GIF does ("GIF87a" or "GIF89a"), whatever it is named.
bool IsGifFile(const std::string& path);
// Whether the file starts as an animated WebP does.
bool IsAnimatedWebPFile(const std::string& path);

// Makes the animation and writes it into out; returns the exit status (1
// when it cannot be made as small as --max-size asks; out is not committed,
// so nothing is written then).
int ConvertAnimation(const ConvertOptions& options, TProgressLine& progress, TReplacingFile& out);

// The delay of each of count frames: fps spread so that the total time is
// exact (30 a second: 3, 3, 4, ...), else the delay given or the default.
std::vector<int> FrameDelays(const ConvertOptions& options, int count);

// The size a picture is resampled to, or its own size.
TSize PictureSize(const ConvertOptions& options, int width, int height);

// The input's name goes in front of a failure that is not about that very
// file (whose message names it already).
[[noreturn]] void FailWithInput(const std::string& input, const Exception& failure);

}  // namespace pixolo::tool
