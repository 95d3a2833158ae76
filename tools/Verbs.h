// pixolo-tool's verbs and the tables verbs look things up in. Each verb lives
// in a file of its own and registers itself (static registration objects), so
// a layer can add verbs, info printers and frame renderers for its picture
// classes without touching the others' files.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/Bitmap.h"
#include "toolkit/Graphic.h"
#include "toolkit/Picture.h"

namespace pixolo::tool {

using Arguments = std::vector<std::string>;

struct Verb {
  std::string Name;
  std::string Usage;  // e.g. "info FILE"
  // Returns the exit status; failures are exceptions (main prints "error: MESSAGE").
  std::function<int(const Arguments& arguments)> Run;
  // What the verb does and every option with its default, for `help VERB`
  // and `VERB --help`.
  std::string Help;
};

// `pixolo-tool help [VERB]`, `--help` and `VERB --help`: the usage of every
// verb, or of one with its help, on out. False for a verb that is not there.
bool PrintHelp(std::ostream& out, const std::string& verb = {});

void RegisterVerb(Verb verb);
const Verb* FindVerb(const std::string& name);
const std::vector<Verb>& Verbs();

// Lines of `key: value` facts about a picture beyond class, width and height.
// A printer returns false when the picture is not of its class.
using InfoPrinter = std::function<bool(TGraphic& graphic, std::ostream& out)>;
void RegisterInfoPrinter(InfoPrinter printer);
const std::vector<InfoPrinter>& InfoPrinters();

// What a picture shows, as bitmaps of the picture's size, each drawn over a
// canvas filled with background; clNone when none was asked for, which leaves
// the colour to the picture's class (white for those without one of their
// own). The frames go to the sink one after the other as they are made (the
// bitmap is the renderer's: the sink copies what it keeps), so an animation of
// many large frames needs the memory of one. A renderer returns false when the
// picture is not of its class; the last resort draws the picture once. Every
// picture gives at least one frame.
using FrameSink = std::function<void(const TBitmap& frame)>;
using FrameRenderer = std::function<bool(TGraphic& graphic, TColor background, const FrameSink& sink)>;
void RegisterFrameRenderer(FrameRenderer renderer);
void RenderFrames(TGraphic& graphic, TColor background, const FrameSink& sink);
// The frames of a registered renderer only; false when none takes the
// picture (a still picture, which the caller may draw in bands instead).
bool RenderRegisteredFrames(TGraphic& graphic, TColor background, const FrameSink& sink);

// Registers at static initialisation: `const VerbRegistration kInfo{{...}};`.
struct VerbRegistration {
  explicit VerbRegistration(Verb verb) { RegisterVerb(std::move(verb)); }
};
struct InfoPrinterRegistration {
  explicit InfoPrinterRegistration(InfoPrinter printer) { RegisterInfoPrinter(std::move(printer)); }
};
struct FrameRendererRegistration {
  explicit FrameRendererRegistration(FrameRenderer renderer) { RegisterFrameRenderer(std::move(renderer)); }
};

// --- shared helpers -----------------------------------------------------------------

// Loads a file through the picture container (class by extension).
std::unique_ptr<TPicture> LoadPicture(const std::string& fileName);
// "pf24bit" and so on.
std::string PixelFormatName(TPixelFormat format);
// RRGGBB (hex) as a colour; raises EConvertError on anything else.
TColor ParseColor(const std::string& text);
// Raised for wrong arguments; main prints it like any failure.
[[noreturn]] void UsageError(const Verb& verb);

}  // namespace pixolo::tool
