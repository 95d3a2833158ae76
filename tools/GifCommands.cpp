// The GIF side of pixolo-tool: the facts `info` prints for a GIF, the
// `indexes` verb, and warnings on stderr as `warning: MESSAGE`.
//
//   indexes FILE DIR   each frame's colour indexes as DIR/frame-NNN.pgm
//                      (binary PGM, maxval 255, FrameWidth x FrameHeight);
//                      a frame without pixels writes no file but keeps its number
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "gif/PixoloGIF.h"
#include "toolkit/Messages.h"
#include "tools/ReplacingFile.h"
#include "tools/Verbs.h"

namespace pixolo::tool {

namespace {

// Every GIF the tool loads reports its warnings here.
struct WarningsToStderr {
  // Sets the handler in the defaults shared by the GIF images, so building the one static object
  // below is enough to install it. The lambda captures nothing and so depends on no object's
  // lifetime.
  WarningsToStderr() {
    GIFImageDefaults().OnGIFWarning = [](TObject*, int, const std::string& message) {
      std::cerr << "warning: " << message << "\n";
    };
  }
};
const WarningsToStderr kWarnings;

const char* YesNo(bool value) {
  return value ? "yes" : "no";
}

// One character for each byte; those outside 0x20 to 0x7E become dots, so control bytes from the
// file do not reach the terminal.
std::string Printable(const TGIFAppSignature& signature) {
  std::string text;
  for (const std::uint8_t c : signature) text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  return text;
}

std::string ExtensionKind(TGIFExtension& extension) {
  // Labels without a case leave the switch and are printed as their decimal number.
  switch (extension.ExtensionLabel()) {
    case elGraphicControl:
      return "graphic-control";
    case elComment:
      return "comment";
    case elPlainText:
      return "plain-text";
    case elApplication: {
      // The static_cast relies on the label: an extension that answers elApplication has to be a
      // TGIFApplicationExtension. The looping block shares that label, so only its type, tested
      // below, tells it apart.
      const auto& application = static_cast<TGIFApplicationExtension&>(extension);
      const std::string signature = Printable(application.AppSignature());
      if (dynamic_cast<TGIFAppExtNSLoop*>(&extension) != nullptr) return "looping " + signature;
      return "application " + signature;
    }
  }
  return "label " + std::to_string(extension.ExtensionLabel());
}

// "none" means no looping block, which is not the same as "0", a block that asks for endless
// looping.
std::string LoopCount(const TGIFImage& gif) {
  const std::optional<std::uint16_t> count = FirstLoopCount(gif);
  return count ? std::to_string(*count) : "none";
}

void PrintFrame(int index, TGIFSubImage& frame, std::ostream& out) {
  // Starts each line of the frame, so a line can be understood without the ones around it.
  const std::string key = "frame " + std::to_string(index);
  out << key << ": " << frame.FrameLeft() << " " << frame.FrameTop() << " " << frame.FrameWidth() << " "
      << frame.FrameHeight() << "\n";
  out << key << " pixels: " << YesNo(!frame.IsEmpty()) << "\n";
  out << key << " interlaced: " << YesNo(frame.IsInterlaced()) << "\n";
  out << key << " local colours: " << frame.LocalColors().EntryCount() << "\n";
  out << key << " transparent: " << YesNo(frame.IsTransparent()) << "\n";
  TGIFGraphicControlExtension* control = frame.GraphicControl();
  // The index is kept in the control block, hence the test for null before it is read. The cast to
  // int prints a number where an 8-bit value would come out as a character.
  if (frame.IsTransparent() && control != nullptr)
    out << key << " transparent index: " << static_cast<int>(control->TransparentIndex()) << "\n";
  // "none" tells a frame without a control block from one whose delay is 0.
  out << key << " delay: " << (control != nullptr ? std::to_string(control->FrameDelay()) : "none") << "\n";
  out << key << " disposal: " << (control != nullptr ? std::to_string(control->FrameDisposal()) : "none")
      << "\n";
  std::string kinds;
  for (int e = 0; e < frame.ExtensionBlocks().ItemCount(); ++e)
    kinds += (kinds.empty() ? "" : ", ") + ExtensionKind(*frame.ExtensionBlocks().ExtensionAt(e));
  out << key << " extensions: " << (kinds.empty() ? "none" : kinds) << "\n";
}

// Returns false before anything is printed when the graphic is not a GIF, so the answer tells
// whether the facts were written.
bool PrintGifFacts(TGraphic& graphic, std::ostream& out) {
  auto* gif = dynamic_cast<TGIFImage*>(&graphic);
  if (gif == nullptr) return false;
  const TGIFVersion version = gif->RequiredVersion();
  out << "version: " << (version == VersionUnknown ? "unknown" : GIFVersionText(version)) << "\n";
  out << "logical screen: " << gif->Header().LogicalWidth() << " " << gif->Header().LogicalHeight() << "\n";
  out << "global colours: " << gif->GlobalColors().EntryCount() << "\n";
  out << "background index: " << static_cast<int>(gif->Header().BackgroundIndex()) << "\n";
  out << "aspect: " << static_cast<int>(gif->Header().PixelAspect()) << "\n";
  out << "loop count: " << LoopCount(*gif) << "\n";
  out << "frames: " << gif->FrameList().ItemCount() << "\n";
  for (int i = 0; i < gif->FrameList().ItemCount(); ++i) PrintFrame(i, *gif->FrameList().FrameAt(i), out);
  return true;
}

const InfoPrinterRegistration kGifInfo{PrintGifFacts};

// WritePgm and CheckRoomForIndexes both use this, so the size counted is the size written. A frame
// of 16 x 8 gets a header of 12 bytes. Maxval 255 means one byte a pixel, so the indexes can
// follow unchanged.
std::string PgmHeader(const TGIFSubImage& frame) {
  return "P5\n" + std::to_string(frame.FrameWidth()) + " " + std::to_string(frame.FrameHeight()) + "\n255\n";
}

// Replaced as render replaces its files: never a torn or empty file.
void WritePgm(const TGIFSubImage& frame, const std::filesystem::path& path) {
  TReplacingFile file(path.string());
  const std::string header = PgmHeader(frame);
  file.WriteBuffer(header.data(), static_cast<std::int64_t>(header.size()));
  file.WriteBuffer(frame.Pixels(), static_cast<std::int64_t>(frame.PixelsSize()));
  // Must stay last: a write that throws leaves before it, and without the commit the target is not
  // replaced.
  file.Commit();
}

std::string PgmName(int index) {
  char name[32];
  // Three digits are the least, not the most: 7 gives frame-007.pgm and 1000 gives frame-1000.pgm,
  // so names stay distinct. The longest int needs 22 bytes with the final zero, which fits the
  // buffer.
  std::snprintf(name, sizeof name, "frame-%03d.pgm", index);
  return name;
}

// Before the first file: the free space must hold every frame's.
void CheckRoomForIndexes(const TGIFImage& gif, const std::filesystem::path& folder) {
  std::int64_t bytes = 0;
  for (int i = 0; i < gif.FrameList().ItemCount(); ++i) {
    const TGIFSubImage& frame = *gif.FrameList().FrameAt(i);
    // Frames without pixels are skipped just as Indexes skips them. The sum is 64 bits wide, as
    // many large frames can pass the range of an int.
    if (!frame.IsEmpty()) bytes += static_cast<std::int64_t>(PgmHeader(frame).size() + frame.PixelsSize());
  }
  CheckFreeSpace(folder.string(), (folder / PgmName(0)).string(), bytes);
}

int Indexes(const Arguments& arguments) {
  // The code below reads both arguments without another test, so it depends on UsageError not
  // returning.
  if (arguments.size() != 2) UsageError(*FindVerb("indexes"));
  const auto picture = LoadPicture(arguments[0]);
  // dynamic_cast of a null pointer gives null, so a picture without a graphic ends in the same
  // error as one of another format.
  auto* gif = dynamic_cast<TGIFImage*>(picture->Graphic());
  if (gif == nullptr) throw EInvalidGraphic(arguments[0] + " is not a GIF picture");
  std::error_code error;
  // With the error_code overload a failure is reported through RaiseFileCreateError instead of a
  // filesystem_error; a folder that exists already is no error. The folder is made before the
  // check of free space, which asks about it.
  std::filesystem::create_directories(arguments[1], error);
  if (error) RaiseFileCreateError(arguments[1]);
  CheckRoomForIndexes(*gif, arguments[1]);
  for (int i = 0; i < gif->FrameList().ItemCount(); ++i) {
    const TGIFSubImage& frame = *gif->FrameList().FrameAt(i);
    // Named by i and not by a count of files written: if frame 1 of three has no pixels, the files
    // are frame-000.pgm and frame-002.pgm.
    if (!frame.IsEmpty()) WritePgm(frame, std::filesystem::path(arguments[1]) / PgmName(i));
  }
  return 0;
}

// Indexes looks this entry up by name for its usage error, so the name here and the one given to
// FindVerb must stay the same.
const VerbRegistration kIndexes{
    {"indexes", "indexes FILE DIR", Indexes,
     "  Each frame's colour indexes of the GIF FILE as DIR/frame-NNN.pgm (binary PGM,\n"
     "  maxval 255, the frame's own size). No options.\n"}};

}  // namespace

}  // namespace pixolo::tool
