// TGraphic: the abstract picture. Anything that holds a picture (TPicture, the
// viewer's image control, the clipboard) talks to it through these virtual
// operations, so a GIF, a bitmap or a JPEG can stand wherever a picture can.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/Classes.h"
#include "toolkit/Clipboard.h"
#include "toolkit/Palette.h"
#include "toolkit/Types.h"

namespace pixolo {

class TCanvas;
class TStream;

enum class TProgressStage { psStarting, psRunning, psEnding };

using TProgressEvent = std::function<void(TObject* sender, TProgressStage stage, std::uint8_t percentDone,
                                          bool redrawNow, const TRect& r, const std::string& msg)>;

class TGraphic : public TPersistent {
 public:
  TGraphic() = default;

  // --- virtual operations, in the order of their slots ----------------------
  // (AssignTo and Assign come from TPersistent.)
  // A picture that is not empty keeps itself as the binary property "Data".
  void DefineProperties(TFiler& filer) override;
  virtual void Changed(TObject* sender);
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  virtual bool Equals(const TGraphic* graphic) const;
  virtual bool GetEmpty() const = 0;
  virtual int GetHeight() const = 0;
  virtual HPALETTE GetPalette();
  virtual bool GetTransparent() const { return transparent_; }
  virtual int GetWidth() const = 0;
  // Binary form data: the picture as stored inside a form stream.
  virtual void ReadData(TStream& stream);
  virtual void SetHeight(int value) = 0;
  virtual void SetPalette(HPALETTE value);
  virtual void SetTransparent(bool value);
  virtual void SetWidth(int value) = 0;
  virtual void WriteData(TStream& stream);
  virtual void LoadFromFile(const std::string& fileName);
  virtual void SaveToFile(const std::string& fileName);
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromClipboardFormat(TClipboardFormat format, THandle data, HPALETTE palette);
  virtual void SaveToClipboardFormat(TClipboardFormat& format, THandle& data, HPALETTE& palette);

  // --- properties -------------------------------------------------------------
  bool Empty() const { return GetEmpty(); }
  int Width() const { return GetWidth(); }
  int Height() const { return GetHeight(); }
  bool Transparent() const { return GetTransparent(); }
  bool Modified() const { return modified_; }
  void SetModified(bool value);
  bool PaletteModified() const { return paletteModified_; }
  void SetPaletteModified(bool value) { paletteModified_ = value; }

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

  // Fires OnProgress when a handler is set. A handler may raise EAbort.
  void Progress(TObject* sender, TProgressStage stage, std::uint8_t percentDone, bool redrawNow,
                const TRect& r, const std::string& msg);

 private:
  bool transparent_ = false;
  bool modified_ = false;
  bool paletteModified_ = false;
};

}  // namespace pixolo
