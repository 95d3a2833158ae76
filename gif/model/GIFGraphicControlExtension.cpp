/*
 * Keeps a frame's delay, disposal and transparency in one raw 6-byte record, in which the
 * accessors pick out or replace bits. Transparency is held twice, as a bit in the record and as
 * the frame's IsTransparent; loading a whole record, SetHasTransparency and the destructor carry
 * it over to the frame. Writing through the mutable Record() changes the bit alone.
 */
#include "gif/model/GIFGraphicControlExtension.h"

#include <algorithm>

#include "gif/model/GIFMessages.h"
#include "gif/model/GIFSubImage.h"
#include "toolkit/Streams.h"

namespace pixolo {

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* frame) : TGIFExtension(frame) {
  if (frame != nullptr && frame->GraphicControl() == nullptr) frame->SetGraphicControl(this);
}

// Runs before the base destructor detaches the block. GraphicControl is cleared only if it points
// here, because another control block of the same frame may hold that place.
TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  TGIFSubImage* frame = Frame();
  if (frame == nullptr) return;
  if (HasTransparency()) frame->SetIsTransparent(false);
  if (frame->GraphicControl() == this) frame->SetGraphicControl(nullptr);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  TGIFGraphicControlRecord arrived{};
  const auto count = stream.Read(arrived.data(), static_cast<std::int64_t>(arrived.size()));
  if (count < static_cast<std::int64_t>(arrived.size())) {
    // A cut record keeps what arrived and the rest of what it held.
    std::copy_n(arrived.begin(), std::max<std::int64_t>(count, 0), record_.begin());
    ReportWarning(kWarningSeverity, gifmsg::sPrematureEnd);
    return;
  }
  record_ = arrived;
  if (HasTransparency() && Frame() != nullptr) Frame()->SetIsTransparent(true);
}

void TGIFGraphicControlExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  stream.WriteBuffer(record_.data(), static_cast<std::int64_t>(record_.size()));
}

void TGIFGraphicControlExtension::SetHasTransparency(bool value) {
  if (value) {
    record_[kGCEPacked] |= kGCETransparencyBit;
  } else {
    record_[kGCEPacked] &= static_cast<std::uint8_t>(~kGCETransparencyBit);
  }
  if (Frame() != nullptr) Frame()->SetIsTransparent(value);
}

void TGIFGraphicControlExtension::SetTransparentIndex(std::uint8_t index) {
  // Without a frame, or with an empty table, there is no range to check and the index is stored as
  // given. With 4 entries, 3 is kept and 4 becomes 0.
  const int entries = Frame() != nullptr ? Frame()->EffectiveColorMap().EntryCount() : 0;
  if (entries > 0 && index >= entries) {
    ReportWarning(kWarningSeverity, gifmsg::sInvalidColorIndex);
    index = 0;
  }
  record_[kGCETransparentIndex] = index;
}

std::uint16_t TGIFGraphicControlExtension::FrameDelay() const {
  // Low byte first: a delay of 300 is 0x012C, held as 0x2C then 0x01.
  return static_cast<std::uint16_t>(record_[kGCEDelay] | (record_[kGCEDelay + 1] << 8));
}

void TGIFGraphicControlExtension::SetFrameDelay(std::uint16_t delay) {
  record_[kGCEDelay] = static_cast<std::uint8_t>(delay & 0xFF);
  record_[kGCEDelay + 1] = static_cast<std::uint8_t>(delay >> 8);
}

TFrameDisposal TGIFGraphicControlExtension::FrameDisposal() const {
  return static_cast<TFrameDisposal>((record_[kGCEPacked] & kGCEDisposalMask) >> 2);
}

void TGIFGraphicControlExtension::SetFrameDisposal(TFrameDisposal disposal) {
  // 0xE3 clears bits 2 to 4 and leaves the rest, so a packed byte of 0x05 given
  // fdRestoreBackground becomes 0x01 | 0x08 = 0x09.
  record_[kGCEPacked] = static_cast<std::uint8_t>((record_[kGCEPacked] & 0xE3) |
                                                  ((static_cast<int>(disposal) * 4) & kGCEDisposalMask));
}

}  // namespace pixolo
