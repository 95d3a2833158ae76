// TGIFHeader: the logical screen descriptor, kept exactly as read, and the
// global colour table. The signature and version bytes are not kept: the
// version a picture is written with follows from what its frames use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gif/model/GIFColorMap.h"
#include "gif/model/GIFItem.h"
#include "toolkit/Types.h"

namespace pixolo {

// Width, height (little-endian), flags, background index, pixel aspect.
using TGIFScreenDescriptor = std::array<std::uint8_t, 7>;

inline constexpr std::uint8_t kScreenFlagGlobalColors = 0x80;
inline constexpr std::uint8_t kScreenFlagSorted = 0x08;

class TGIFHeader : public TGIFItem {
 public:
  explicit TGIFHeader(TGIFImage* ownerImage);
  ~TGIFHeader() override;

  void ResetHeader();
  // From another header, or from a colour table (which becomes the global one).
  void Assign(const TPersistent* source) override;
  // Accepts the signature at the start or 4 bytes further on, in any case.
  void LoadFromStream(TStream& stream) override;
  // Writing side: signature and the version the picture needs, descriptor, table.
  void SaveToStream(TStream& stream) override;
  // Recomposes the flags byte from the tables of the picture.
  void ComposeFlags();

  const TGIFScreenDescriptor& Descriptor() const { return descriptor_; }
  TGIFScreenDescriptor& Descriptor() { return descriptor_; }
  int LogicalWidth() const { return descriptor_[0] | (descriptor_[1] << 8); }
  int LogicalHeight() const { return descriptor_[2] | (descriptor_[3] << 8); }
  void SetLogicalWidth(int value);
  void SetLogicalHeight(int value);
  std::uint8_t ScreenFlags() const { return descriptor_[4]; }
  void SetScreenFlags(std::uint8_t value) { descriptor_[4] = value; }
  std::uint8_t BackgroundIndex() const { return descriptor_[5]; }
  void SetBackgroundIndex(std::uint8_t value) { descriptor_[5] = value; }
  std::uint8_t PixelAspect() const { return descriptor_[6]; }
  void SetPixelAspect(std::uint8_t value) { descriptor_[6] = value; }

  TGIFGlobalColorMap& GlobalColors() { return *globalColors_; }
  const TGIFGlobalColorMap& GlobalColors() const { return *globalColors_; }
  // The global table's colour at the background index.
  TColor BackdropColor();
  int IndexBits() const { return globalColors_->TableBits(); }
  int ResolutionBits() const { return IndexBits() - 1; }

 private:
  TGIFScreenDescriptor descriptor_{};
  std::unique_ptr<TGIFGlobalColorMap> globalColors_;
};

}  // namespace pixolo
