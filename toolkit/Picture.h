// TPicture: the container that holds one picture of any registered class. It
// picks the class by a file's extension (case-insensitive) or by a clipboard
// format, reads into a new picture and only on success replaces the old one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Graphic.h"

namespace pixolo {

// A graphic class as a value: its name and a factory. Compared by address.
struct TGraphicClassInfo {
  std::string Name;
  std::function<std::unique_ptr<TGraphic>()> Create;
};
using TGraphicClass = const TGraphicClassInfo*;

// The one class object of a TGraphic descendant.
template <class T>
TGraphicClass GraphicClassOf() {
  static const TGraphicClassInfo info{[] {
                                        T probe;
                                        return probe.ClassName();
                                      }(),
                                      [] { return std::unique_ptr<TGraphic>(std::make_unique<T>()); }};
  return &info;
}

class TPicture : public TPersistent {
 public:
  TPicture() = default;
  ~TPicture() override = default;

  TGraphic* Graphic() const { return graphic_.get(); }
  // Takes ownership; fires OnChange.
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  // Copies graphic into a new picture of its class (nullptr empties the picture).
  void SetGraphicCopy(const TGraphic* graphic);

  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  // Fails with "Unbekannte Bilddateierweiterung (.%s)" when no class is
  // registered for the extension; on any failure the old picture stays.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  void LoadFromClipboardFormat(TClipboardFormat format, THandle data, HPALETTE palette);
  void SaveToClipboardFormat(TClipboardFormat& format, THandle& data, HPALETTE& palette);

  void Assign(const TPersistent* source) override;
  // Keeps its picture as the binary property "Data": the class name (a length
  // byte and the name) and then the picture's own form data. Reading it back
  // creates a picture of the registered class of that name ("Klasse %s nicht
  // gefunden" when there is none).
  void DefineProperties(TFiler& filer) override;

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

  // --- class registry -----------------------------------------------------------
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 TGraphicClass graphicClass);
  static void RegisterClipboardFormat(TClipboardFormat format, TGraphicClass graphicClass);
  static void UnregisterGraphicClass(TGraphicClass graphicClass);
  static bool SupportsClipboardFormat(TClipboardFormat format);
  // The class registered for an extension (without dot, any case), or nullptr.
  static TGraphicClass FileFormatClass(const std::string& extension);
  // The registered class of that name (file or clipboard registration), or nullptr.
  static TGraphicClass GraphicClassNamed(const std::string& name);
  // Dialog filter text: "Alle (*.a;*.b)|*.a;*.b|Desc A (*.a)|*.a|...".
  static std::string GraphicFilter();

 protected:
  void AssignTo(TPersistent* dest) const override;

 private:
  void Attach(std::unique_ptr<TGraphic> graphic);
  void ReadData(TStream& stream);
  void WriteData(TStream& stream);
  void Changed(TObject* sender);

  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace pixolo
