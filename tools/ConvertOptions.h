// The command line of `pixolo-tool convert`:
//
//   convert OUT.gif IN... [--method M] [--dither D] [--colors N] [--bits N]
//           [--encoder lzw|rle] [--delay CENTISECONDS | --fps N] [--loop N|forever]
//           [--lossy N] [--max-size BYTES] [--resize WxH | --scale F] [--threads N]
//
// Options may stand anywhere, as `--name value` or `--name=value`; `--` ends
// them. OUT must end in ".gif", so that a swapped command line cannot write a
// GIF over an input picture.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gif/model/GIFSettings.h"
#include "gif/write/PaletteMapper.h"

namespace pixolo::tool {

struct ConvertOptions {
  std::string Output;
  std::vector<std::string> Inputs;
  // A palette fitted to each picture, and error diffusion where a gradient
  // would band (FittedReduction.h): the method "fitted", the default.
  bool Fitted = true;
  TPaletteDither FittedDither = TPaletteDither::pdDiffuse;
  int Colors = 256;
  // The reduction methods of the picture class, by their names; each takes
  // Floyd-Steinberg dithering unless --dither names another kind.
  TGIFReductionMethod Method = redOctree;
  TGIFDitherKind Dither = dkFloydSteinberg;
  int Bits = 8;
  // Neither --method nor --bits given: a picture of at most 256 colours then
  // keeps them exactly (redNone) instead of being reduced.
  bool ExactWhenFew = true;
  TGIFEncoderKind Encoder = ekLZW;
  // Unset: frames keep the delay a GIF input gave them; others get the default.
  std::optional<int> Delay;
  // Unset: the first GIF input's loop count, else forever (0).
  std::optional<int> Loop;
  // Frames a second, instead of a delay: the centiseconds spread so that the
  // total time is exact.
  std::optional<int> Fps;
  // 0 (lossless) .. 200, as gifsicle's --lossy.
  int Lossy = 0;
  // The file may be at most this large: the least loss that fits.
  std::optional<std::int64_t> MaxSize;
  // Pictures resampled before their colours are reduced: to a size (a side of
  // 0 keeps the aspect), or by a factor.
  std::optional<std::pair<int, int>> Resize;
  std::optional<double> Scale;
  // 0: one per processor.
  int Threads = 0;
};

// A command line that cannot be run; the verb answers it with exit status 2.
class ConvertArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

ConvertOptions ParseConvertOptions(const std::vector<std::string>& arguments);

inline constexpr const char* kConvertUsage = "convert OUT.gif IN... [options]";
// Every option with its default, for `convert --help` and the usage message.
std::string ConvertHelp();

}  // namespace pixolo::tool
