#include "toolkit/Picture.h"

#include <algorithm>
#include <cctype>

#include "toolkit/Bitmap.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Messages.h"

namespace pixolo {

namespace {

struct FileFormat {
  std::string Extension;  // lower case, without dot
  std::string Description;
  TGraphicClass Class;
};

struct ClipboardFormatEntry {
  TClipboardFormat Format;
  TGraphicClass Class;
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Bitmaps are known without registration, as on the original platform; the
// JPEG support's "jpeg" and "jpg" are there from the start as well, so no
// window ever sees the container without them. Newest registrations first.
std::vector<FileFormat>& FileFormats() {
  static std::vector<FileFormat> formats{{"jpg", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
                                         {"jpeg", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
                                         {"bmp", "Bitmaps", GraphicClassOf<TBitmap>()}};
  return formats;
}

std::vector<ClipboardFormatEntry>& ClipboardFormats() {
  static std::vector<ClipboardFormatEntry> formats{{CF_BITMAP, GraphicClassOf<TBitmap>()}};
  return formats;
}

std::string ExtensionOf(const std::string& fileName) {
  const auto slash = fileName.find_last_of('/');
  const auto dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return fileName.substr(dot + 1);
}

}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicClass graphicClass) {
  // A later registration of the same extension wins, so it goes to the front.
  auto& formats = FileFormats();
  formats.insert(formats.begin(), {Lower(extension), description, graphicClass});
}

void TPicture::RegisterClipboardFormat(TClipboardFormat format, TGraphicClass graphicClass) {
  auto& formats = ClipboardFormats();
  formats.insert(formats.begin(), {format, graphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
  std::erase_if(FileFormats(), [&](const FileFormat& f) { return f.Class == graphicClass; });
  std::erase_if(ClipboardFormats(), [&](const ClipboardFormatEntry& f) { return f.Class == graphicClass; });
}

bool TPicture::SupportsClipboardFormat(TClipboardFormat format) {
  const auto& formats = ClipboardFormats();
  return std::any_of(formats.begin(), formats.end(), [&](const auto& f) { return f.Format == format; });
}

TGraphicClass TPicture::FileFormatClass(const std::string& extension) {
  const std::string key = Lower(extension);
  for (const auto& format : FileFormats())
    if (format.Extension == key) return format.Class;
  return nullptr;
}

std::string TPicture::GraphicFilter() {
  // Registration order, oldest first, reads best in a dialog.
  std::vector<FileFormat> formats(FileFormats().rbegin(), FileFormats().rend());
  std::string all;
  std::string each;
  for (const auto& format : formats) {
    const std::string pattern = "*." + format.Extension;
    all += (all.empty() ? "" : ";") + pattern;
    each += "|" + format.Description + " (" + pattern + ")|" + pattern;
  }
  return "Alle (" + all + ")|" + all + each;
}

void TPicture::Attach(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  if (graphic_) {
    graphic_->OnChange = [this](TObject* sender) { Changed(sender); };
    graphic_->OnProgress = [this](TObject* sender, TProgressStage stage, std::uint8_t percent, bool redraw,
                                  const TRect& r, const std::string& msg) {
      if (OnProgress) OnProgress(sender, stage, percent, redraw, r, msg);
    };
  }
}

void TPicture::Changed(TObject* sender) {
  if (OnChange) OnChange(sender);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  Attach(std::move(graphic));
  Changed(this);
}

void TPicture::SetGraphicCopy(const TGraphic* graphic) {
  if (graphic == nullptr) {
    SetGraphic(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> copy;
  for (const auto& format : FileFormats()) {
    auto candidate = format.Class->Create();
    const TGraphic& made = *candidate;
    if (typeid(made) == typeid(*graphic)) {
      copy = std::move(candidate);
      break;
    }
  }
  if (!copy) RaiseAssignError(graphic->ClassName(), ClassName());
  copy->Assign(graphic);
  SetGraphic(std::move(copy));
}

void TPicture::LoadFromFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  const TGraphicClass graphicClass = FileFormatClass(extension);
  if (graphicClass == nullptr)
    throw EInvalidGraphic(FailureKind::UnknownExtension, Format(msg::SUnknownExtension, extension.c_str()));
  auto fresh = graphicClass->Create();
  fresh->OnProgress = OnProgress ? OnProgress : TProgressEvent{};
  fresh->LoadFromFile(fileName);
  SetGraphic(std::move(fresh));
}

void TPicture::SaveToFile(const std::string& fileName) {
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::LoadFromClipboardFormat(TClipboardFormat format, THandle data, HPALETTE palette) {
  for (const auto& entry : ClipboardFormats()) {
    if (entry.Format != format) continue;
    auto fresh = entry.Class->Create();
    fresh->LoadFromClipboardFormat(format, std::move(data), std::move(palette));
    SetGraphic(std::move(fresh));
    return;
  }
  throw EInvalidGraphic(FailureKind::UnknownClipboardFormat, msg::SUnknownClipboardFormat);
}

void TPicture::SaveToClipboardFormat(TClipboardFormat& format, THandle& data, HPALETTE& palette) {
  if (graphic_) graphic_->SaveToClipboardFormat(format, data, palette);
}

void TPicture::Assign(const TPersistent* source) {
  if (source == nullptr) {
    SetGraphic(nullptr);
  } else if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
    SetGraphicCopy(picture->Graphic());
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    SetGraphicCopy(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::AssignTo(TPersistent* dest) const {
  if (graphic_ && dest != nullptr) {
    dest->Assign(graphic_.get());
  } else {
    TPersistent::AssignTo(dest);
  }
}

}  // namespace pixolo
