// The plain text extension: a 13-byte record kept exactly as read, and the
// text as lines. Nothing draws it; it is read, kept and written back.
#pragma once

#include <array>
#include <cstdint>

#include "gif/model/GIFExtension.h"

namespace pixolo {

using TGIFPlainTextRecord = std::array<std::uint8_t, 13>;

class TGIFTextExtension : public TGIFExtension {
 public:
  explicit TGIFTextExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

  TExtensionLabel ExtensionLabel() const override { return elPlainText; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  const TGIFPlainTextRecord& Record() const { return record_; }
  TGIFPlainTextRecord& Record() { return record_; }
  TGIFLines& Lines() { return lines_; }
  const TGIFLines& Lines() const { return lines_; }

 private:
  TGIFPlainTextRecord record_{0x0C};
  TGIFLines lines_;
};

}  // namespace pixolo
