/*
 * Turns the words of a convert command into a ConvertOptions. ParseConvertOptions sorts them into
 * paths and option-value pairs, and Apply stores the value of a pair once Lookup or Number has
 * accepted it. Rules that span several arguments are tested after the last one has been read. A
 * refused argument throws ConvertArgumentError, so the caller gets a complete result or none.
 */
#include "tools/ConvertOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace pixolo::tool {

namespace {

// The length must match the rows: spare entries would hold a null name, which Lookup cannot
// compare. Names lists the rows in this order.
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
  // from_chars takes no leading space or plus sign and stops at the first character that does not
  // belong, so `12x` fails the test of end; an empty or overflowing value sets error.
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

void Apply(ConvertOptions& options, const std::string& option, const std::string& value, bool& bitsGiven) {
  if (option == "--method") {
    options.Method = Lookup(kMethods, "method", value);
  } else if (option == "--dither") {
    options.Dither = Lookup(kDithers, "dither", value);
  } else if (option == "--bits") {
    options.Bits = Number(option, value, 1, 8);
    // Bits is 8 from the start, so its value alone cannot tell whether the option was given.
    bitsGiven = true;
  } else if (option == "--encoder") {
    options.Encoder = Lookup(kEncoders, "encoder", value);
  } else if (option == "--delay") {
    // Animate narrows the delay to 16 bits, so a larger number would be cut: 65536 would become 0.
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
  bool bitsGiven = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !argument.starts_with("--")) {
      paths.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (const auto equals = argument.find('='); equals != std::string::npos) {
      Apply(options, argument.substr(0, equals), argument.substr(equals + 1), bitsGiven);
    } else {
      if (i + 1 == arguments.size()) throw ConvertArgumentError(argument + " needs a value");
      // The next argument is taken whatever it looks like, so `--delay --loop` hands `--loop` to
      // Number, which refuses it. The increment keeps the value from being read again as a path or
      // an option.
      Apply(options, argument, arguments[++i], bitsGiven);
    }
  }
  if (paths.size() < 2) throw ConvertArgumentError("an output GIF and at least one input are needed");
  options.Output = paths.front();
  options.Inputs.assign(paths.begin() + 1, paths.end());
  if (!EndsWithGif(options.Output))
    throw ConvertArgumentError("the output '" + options.Output + "' must end in .gif");
  // Tested after the loop because --method may follow --bits. `--bits 4` alone passes, since
  // octree is the default method.
  if (bitsGiven && options.Method != redOctree)
    throw ConvertArgumentError("--bits goes with --method octree");
  return options;
}

// The encoders are not listed here because kConvertUsage spells them out.
std::string ConvertChoices() {
  return "  M: " + Names(kMethods) + "\n  D: " + Names(kDithers) + "\n";
}

}  // namespace pixolo::tool
