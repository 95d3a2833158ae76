#include "viewer/GifExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "gif/PixoloGIF.h"
#include "gif/write/ColorTablePadding.h"
#include "gif/write/FittedReduction.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"
#include "viewer/FileNames.h"
#include "viewer/Texts.h"

namespace pixolo {

const std::array<TExportChoice<int>, 9> kReductionChoices{{
    {kFittedReduction, txt::SMethodFitted},
    {redOctree, txt::SMethodOctree},
    {redOctreeSystem, txt::SMethodOctreeSystem},
    {redWebCube, txt::SMethodWebCube},
    {redHalftone, txt::SMethodHalftone},
    {redSystem20, txt::SMethodSystem20},
    {redGreys256, txt::SMethodGreys256},
    {redFourGreys, txt::SMethodFourGreys},
    {redBlackWhite, txt::SMethodBlackWhite},
}};

const std::array<TExportChoice<int>, 8> kDitherChoices{{
    {kFittedDiffusion, txt::SDitherFitted},
    {dkClosest, txt::SDitherClosest},
    {dkFloydSteinberg, txt::SDitherFloydSteinberg},
    {dkStucki, txt::SDitherStucki},
    {dkSierra, txt::SDitherSierra},
    {dkJarvisJudiceNinke, txt::SDitherJarvis},
    {dkSteveArche, txt::SDitherSteveArche},
    {dkBurkes, txt::SDitherBurkes},
}};

namespace {

// As many colours as a GIF frame holds.
constexpr int kMostColours = 256;
// The octree's palette: as many colours as a GIF frame holds.
constexpr int kOctreeBits = 8;
constexpr int kPercentDone = 100;

// The conversion's progress on the prompter's display, shown from its first
// report to the end of the conversion; a cancel there stops the conversion.
class TConversionProgress {
 public:
  explicit TConversionProgress(TCopyPrompter& prompter) : prompter_(prompter) {}
  TConversionProgress(const TConversionProgress&) = delete;
  TConversionProgress& operator=(const TConversionProgress&) = delete;
  ~TConversionProgress() {
    if (begun_) prompter_.EndProgress();
  }
  void Report(std::uint8_t percent) {
    if (!begun_) prompter_.BeginProgress(kPercentDone);
    begun_ = true;
    if (!prompter_.StepProgress(percent)) throw EAbort();
  }

 private:
  TCopyPrompter& prompter_;
  bool begun_ = false;
};

// The converted picture waits in a file of its own until the copy has put it
// in place; the file goes however the export ends.
class TScratchFile {
 public:
  TScratchFile() {
    path_ = (std::filesystem::temp_directory_path() / "pixolo-export-XXXXXX").string();
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) RaiseFileCreateError(path_);
    // As a new file of the user's is made: readable as the umask allows.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
  }
  ~TScratchFile() { ::unlink(path_.c_str()); }
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::string ExportNameOf(const std::string& file, const std::string& folder) {
  const std::string name = ExtractFileName(file);
  const auto dot = name.find_last_of('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = std::string(".") + txt::SExportExtension;
  const auto taken = [&](const std::string& candidate) {
    std::error_code ignored;
    return SameText(candidate, name) ||
           std::filesystem::exists(std::filesystem::path(IncludeTrailingPathDelimiter(folder) + candidate),
                                   ignored);
  };
  std::string candidate = stem + extension;
  for (int n = 1; taken(candidate); ++n)
    candidate = stem + txt::SExportNumberSeparator + std::to_string(n) + extension;
  return candidate;
}

namespace {

// A picture's frame through the fitted palette: its 8-bit picture taken over
// exactly by the GIF.
void AddFitted(TGIFImage& gif, const TGraphic& picture, int dither) {
  const TPictureBitmap source(const_cast<TGraphic&>(picture));
  std::unique_ptr<TBitmap> reduced;
  if (dither == kFittedDiffusion || dither == dkClosest) {
    reduced =
        ReduceToFittedPalette(source.Bitmap(), kMostColours,
                              dither == dkClosest ? TPaletteDither::pdNearest : TPaletteDither::pdDiffuse);
  } else {
    reduced = ReduceToFittedPalette(source.Bitmap(), kMostColours, static_cast<TGIFDitherKind>(dither));
  }
  gif.AddFrame(*reduced);
}

// The GIF of picture, converted as settings ask, in the file path.
void WriteGif(const TGraphic& picture, const TExportSettings& settings, const std::string& path,
              TCopyPrompter& prompter) {
  TConversionProgress progress(prompter);
  TGIFImage gif;
  const bool fitted =
      settings.Method == kFittedReduction && dynamic_cast<const TGIFImage*>(&picture) == nullptr;
  if (!fitted) {
    gif.ReductionMethod = static_cast<TGIFReductionMethod>(std::max(settings.Method, 0));
    gif.DitherKind =
        settings.Dither == kFittedDiffusion ? dkFloydSteinberg : static_cast<TGIFDitherKind>(settings.Dither);
  }
  gif.ReductionBitCount = kOctreeBits;
  gif.OnProgress = [&progress](TObject*, TProgressStage, std::uint8_t percent, bool, const TRect&,
                               const std::string&) { progress.Report(percent); };
  if (fitted) {
    AddFitted(gif, picture, settings.Dither);
  } else {
    gif.Assign(&picture);
  }
  // Pixels past their table were shown black; they are kept, the table
  // padded to hold them, instead of failing the export.
  PadColorTablesToPixels(gif);
  gif.SaveToFile(path);
}

}  // namespace

TCopyResult ExportAsGif(const TGraphic& picture, const TExportSettings& settings, TCopyPrompter& prompter) {
  const TScratchFile scratch;
  WriteGif(picture, settings, scratch.Path(), prompter);
  return ShellCopyFile(scratch.Path(), settings.FileName, prompter);
}

}  // namespace pixolo
