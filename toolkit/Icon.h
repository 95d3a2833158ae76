// TIcon: a Windows icon file (.ico). The picture is the file's largest entry
// (IcoCodec.h tells which and how it is read): a colour bitmap and a 1-bit
// mask, bit 1 = transparent. Drawing paints only where the mask is clear, as
// an icon shows on a desktop; GetIconInfo hands out both bitmaps as the
// system's icon information does, for whoever turns the icon into another
// picture. The file's bytes are kept and written back unchanged. An icon's
// size is that of its picture; setting it fails. The picture container opens
// ".ico" files with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/Graphic.h"

namespace pixolo {

class TBitmap;

class TIcon : public TGraphic {
 public:
  TIcon();
  ~TIcon() override;

  // From a TIcon: a copy. Anything else fails with the assignment error.
  void Assign(const TPersistent* source) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool GetEmpty() const override;
  int GetWidth() const override;
  int GetHeight() const override;
  // Both raise EInvalidGraphicOperation.
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  // Icons are always drawn through their mask.
  bool GetTransparent() const override { return true; }
  // Reads the rest of the stream as one icon file.
  void LoadFromStream(TStream& stream) override;
  // The file as it was read; an empty icon writes nothing.
  void SaveToStream(TStream& stream) override;

  // The colour picture; it carries the mask as its explicit transparency mask.
  const TBitmap& Bitmap() const { return *image_; }
  // The mask (1 bit, bit 1 = transparent).
  const TBitmap& Mask() const;

 protected:
  // A TBitmap destination takes the colour picture with its mask.
  void AssignTo(TPersistent* dest) const override;

 private:
  std::vector<std::uint8_t> data_;
  std::unique_ptr<TBitmap> image_;
};

// The system's icon information: the icon's colour bitmap and its mask.
struct TIconInfo {
  const TBitmap* Color = nullptr;
  const TBitmap* Mask = nullptr;
};

// Fills info and answers true, or false for an empty icon.
bool GetIconInfo(const TIcon& icon, TIconInfo& info);

}  // namespace pixolo
