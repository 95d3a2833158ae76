#include "toolkit/Picture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "toolkit/Bitmap.h"
#include "toolkit/Filer.h"
#include "toolkit/Icon.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Messages.h"
#include "toolkit/Metafile.h"
#include "toolkit/PngImage.h"
#include "toolkit/Streams.h"
#include "toolkit/TiffImage.h"
#include "toolkit/WebPCodec.h"
#include "toolkit/WebPImage.h"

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
// window ever sees the container without them, and so are the pictures a GIF
// is made from: PNG, icons, SVG as the metafile, WebP and TIFF. JPEG files are
// also found as .jpe and .jfif, bitmaps as .dib. Newest registrations first.
std::vector<FileFormat>& FileFormats() {
  static std::vector<FileFormat> formats{{"tif", "TIFF-Bilder", GraphicClassOf<TTiffImage>()},
                                         {"tiff", "TIFF-Bilder", GraphicClassOf<TTiffImage>()},
                                         {"webp", "WebP-Bilder", GraphicClassOf<TWebPImage>()},
                                         {"svg", "Skalierbare Vektorgrafik", GraphicClassOf<TMetafile>()},
                                         {"ico", "Symbole", GraphicClassOf<TIcon>()},
                                         {"png", "Portable Network Graphics", GraphicClassOf<TPngImage>()},
                                         {"jpg", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
                                         {"jpeg", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
                                         {"jpe", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
                                         {"jfif", "JPEG Image File", GraphicClassOf<TJPEGImage>()},
                                         {"bmp", "Bitmaps", GraphicClassOf<TBitmap>()},
                                         {"dib", "Bitmaps", GraphicClassOf<TBitmap>()}};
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

// The first bytes by which a file shows its real format, and the extension
// that format's class is registered under. Files are renamed carelessly: a GIF
// saved as .jpg, a JPEG named .gif.
struct Signature {
  std::string_view Bytes;
  const char* Extension;
};
constexpr std::array kSignatures{
    Signature{"GIF8", "gif"},
    Signature{"\xFF\xD8\xFF", "jpg"},
    Signature{"BM", "bmp"},
    Signature{"\x89PNG\r\n\x1A\n", "png"},
    Signature{std::string_view("\0\0\1\0", 4), "ico"},
    Signature{std::string_view("II*\0", 4), "tif"},
    Signature{std::string_view("MM\0*", 4), "tif"},
};
// A WebP file's RIFF header has its size between "RIFF" and "WEBP".
constexpr std::size_t kLongestSignature = 12;
// What a format's reader is shown of a file that announces no format: enough
// for every header here, so the reader fails as it would on the whole file.
constexpr std::size_t kHeadBytes = 128;

// The file's first bytes; empty when it cannot be read.
std::string ReadHead(const std::string& fileName) {
  std::array<char, kHeadBytes> head{};
  try {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    const std::int64_t length = stream.Read(head.data(), static_cast<std::int64_t>(head.size()));
    return std::string(head.data(), static_cast<std::size_t>(length));
  } catch (const Exception&) {
    return {};
  }
}

// The registered class whose format the first bytes announce, or nullptr
// (unknown bytes, format not registered).
TGraphicClass ClassBySignature(std::string_view head) {
  if (IsWebP(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size())))
    return TPicture::FileFormatClass("webp");
  for (const Signature& signature : kSignatures)
    if (head.starts_with(signature.Bytes)) return TPicture::FileFormatClass(signature.Extension);
  return nullptr;
}

// Whether files of the class always begin with one of the signatures.
bool HasSignature(TGraphicClass graphicClass) {
  if (TPicture::FileFormatClass("webp") == graphicClass) return true;
  for (const Signature& signature : kSignatures)
    if (TPicture::FileFormatClass(signature.Extension) == graphicClass) return true;
  return false;
}

// A file of a format with a signature whose first bytes are no picture's is
// refused from those bytes alone, with the format's own failure: reading
// gigabytes first would tell nothing more.
void RefuseByHead(TGraphicClass graphicClass, const std::string& head) {
  auto probe = graphicClass->Create();
  const std::vector<std::uint8_t> bytes(head.begin(), head.end());
  TCustomMemoryStream stream(bytes);
  probe->LoadFromStream(stream);
}

std::unique_ptr<TGraphic> LoadWithClass(TGraphicClass graphicClass, const std::string& fileName,
                                        const TProgressEvent& progress) {
  auto fresh = graphicClass->Create();
  fresh->OnProgress = progress;
  fresh->LoadFromFile(fileName);
  return fresh;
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

TGraphicClass TPicture::GraphicClassNamed(const std::string& name) {
  for (const auto& format : FileFormats())
    if (format.Class->Name == name) return format.Class;
  for (const auto& format : ClipboardFormats())
    if (format.Class->Name == name) return format.Class;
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
  const std::string head = ReadHead(fileName);
  if (!head.empty() && ClassBySignature(head) == nullptr && HasSignature(graphicClass))
    RefuseByHead(graphicClass, head);
  std::unique_ptr<TGraphic> fresh;
  try {
    fresh = LoadWithClass(graphicClass, fileName, OnProgress);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception&) {
    // The extension may lie: when the file's first bytes are those of another
    // registered format, it is read by that format's class. When that fails
    // too, or nothing else fits, the failure is the one the extension's class
    // reported.
    const TGraphicClass actual = ClassBySignature(head);
    if (actual == nullptr || actual == graphicClass) throw;
    try {
      fresh = LoadWithClass(actual, fileName, OnProgress);
    } catch (const EAbort&) {
      throw;
    } catch (const Exception&) {
      // fresh stays empty: the failure reported is the extension's class's, below
    }
    if (!fresh) throw;
  }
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

void TPicture::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty(
      "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); },
      graphic_ != nullptr);
}

void TPicture::ReadData(TStream& stream) {
  const std::string name = ReadShortString(stream);
  const TGraphicClass graphicClass = GraphicClassNamed(name);
  if (graphicClass == nullptr)
    throw EReadError(FailureKind::ClassNotFound, Format(msg::SClassNotFound, name.c_str()));
  auto fresh = graphicClass->Create();
  fresh->ReadData(stream);
  SetGraphic(std::move(fresh));
}

void TPicture::WriteData(TStream& stream) {
  WriteShortString(stream, graphic_->ClassName());
  graphic_->WriteData(stream);
}

void TPicture::AssignTo(TPersistent* dest) const {
  if (graphic_ && dest != nullptr) {
    dest->Assign(graphic_.get());
  } else {
    TPersistent::AssignTo(dest);
  }
}

}  // namespace pixolo
