// TJPEGImage: the JPEG picture. It keeps the file's bytes (written back
// unchanged by SaveToStream) and the decoded bitmap: full size, in colour,
// 24 bits per pixel, or 8 bits with libjpeg's colour map when the screen has
// 8 bits per pixel or fewer (bits x planes, Screen.h) at the time of loading.
// It is always drawn opaque, whatever its Transparent setting. The picture
// container knows the extensions "jpeg" and "jpg" ("JPEG Image File") from
// the start. A damaged file raises EJPEG "JPEG error #N" (N: libjpeg's message
// code); see JpegCodec.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "toolkit/Graphic.h"

namespace pixolo {

class TBitmap;

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  // From a TJPEGImage: a copy. From a TBitmap: its picture, compressed when
  // it is saved. Anything else fails with the assignment error.
  void Assign(const TPersistent* source) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool GetEmpty() const override;
  int GetWidth() const override;
  int GetHeight() const override;
  // A JPEG's size is that of its picture: both raise EInvalidGraphicOperation.
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  HPALETTE GetPalette() override;
  // Reads the rest of the stream as one JPEG file.
  void LoadFromStream(TStream& stream) override;
  // The file as it was read; a picture assigned from a bitmap is compressed
  // with CompressionQuality first. An empty picture writes nothing.
  void SaveToStream(TStream& stream) override;
  // CF_BITMAP, as a bitmap does.
  void LoadFromClipboardFormat(TClipboardFormat format, THandle data, HPALETTE palette) override;
  void SaveToClipboardFormat(TClipboardFormat& format, THandle& data, HPALETTE& palette) override;

  // The decoded picture.
  const TBitmap& Bitmap() const { return *bitmap_; }
  // The JPEG file's bytes (empty until loaded or compressed).
  std::span<const std::uint8_t> Data() const { return data_; }
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality) { quality_ = quality; }

 protected:
  // A TBitmap destination takes a copy of the decoded picture.
  void AssignTo(TPersistent* dest) const override;

 private:
  std::vector<std::uint8_t> data_;
  std::unique_ptr<TBitmap> bitmap_;
  int quality_ = 90;
};

}  // namespace pixolo
