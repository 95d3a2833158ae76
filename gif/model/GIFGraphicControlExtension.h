// The graphic control extension: delay, disposal method and transparency of
// the frame it precedes. Its 6-byte record is kept exactly as read (reserved
// bits included) and written back as it stands.
#pragma once

#include <array>
#include <cstdint>

#include "gif/model/GIFExtension.h"

namespace pixolo {

// What happens to a frame's area before the next frame is drawn (bits 2-4 of
// the packed byte). Values 4 to 7 have no name; they are kept and answered.
enum TFrameDisposal : std::uint8_t {
  fdUnspecified = 0,
  fdKeep = 1,
  fdRestoreBackground = 2,
  fdRestorePrevious = 3,
};

// Offsets in the record.
inline constexpr int kGCEBlockSize = 0;
inline constexpr int kGCEPacked = 1;
inline constexpr int kGCEDelay = 2;
inline constexpr int kGCETransparentIndex = 4;
inline constexpr int kGCETerminator = 5;

inline constexpr std::uint8_t kGCETransparencyBit = 0x01;
inline constexpr std::uint8_t kGCEUserInputBit = 0x02;
inline constexpr std::uint8_t kGCEDisposalMask = 0x1C;

using TGIFGraphicControlRecord = std::array<std::uint8_t, 6>;

class TGIFGraphicControlExtension : public TGIFExtension {
 public:
  // Becomes the frame's GraphicControl unless the frame already has one.
  explicit TGIFGraphicControlExtension(TGIFSubImage* frame);
  ~TGIFGraphicControlExtension() override;

  TExtensionLabel ExtensionLabel() const override { return elGraphicControl; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  const TGIFGraphicControlRecord& Record() const { return record_; }
  TGIFGraphicControlRecord& Record() { return record_; }

  bool HasTransparency() const { return (record_[kGCEPacked] & kGCETransparencyBit) != 0; }
  // Also sets the frame's IsTransparent to the same value.
  void SetHasTransparency(bool value);
  std::uint8_t TransparentIndex() const { return record_[kGCETransparentIndex]; }
  // An index outside a non-empty effective colour table warns and stores 0.
  void SetTransparentIndex(std::uint8_t index);
  std::uint16_t FrameDelay() const;
  void SetFrameDelay(std::uint16_t delay);
  TFrameDisposal FrameDisposal() const;
  void SetFrameDisposal(TFrameDisposal disposal);
  bool WaitsForInput() const { return (record_[kGCEPacked] & kGCEUserInputBit) != 0; }

 private:
  TGIFGraphicControlRecord record_{4, 0, 0, 0, 0, 0};
};

}  // namespace pixolo
