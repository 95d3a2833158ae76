#include "tools/ConvertOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace pixolo::tool {

namespace {

constexpr std::array<std::pair<const char*, TGIFReductionMethod>, 9> kMethods{{
    {"none", redNone},
    {"system20", redSystem20},
    {"halftone", redHalftone},
    {"fourgreys", redFourGreys},
    {"bw", redBlackWhite},
    {"greys256", redGreys256},
    {"web", redWebCube},
    {"octree", redOctree},
    {"octree-system", redOctreeSystem},
}};

constexpr std::array<std::pair<const char*, TGIFDitherKind>, 7> kDithers{{
    {"closest", dkClosest},
    {"floyd-steinberg", dkFloydSteinberg},
    {"stucki", dkStucki},
    {"sierra", dkSierra},
    {"jajuni", dkJarvisJudiceNinke},
    {"stevearche", dkSteveArche},
    {"burkes", dkBurkes},
}};

constexpr std::array<std::pair<const char*, TGIFEncoderKind>, 2> kEncoders{
    {{"lzw", ekLZW}, {"rle", ekRunLength}}};

template <class Table>
auto Lookup(const Table& table, const std::string& option, const std::string& value) {
  for (const auto& [name, member] : table)
    if (value == name) return member;
  throw ConvertArgumentError("unknown " + option + " '" + value + "'");
}

template <class Table>
std::string Names(const Table& table) {
  std::string names;
  for (const auto& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.first);
  return names;
}

int Number(const std::string& option, const std::string& value, int low, int high) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc{} || end != value.data() + value.size() || number < low || number > high)
    throw ConvertArgumentError(option + " needs a whole number from " + std::to_string(low) + " to " +
                               std::to_string(high) + ", not '" + value + "'");
  return number;
}

bool EndsWithGif(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".gif";
}

// The fitted method's dithers; "closest" also names the nearest entry there.
constexpr std::array<std::pair<const char*, TPaletteDither>, 2> kFittedDithers{
    {{"diffuse", TPaletteDither::pdDiffuse}, {"closest", TPaletteDither::pdNearest}}};

struct TGiven {
  bool Method = false;
  bool Bits = false;
  bool Colors = false;
  std::string Dither;
};

void Apply(ConvertOptions& options, const std::string& option, const std::string& value, TGiven& given) {
  if (option == "--method") {
    given.Method = true;
    options.Fitted = value == "fitted";
    if (!options.Fitted) options.Method = Lookup(kMethods, "method", value);
    options.ExactWhenFew = false;
  } else if (option == "--dither") {
    given.Dither = value;
  } else if (option == "--colors") {
    options.Colors = Number(option, value, 2, 256);
    given.Colors = true;
  } else if (option == "--bits") {
    options.Bits = Number(option, value, 1, 8);
    options.ExactWhenFew = false;
    given.Bits = true;
  } else if (option == "--encoder") {
    options.Encoder = Lookup(kEncoders, "encoder", value);
  } else if (option == "--delay") {
    options.Delay = Number(option, value, 0, 0xFFFF);
  } else if (option == "--loop") {
    options.Loop = value == "forever" ? 0 : Number(option, value, 0, 0xFFFF);
  } else {
    throw ConvertArgumentError("unknown option '" + option + "'");
  }
}

}  // namespace

ConvertOptions ParseConvertOptions(const std::vector<std::string>& arguments) {
  ConvertOptions options;
  std::vector<std::string> paths;
  TGiven given;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !argument.starts_with("--")) {
      paths.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (const auto equals = argument.find('='); equals != std::string::npos) {
      Apply(options, argument.substr(0, equals), argument.substr(equals + 1), given);
    } else {
      if (i + 1 == arguments.size()) throw ConvertArgumentError(argument + " needs a value");
      Apply(options, argument, arguments[++i], given);
    }
  }
  if (paths.size() < 2) throw ConvertArgumentError("an output GIF and at least one input are needed");
  options.Output = paths.front();
  options.Inputs.assign(paths.begin() + 1, paths.end());
  if (!EndsWithGif(options.Output))
    throw ConvertArgumentError("the output '" + options.Output + "' must end in .gif");
  // --bits, or a dither kind of the picture class, without a method asks for
  // the octree those options were made for.
  const bool classDither = !given.Dither.empty() && given.Dither != "diffuse" && given.Dither != "closest";
  if (!given.Method && (given.Bits || classDither)) options.Fitted = false;
  if (given.Bits && (options.Fitted || options.Method != redOctree))
    throw ConvertArgumentError("--bits goes with --method octree");
  if (given.Colors && !options.Fitted) throw ConvertArgumentError("--colors goes with --method fitted");
  if (!given.Dither.empty()) {
    if (options.Fitted) {
      options.FittedDither = Lookup(kFittedDithers, "dither", given.Dither);
    } else {
      options.Dither = Lookup(kDithers, "dither", given.Dither);
    }
  }
  return options;
}

std::string ConvertChoices() {
  return "  M: fitted (the default), " + Names(kMethods) + "\n  D: with fitted " + Names(kFittedDithers) +
         " (the default diffuse); with the others " + Names(kDithers) + " (the default floyd-steinberg)\n";
}

}  // namespace pixolo::tool
