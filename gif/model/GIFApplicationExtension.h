// Application extensions: an 11-byte signature (8-byte application identifier
// and 3-byte authentication code) and data sub-blocks. The looping extension
// ("NETSCAPE2.0", also "ANIMEXTS1.0") is understood; every other kind is kept
// as raw blocks and written back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/model/GIFExtension.h"

namespace pixolo {

using TGIFAppSignature = std::array<std::uint8_t, 11>;

inline constexpr TGIFAppSignature kNetscapeSignature{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
inline constexpr TGIFAppSignature kAnimExtsSignature{'A', 'N', 'I', 'M', 'E', 'X', 'T', 'S', '1', '.', '0'};

class TGIFApplicationExtension : public TGIFExtension {
 public:
  explicit TGIFApplicationExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

  TExtensionLabel ExtensionLabel() const override { return elApplication; }
  // Picks the kind by the signature (and answers the raw kind otherwise).
  static TGIFExtensionClass RefineClass(TGIFExtensionClass self, TStream& stream);
  void LoadFromStream(TStream& stream) override;
  // Written with block size 11, except a longer block whose signature names
  // a kind this reader understands: with size 11 it would be read back as
  // that kind, from sub-blocks that were never of that kind, so it is written
  // as it was read.
  void SaveToStream(TStream& stream) override;

  const TGIFAppSignature& AppSignature() const { return appSignature_; }
  TGIFAppSignature& AppSignature() { return appSignature_; }

  virtual void WriteSubBlocks(TStream& stream) = 0;
  virtual void ReadSubBlocks(TStream& stream) = 0;

 private:
  TGIFAppSignature appSignature_{};
  // The bytes of a block longer than 11 behind the signature, when they all arrived.
  std::vector<std::uint8_t> beyondSignature_;
};

// One data sub-block as read: 1 to 255 bytes.
class TGIFBlock : public TObject {
 public:
  explicit TGIFBlock(std::uint8_t length) : bytes_(length, 0) {}

  std::uint8_t Length() const { return static_cast<std::uint8_t>(bytes_.size()); }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

 private:
  std::vector<std::uint8_t> bytes_;
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
 public:
  explicit TGIFUnknownAppExtension(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {}

  std::vector<std::unique_ptr<TGIFBlock>>& SubBlocks() { return subBlocks_; }
  const std::vector<std::unique_ptr<TGIFBlock>>& SubBlocks() const { return subBlocks_; }

  void WriteSubBlocks(TStream& stream) override;
  void ReadSubBlocks(TStream& stream) override;

 private:
  std::vector<std::unique_ptr<TGIFBlock>> subBlocks_;
};

// The looping extension. LoopCount gets its meaning from the painter;
// BufferBytes is a size hint that is only read, kept and written back.
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
 public:
  explicit TGIFAppExtNSLoop(TGIFSubImage* frame);

  std::uint16_t LoopCount() const { return loopCount_; }
  void SetLoopCount(std::uint16_t value) { loopCount_ = value; }
  std::uint32_t BufferBytes() const { return bufferBytes_; }
  void SetBufferBytes(std::uint32_t value) { bufferBytes_ = value; }

  void WriteSubBlocks(TStream& stream) override;
  void ReadSubBlocks(TStream& stream) override;

 private:
  std::uint16_t loopCount_ = 0;
  std::uint32_t bufferBytes_ = 0;
};

}  // namespace pixolo
