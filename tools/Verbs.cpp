/*
 * Keeps three process-wide tables of verbs, info printers and frame renderers, which registration
 * calls fill, and offers the helpers that verbs share. Verb lookup and frame rendering walk their
 * table in registration order and stop at the first entry that fits. When no renderer takes a
 * picture, it is drawn once here as the last resort. Help texts come from the same verb table that
 * the lookup searches.
 */
#include "tools/Verbs.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "toolkit/Canvas.h"

namespace pixolo::tool {

namespace {

// Function-local statics: registrations run during static initialisation of
// other files, in an order nobody controls.
std::vector<Verb>& VerbTable() {
  static std::vector<Verb> verbs;
  return verbs;
}
std::vector<InfoPrinter>& InfoPrinterTable() {
  static std::vector<InfoPrinter> printers;
  return printers;
}
std::vector<FrameRenderer>& FrameRendererTable() {
  static std::vector<FrameRenderer> renderers;
  return renderers;
}

// The fill must come before the draw, so that whatever the graphic leaves unpainted shows the
// background. The bitmap dies when this returns, so the sink has to finish with it during the
// call.
void DrawOnce(TGraphic& graphic, TColor background, const FrameSink& sink) {
  TBitmap bitmap(graphic.Width(), graphic.Height(), TPixelFormat::pf32bit);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().Color = background == clNone ? clWhite : background;
  canvas.FillRect(Rect(0, 0, graphic.Width(), graphic.Height()));
  graphic.Draw(canvas, Rect(0, 0, graphic.Width(), graphic.Height()));
  sink(bitmap);
}

}  // namespace

// Duplicates are not rejected: of two verbs with the same name, FindVerb returns the one
// registered first, while the usage list shows both.
void RegisterVerb(Verb verb) {
  VerbTable().push_back(std::move(verb));
}

// The match is exact, case included. The result points into the table's vector, so a later
// RegisterVerb may reallocate it and leave the pointer dangling.
const Verb* FindVerb(const std::string& name) {
  for (const auto& verb : VerbTable())
    if (verb.Name == name) return &verb;
  return nullptr;
}

const std::vector<Verb>& Verbs() {
  return VerbTable();
}

void RegisterInfoPrinter(InfoPrinter printer) {
  InfoPrinterTable().push_back(std::move(printer));
}

const std::vector<InfoPrinter>& InfoPrinters() {
  return InfoPrinterTable();
}

void RegisterFrameRenderer(FrameRenderer renderer) {
  FrameRendererTable().push_back(std::move(renderer));
}

void RenderFrames(TGraphic& graphic, TColor background, const FrameSink& sink) {
  if (!RenderRegisteredFrames(graphic, background, sink)) DrawOnce(graphic, background, sink);
}

// A renderer has to decline before it sends anything to the sink: after a false the next renderer,
// or DrawOnce, adds its own frames to those already sent.
bool RenderRegisteredFrames(TGraphic& graphic, TColor background, const FrameSink& sink) {
  for (const auto& renderer : FrameRendererTable())
    if (renderer(graphic, background, sink)) return true;
  return false;
}

std::unique_ptr<TPicture> LoadPicture(const std::string& fileName) {
  auto picture = std::make_unique<TPicture>();
  picture->LoadFromFile(fileName);
  return picture;
}

std::string PixelFormatName(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pfDevice:
      return "pfDevice";
    case TPixelFormat::pf1bit:
      return "pf1bit";
    case TPixelFormat::pf4bit:
      return "pf4bit";
    case TPixelFormat::pf8bit:
      return "pf8bit";
    case TPixelFormat::pf15bit:
      return "pf15bit";
    case TPixelFormat::pf16bit:
      return "pf16bit";
    case TPixelFormat::pf24bit:
      return "pf24bit";
    case TPixelFormat::pf32bit:
      return "pf32bit";
  }
  return "?";
}

TColor ParseColor(const std::string& text) {
  // Checked before std::stoul, which would accept leading blanks, a sign or "0x" and stop quietly
  // at the first character that is no digit. The lambda takes unsigned char because std::isxdigit
  // is undefined for negative values.
  const bool hex = text.size() == 6 && std::all_of(text.begin(), text.end(),
                                                   [](unsigned char c) { return std::isxdigit(c) != 0; });
  if (!hex) throw EConvertError("'" + text + "' is not a colour RRGGBB");
  const unsigned long rgb = std::stoul(text, nullptr, 16);
  // The casts keep the low byte of each shift: "FF8040" gives 0xFF, then 0xFF80 cut to 0x80, then
  // 0x40.
  return RGB(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
             static_cast<std::uint8_t>(rgb));
}

// An unknown name writes nothing to out, which leaves the message to the caller.
bool PrintHelp(std::ostream& out, const std::string& name) {
  if (name.empty()) {
    out << "usage:\n";
    for (const auto& verb : Verbs()) out << "  pixolo-tool " << verb.Usage << "\n";
    out << "pixolo-tool help VERB (or VERB --help) tells what a verb does and lists its options.\n";
    return true;
  }
  const Verb* verb = FindVerb(name);
  if (verb == nullptr) return false;
  out << "usage: pixolo-tool " << verb->Usage << "\n" << verb->Help;
  return true;
}

void UsageError(const Verb& verb) {
  throw Exception("usage: pixolo-tool " + verb.Usage);
}

}  // namespace pixolo::tool
