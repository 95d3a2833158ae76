// Exporting the picture on show as a GIF: a JPEG or a bitmap is turned into a
// GIF frame, by default through a palette fitted to it with diffusion only
// where gradients would band (FittedReduction.h), else by the GIF class's own
// conversion with the chosen method and dithering; a GIF is written again as
// it is. The result
// reaches the chosen path the way the copy does: it asks before it replaces a
// file or creates a folder, and the new file is renamed into place only when
// complete. The conversion's progress goes to the same prompter, where the
// user may cancel it.
#pragma once

#include <array>
#include <string>

#include "gif/model/GIFSettings.h"
#include "viewer/ShellCopy.h"

namespace pixolo {

class TGraphic;

// The dialog's own choices beside the picture class's methods and kinds:
// the fitted palette, and its diffusion (which with a class method means
// Floyd-Steinberg).
inline constexpr int kFittedReduction = -1;
inline constexpr int kFittedDiffusion = -1;

// What the export dialog asks: where to, and how to reduce the colours.
struct TExportSettings {
  std::string Title;
  std::string Filter;
  std::string InitialDir;
  // Before a run: the name proposed; after a confirmed run: the full path chosen.
  std::string FileName;
  // A TGIFReductionMethod, or kFittedReduction; a TGIFDitherKind, or kFittedDiffusion.
  int Method = kFittedReduction;
  int Dither = kFittedDiffusion;
};

template <class T>
struct TExportChoice {
  T Value;
  const char* Name;
};

// The reductions the dialog offers (those that need nothing else), best first.
extern const std::array<TExportChoice<int>, 9> kReductionChoices;
// The fitted diffusion and every dithering method.
extern const std::array<TExportChoice<int>, 8> kDitherChoices;

// The name proposed for the export of file into folder: its name with the
// extension .gif, or, when that is the file itself or a file already in
// folder, the first of name-1.gif, name-2.gif, ... that is neither. Return
// in the dialog then never replaces the picture or another file.
std::string ExportNameOf(const std::string& file, const std::string& folder);

// Converts picture and writes it to settings.FileName. Conversion failures
// are raised (a cancelled conversion as EAbort); the writing reports its own
// failures through prompter, as the copy does.
TCopyResult ExportAsGif(const TGraphic& picture, const TExportSettings& settings, TCopyPrompter& prompter);

}  // namespace pixolo
