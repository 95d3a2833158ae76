// `pixolo-tool render FILE OUT [--background RRGGBB]`: what the picture shows,
// as 24-bit BMP files. OUT ending in ".bmp" names the file (the first frame);
// any other OUT is a directory that gets OUT/frame-000.bmp, frame-001.bmp ...
// Each frame is drawn over the background colour: the one given, else the
// picture's own (a GIF's background colour), else white.
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "toolkit/Bitmap.h"
#include "toolkit/Messages.h"
#include "tools/Verbs.h"

namespace pixolo::tool {

namespace {

bool NamesBmpFile(const std::string& out) {
  if (out.size() < 4) return false;
  std::string ending = out.substr(out.size() - 4);
  for (auto& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".bmp";
}

std::string FramePath(const std::string& directory, std::size_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%03zu.bmp", index);
  return (std::filesystem::path(directory) / name).string();
}

void SaveFrame(const TBitmap& frame, const std::string& fileName) {
  TBitmap copy;
  copy.Assign(&frame);
  copy.SetPixelFormat(TPixelFormat::pf24bit);
  copy.SaveToFile(fileName);
}

int Render(const Arguments& arguments) {
  const Verb& self = *FindVerb("render");
  if (arguments.size() != 2 && arguments.size() != 4) UsageError(self);
  TColor background = clNone;
  if (arguments.size() == 4) {
    if (arguments[2] != "--background") UsageError(self);
    background = ParseColor(arguments[3]);
  }
  const auto picture = LoadPicture(arguments[0]);
  const std::string& out = arguments[1];
  std::size_t count = 0;
  if (NamesBmpFile(out)) {
    RenderFrames(*picture->Graphic(), background, [&](const TBitmap& frame) {
      if (count++ == 0) SaveFrame(frame, out);
    });
    return 0;
  }
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error) RaiseFileCreateError(out);
  // Each frame is written as it comes: only one is held at a time.
  RenderFrames(*picture->Graphic(), background,
               [&](const TBitmap& frame) { SaveFrame(frame, FramePath(out, count++)); });
  return 0;
}

const VerbRegistration kRender{{"render", "render FILE OUT.bmp|DIR [--background RRGGBB]", Render}};

}  // namespace

}  // namespace pixolo::tool
