/*
 * Turns the words after `convert` into a filled ConvertOptions, or throws ConvertArgumentError
 * with the text to show. ParseConvertOptions walks the words once, sorting them into paths and
 * options, and Apply stores each option as it comes, through small readers that check the value.
 * Rules that involve two options wait until the walk is over, so the order of the words does not
 * matter; TGiven carries what those rules need beyond the stored values. The name tables serve
 * both the lookup and the help text, which keeps the two in step.
 */
#include "tools/ConvertOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

namespace pixolo::tool {

namespace {

// The count in the type has to match the rows: with fewer rows the last entries would have a null
// name, which Lookup cannot compare. "fitted" is absent because Apply handles it before looking
// here, so ConvertHelp writes it out by hand.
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

// Used when the method is not fitted. "closest" is in kFittedDithers too, so the method decides
// which table reads it.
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

// Names must match whole and in case: "LZW" is not "lzw". The option is only a word for the
// message, as in "unknown encoder 'LZW'".
template <class Table>
auto Lookup(const Table& table, const std::string& option, const std::string& value) {
  for (const auto& [name, member] : table)
    if (value == name) return member;
  throw ConvertArgumentError("unknown " + option + " '" + value + "'");
}

template <class Table>
std::string Names(const Table& table) {
  std::string names;
  // The separator goes in front of every name but the first: kEncoders gives "lzw, rle".
  for (const auto& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.first);
  return names;
}

int Number(const std::string& option, const std::string& value, int low, int high) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Both limits are allowed values. from_chars stops at the first character it cannot use, so the
  // test of end refuses "12x"; the test of error refuses an empty value and one too large for an
  // int.
  if (error != std::errc{} || end != value.data() + value.size() || number < low || number > high)
    throw ConvertArgumentError(option + " needs a whole number from " + std::to_string(low) + " to " +
                               std::to_string(high) + ", not '" + value + "'");
  return number;
}

// A size in bytes: digits, then k (1024) or M (1024 * 1024).
std::int64_t Bytes(const std::string& option, const std::string& value) {
  std::int64_t unit = 1;
  std::string digits = value;
  if (!digits.empty() && (digits.back() == 'k' || digits.back() == 'K')) unit = 1024;
  // A small m is no unit: it stays among the digits and fails the test of end below.
  if (!digits.empty() && digits.back() == 'M') unit = 1024 * 1024;
  if (unit != 1) digits.pop_back();
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Dividing the limit by the unit, instead of multiplying the number first, keeps the product
  // from overflowing: with M the number may be at most 2^20, so the result never passes 2^40.
  // "10k" gives 10240.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || number < 1 ||
      number > (std::int64_t{1} << 40) / unit)
    throw ConvertArgumentError(option + " needs a size in bytes (a number, k or M after it), not '" + value +
                               "'");
  return number * unit;
}

// WxH; either side may be 0 for "keep the aspect", not both.
std::pair<int, int> Size(const std::string& option, const std::string& value) {
  // Split at the first x: "640x0" gives 640 and 0, while "1x2x3" leaves "2x3" as the height, which
  // is refused because from_chars stops before its end.
  const auto x = value.find('x');
  const auto fail = [&] {
    return ConvertArgumentError(option + " needs WIDTHxHEIGHT (a side of 0 keeps the aspect), not '" + value +
                                "'");
  };
  if (x == std::string::npos) throw fail();
  int width = 0, height = 0;
  const std::string w = value.substr(0, x), h = value.substr(x + 1);
  const auto a = std::from_chars(w.data(), w.data() + w.size(), width);
  const auto b = std::from_chars(h.data(), h.data() + h.size(), height);
  // from_chars accepts a minus sign, hence the tests below 0. 65535 is the largest side the 16-bit
  // sizes of a GIF can hold.
  if (w.empty() || h.empty() || a.ec != std::errc{} || b.ec != std::errc{} || a.ptr != w.data() + w.size() ||
      b.ptr != h.data() + h.size() || width < 0 || height < 0 || width > 65535 || height > 65535 ||
      (width == 0 && height == 0))
    throw fail();
  return {width, height};
}

double Factor(const std::string& option, const std::string& value) {
  char* end = nullptr;
  const double factor = std::strtod(value.c_str(), &end);
  // Written as !(factor > 0) so that NaN, which strtod reads from "nan", is refused as well: every
  // comparison with it is false, and factor <= 0 would let it through. Infinity fails the upper
  // limit.
  if (value.empty() || end != value.c_str() + value.size() || !(factor > 0) || factor > 64)
    throw ConvertArgumentError(option + " needs a factor above 0 and at most 64, not '" + value + "'");
  return factor;
}

bool EndsWithGif(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // The parameter is an unsigned char because tolower does not accept the negative values a plain
  // char may have.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".gif";
}

