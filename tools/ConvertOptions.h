// The command line of `pixolo-tool convert`:
//
//   convert OUT.gif IN... [--method M] [--dither D] [--bits N]
//           [--encoder lzw|rle] [--delay CENTISECONDS] [--loop N|forever]
//
// Options may stand anywhere, as `--name value` or `--name=value`; `--` ends
// them. OUT must end in ".gif", so that a swapped command line cannot write a
// GIF over an input picture.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif/model/GIFSettings.h"

namespace pixolo::tool {

struct ConvertOptions {
  std::string Output;
  std::vector<std::string> Inputs;
  // Octree colours fitted to each picture and Floyd-Steinberg dithering:
  // what a photograph needs, and exact for pictures of few colours.
  TGIFReductionMethod Method = redOctree;
  TGIFDitherKind Dither = dkFloydSteinberg;
  int Bits = 8;
  TGIFEncoderKind Encoder = ekLZW;
  // Unset: frames keep the delay a GIF input gave them; others get the default.
  std::optional<int> Delay;
  // Unset: the first GIF input's loop count, else forever (0).
  std::optional<int> Loop;
};

// A command line that cannot be run; the verb answers it with exit status 2.
class ConvertArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

ConvertOptions ParseConvertOptions(const std::vector<std::string>& arguments);

inline constexpr const char* kConvertUsage =
    "convert OUT.gif IN... [--method M] [--dither D] [--bits N] [--encoder lzw|rle] "
    "[--delay CENTISECONDS] [--loop N|forever]";
// The values of M and D, for the usage message.
std::string ConvertChoices();

}  // namespace pixolo::tool
