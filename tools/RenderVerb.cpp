// `pixolo-tool render FILE OUT [--background RRGGBB]`: what the picture shows,
// as 24-bit BMP files. OUT ending in ".bmp" names the file (the first frame);
// any other OUT is a directory that gets OUT/frame-000.bmp, frame-001.bmp ...
// Each frame is drawn over the background colour: the one given, else the
// picture's own (a GIF's background colour), else white.
//
// Every file is replaced as convert replaces its GIF (ReplacingFile.h): an
// existing file stays whole when writing fails, and a symbolic link at the
// name is refused. Before the first frame the free space must hold them all.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "gif/model/GIFImage.h"
#include "toolkit/Bitmap.h"
#include "toolkit/BmpCodec.h"
#include "toolkit/Canvas.h"
#include "toolkit/Messages.h"
#include "toolkit/WriteBufferStream.h"
#include "tools/ReplacingFile.h"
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

// The rows go out converted one at a time: no copy of the frame is made.
void SaveFrame(const TBitmap& frame, const std::string& fileName) {
  TReplacingFile out(fileName);
  {
    TWriteBufferStream buffered(out);
    WriteBmp24(buffered, frame);
    buffered.Flush();
  }
  out.Commit();
}

// A still picture is drawn a band of rows at a time, from the bottom up as
// BMP rows go, so that neither its canvas nor its file is ever whole in
// memory beside the picture itself. A band of 64 MiB keeps the vector
// picture's runs of its drawing helper few.
constexpr std::int64_t kBandBytes = std::int64_t{64} << 20;

void SaveStill(TGraphic& graphic, TColor background, const std::string& fileName) {
  const int width = graphic.Width();
  const int height = graphic.Height();
  TReplacingFile out(fileName);
  {
    TWriteBufferStream buffered(out);
    if (width > 0 && height > 0) {
      WriteBmp24Header(buffered, width, height);
      const int bandRows =
          static_cast<int>(std::clamp<std::int64_t>(kBandBytes / (std::int64_t{width} * 4), 1, height));
      TBitmap band(width, bandRows, TPixelFormat::pf32bit);
      TCanvas& canvas = band.Canvas();
      canvas.Brush().Color = background == clNone ? clWhite : background;
      for (int bottom = height; bottom > 0; bottom -= bandRows) {
        const int top = std::max(bottom - bandRows, 0);
        canvas.FillRect(Rect(0, 0, width, bandRows));
        graphic.Draw(canvas, Rect(0, -top, width, height - top));
        WriteBmp24Rows(buffered, band, bottom - top);
      }
    }
    buffered.Flush();
  }
  out.Commit();
}

// At most one file a frame of the picture's size.
void CheckRoomFor(TGraphic& graphic, int frames, const std::string& folder, const std::string& firstFile) {
  const std::int64_t each = Bmp24FileBytes(graphic.Width(), graphic.Height());
  CheckFreeSpace(folder, firstFile, each * frames);
}

int FrameCount(TGraphic& graphic) {
  const auto* gif = dynamic_cast<TGIFImage*>(&graphic);
  return gif != nullptr ? std::max(gif->FrameList().ItemCount(), 1) : 1;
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
  TGraphic& graphic = *picture->Graphic();
  if (NamesBmpFile(out)) {
    const std::filesystem::path file(out);
    CheckRoomFor(graphic, 1, file.has_parent_path() ? file.parent_path().string() : ".", out);
    if (!RenderRegisteredFrames(graphic, background, [&](const TBitmap& frame) {
          if (count++ == 0) SaveFrame(frame, out);
        }))
      SaveStill(graphic, background, out);
    return 0;
  }
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error) RaiseFileCreateError(out);
  CheckRoomFor(graphic, FrameCount(graphic), out, FramePath(out, 0));
  // Each frame is written as it comes: only one is held at a time.
  if (!RenderRegisteredFrames(graphic, background,
                              [&](const TBitmap& frame) { SaveFrame(frame, FramePath(out, count++)); }))
    SaveStill(graphic, background, FramePath(out, 0));
  return 0;
}

const VerbRegistration kRender{
    {"render", "render FILE OUT.bmp|DIR [--background RRGGBB]", Render,
     "  What a viewer shows, as 24-bit BMP: the picture in OUT.bmp, or every frame of an\n"
     "  animation as DIR/frame-NNN.bmp, each composited as the painter shows it.\n"
     "  --background RRGGBB  the colour under the picture (default: the picture's own\n"
     "                       background, white for pictures without one)\n"}};

}  // namespace

}  // namespace pixolo::tool