// The fitted method's dithers; "closest" also names the nearest entry there.
constexpr std::array<std::pair<const char*, TPaletteDither>, 2> kFittedDithers{
    {{"diffuse", TPaletteDither::pdDiffuse}, {"closest", TPaletteDither::pdNearest}}};

// What ConvertOptions cannot tell afterwards: `--bits 8` leaves the same value there as no --bits
// at all. Dither stays text because the table that reads it depends on the method, which may come
// later on the command line.
struct TGiven {
  bool Method = false;
  bool Bits = false;
  bool Colors = false;
  std::string Dither;
};

// An option given twice keeps its last value, since each branch overwrites what is there.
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
    // The delay, like the loop count below, ends up in a 16-bit field of the GIF, hence the limit
    // of 0xFFFF.
    options.Delay = Number(option, value, 0, 0xFFFF);
  } else if (option == "--fps") {
    options.Fps = Number(option, value, 1, 100);
  } else if (option == "--lossy") {
    options.Lossy = Number(option, value, 0, 200);
  } else if (option == "--max-size") {
    options.MaxSize = Bytes(option, value);
  } else if (option == "--resize") {
    options.Resize = Size(option, value);
  } else if (option == "--scale") {
    options.Scale = Factor(option, value);
  } else if (option == "--threads") {
    options.Threads = Number(option, value, 0, 256);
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
    // Only two dashes mark an option; a word such as "-x" is taken as a path.
    if (optionsEnded || !argument.starts_with("--")) {
      paths.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (const auto equals = argument.find('='); equals != std::string::npos) {
      Apply(options, argument.substr(0, equals), argument.substr(equals + 1), given);
    } else {
      // Tested before ++i below, which would otherwise read past the last word. The next word is
      // taken as the value whatever it looks like, even if it starts with dashes.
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
  // Has to come before the checks below, which read Fitted. `--bits 4` alone switches to the class
  // methods, where Method is still redOctree, and passes; with `--colors 16` added it fails at the
  // check of --colors. An unknown dither also counts as a class dither here and is refused by the
  // lookup in kDithers.
  if (!given.Method && (given.Bits || classDither)) options.Fitted = false;
  if (given.Bits && (options.Fitted || options.Method != redOctree))
    throw ConvertArgumentError("--bits goes with --method octree");
  if (given.Colors && !options.Fitted) throw ConvertArgumentError("--colors goes with --method fitted");
  if (options.Resize && options.Scale) throw ConvertArgumentError("--resize and --scale exclude each other");
  // Both are optionals, so presence counts and not the value: `--delay 0` clashes with --fps too.
  if (options.Fps && options.Delay) throw ConvertArgumentError("--fps and --delay exclude each other");
  // Looked up last, because only now is Fitted final: "closest" becomes pdNearest with the fitted
  // method and dkClosest with the others.
  if (!given.Dither.empty()) {
    if (options.Fitted) {
      options.FittedDither = Lookup(kFittedDithers, "dither", given.Dither);
    } else {
      options.Dither = Lookup(kDithers, "dither", given.Dither);
    }
  }
  return options;
}

// Also called while the verb is registered during static initialisation; the tables are constexpr,
// so they are ready by then whatever the order of the source files.
std::string ConvertHelp() {
  return "  Each input becomes a frame (every frame of a GIF input); several make an animation.\n"
         "  --method M        fitted (the default: a palette fitted to the pictures), or one of\n"
         "                    " +
         Names(kMethods) +
         "\n"
         "  --dither D        with fitted: " +
         Names(kFittedDithers) +
         " (default diffuse);\n"
         "                    with the others: " +
         Names(kDithers) +
         "\n"
         "                    (default floyd-steinberg)\n"
         "  --colors N        fitted palette of at most N colours, 2 to 256 (default 256)\n"
         "  --bits N          octree of 2^N colours, 1 to 8 (default 8)\n"
         "  --encoder E       lzw or rle (default lzw)\n"
         "  --delay CS        hundredths of a second a frame (default 10; GIF inputs keep theirs)\n"
         "  --fps N           frames a second instead, 1 to 100 (total time exact)\n"
         "  --loop N|forever  passes an animation plays (default forever, or a GIF input's)\n"
         "  --lossy N         0 to 200: fewer codes at a little noise (default 0, lossless)\n"
         "  --max-size BYTES  at most this large (k, M after the number): the least loss that fits\n"
         "  --resize WxH      resample the pictures first; a side of 0 keeps the aspect\n"
         "  --scale F         resample the pictures by a factor first\n"
         "  --threads N       threads for an animation, 0 for one per processor (default 0)\n"
         "  --force           replace a write-protected OUT.gif, or write into one with other\n"
         "                    names (hard links), which is refused otherwise\n";
}

}  // namespace pixolo::tool
