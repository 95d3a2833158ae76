/*
 * Reads and writes application extension blocks. RefineClass reads the size byte and signature to
 * pick a class; LoadFromStream later reads them for itself and leaves the rest to the
 * ReadSubBlocks of the derived class. Saving mirrors this through WriteSubBlocks. The raw kind
 * keeps each sub-block as bytes, while the looping kind decodes the values it knows and skips
 * other data. Both reading loops end at a zero size byte or when no size byte is left.
 */
#include "gif/model/GIFApplicationExtension.h"

#include "gif/model/ExtensionRegistry.h"
#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFStreamIO.h"
#include "toolkit/Streams.h"

namespace pixolo {

namespace {

constexpr std::uint8_t kShortSignatureSize = 10;
constexpr std::uint8_t kSignatureSize = 11;
constexpr int kLoopSubBlockId = 1;
constexpr int kBufferSubBlockId = 2;

void Skip(TStream& stream, std::int64_t count) {
  stream.Seek(count, TSeekOrigin::soCurrent);
}

}  // namespace

// A 10-byte signature is answered with the raw kind, an 11-byte one by registry lookup, and the
// stream then stays behind the signature. The start position is restored only for other sizes or
// when the 11 bytes are cut short.
TGIFExtensionClass TGIFApplicationExtension::RefineClass(TGIFExtensionClass self, TStream& stream) {
  const std::int64_t start = stream.Position();
  std::uint8_t size = 0;
  if (!ReadByte(stream, size)) return nullptr;
  TGIFAppSignature signature{};
  if (size == kShortSignatureSize) {
    if (stream.Read(signature.data(), kShortSignatureSize) < kShortSignatureSize) return nullptr;
    return ExtensionClassOf<TGIFUnknownAppExtension>();
  }
  if (size == kSignatureSize && stream.Read(signature.data(), kSignatureSize) == kSignatureSize) {
    const TGIFExtensionClass registered = AppExtensionRegistry().ClassOf(signature);
    return registered != nullptr ? registered : ExtensionClassOf<TGIFUnknownAppExtension>();
  }
  stream.SetPosition(start);
  // TGIFApplicationExtension is abstract and cannot be created, so the raw kind stands in for it;
  // a derived class passed in is kept.
  if (self == ExtensionClassOf<TGIFApplicationExtension>())
    return ExtensionClassOf<TGIFUnknownAppExtension>();
  return self;
}

void TGIFApplicationExtension::LoadFromStream(TStream& stream) {
  TGIFExtension::LoadFromStream(stream);
  std::uint8_t size = 0;
  ReadExact(stream, &size, 1);
  if (size < kShortSignatureSize) RaiseGIFError(FailureKind::GIFBadAppBlockSize);
  if (size == kShortSignatureSize) {
    ReadExact(stream, appSignature_.data(), kShortSignatureSize);
    // The eleventh byte is zeroed, so a short signature is saved as an 11-byte one ending in 0.
    appSignature_[kShortSignatureSize] = 0;
  } else {
    ReadExact(stream, appSignature_.data(), kSignatureSize);
    // A size of 14 leaves 3 bytes here, a size of 11 leaves none.
    beyondSignature_.resize(size - kSignatureSize);
    const std::int64_t arrived = stream.Read(beyondSignature_.data(), std::ssize(beyondSignature_));
    // A cut-off tail is dropped whole, so SaveToStream does not write half-filled bytes; the
    // position still moves on by the full declared size.
    if (arrived < std::ssize(beyondSignature_)) {
      Skip(stream, std::ssize(beyondSignature_) - arrived);
      beyondSignature_.clear();
    }
  }
  ReadSubBlocks(stream);
}

void TGIFApplicationExtension::SaveToStream(TStream& stream) {
  TGIFExtension::SaveToStream(stream);
  const bool asRead = !beyondSignature_.empty() && AppExtensionRegistry().ClassOf(appSignature_) != nullptr;
  WriteByte(stream, static_cast<std::uint8_t>(kSignatureSize + (asRead ? beyondSignature_.size() : 0)));
  stream.WriteBuffer(appSignature_.data(), kSignatureSize);
  if (asRead) stream.WriteBuffer(beyondSignature_.data(), std::ssize(beyondSignature_));
  WriteSubBlocks(stream);
}

// --- TGIFBlock --------------------------------------------------------------------

void TGIFBlock::LoadFromStream(TStream& stream) {
  // The constructor has already sized the vector, so its size is the count to read; a short read
  // raises an error.
  ReadExact(stream, bytes_.data(), static_cast<std::int64_t>(bytes_.size()));
}

void TGIFBlock::SaveToStream(TStream& stream) const {
  WriteByte(stream, Length());
  stream.WriteBuffer(bytes_.data(), static_cast<std::int64_t>(bytes_.size()));
}

// --- TGIFUnknownAppExtension --------------------------------------------------------

void TGIFUnknownAppExtension::ReadSubBlocks(TStream& stream) {
  subBlocks_.clear();
  std::uint8_t size = 0;
  while (ReadByte(stream, size) && size != 0) {
    auto block = std::make_unique<TGIFBlock>(size);
    block->LoadFromStream(stream);
    subBlocks_.push_back(std::move(block));
  }
}

void TGIFUnknownAppExtension::WriteSubBlocks(TStream& stream) {
  for (const auto& block : subBlocks_) block->SaveToStream(stream);
  // The zero size byte ends the list and is what stops the loop in ReadSubBlocks.
  WriteByte(stream, 0);
}

// --- TGIFAppExtNSLoop ---------------------------------------------------------------

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* frame) : TGIFApplicationExtension(frame) {
  AppSignature() = kNetscapeSignature;
}

void TGIFAppExtNSLoop::ReadSubBlocks(TStream& stream) {
  std::uint8_t size = 0;
  std::uint8_t id = 0;
  while (ReadByte(stream, size) && size != 0 && ReadByte(stream, id)) {
    // The size counts the identifier byte too: a loop block of size 3 leaves rest at 2, just the
    // value.
    int rest = size - 1;
    // Only the low three bits name the value (an identifier of 9 is a loop count).
    if ((id & 7) == kLoopSubBlockId) {
      // Checked before reading, or the value would be taken partly from the next sub-block.
      if (rest < 2) RaiseGIFError(FailureKind::GIFInvalidData);
      std::array<std::uint8_t, 2> value{};
      ReadExact(stream, value.data(), 2);
      loopCount_ = static_cast<std::uint16_t>(value[0] | (value[1] << 8));
      rest -= 2;
    } else if ((id & 7) == kBufferSubBlockId) {
      if (rest < 4) RaiseGIFError(FailureKind::GIFInvalidData);
      std::array<std::uint8_t, 4> value{};
      ReadExact(stream, value.data(), 4);
      // The top byte is made unsigned before its shift, because an int shifted by 24 could reach
      // the sign bit.
      bufferBytes_ = static_cast<std::uint32_t>(value[0] | (value[1] << 8) | (value[2] << 16)) |
                     (static_cast<std::uint32_t>(value[3]) << 24);
      rest -= 4;
    }
    // Skipping what was not used, including all data under other identifiers, puts the stream on
    // the next size byte.
    if (rest > 0) Skip(stream, rest);
  }
}

void TGIFAppExtNSLoop::WriteSubBlocks(TStream& stream) {
  // A loop count of 300 gives the bytes 3, 1, 44, 1: size, identifier, low byte, high byte.
  const std::array<std::uint8_t, 4> loop{3, kLoopSubBlockId, static_cast<std::uint8_t>(loopCount_ & 0xFF),
                                         static_cast<std::uint8_t>(loopCount_ >> 8)};
  stream.WriteBuffer(loop.data(), 4);
  // Zero stands for no hint, so that sub-block is left out.
  if (bufferBytes_ != 0) {
    const std::array<std::uint8_t, 6> buffer{5,
                                             kBufferSubBlockId,
                                             static_cast<std::uint8_t>(bufferBytes_ & 0xFF),
                                             static_cast<std::uint8_t>((bufferBytes_ >> 8) & 0xFF),
                                             static_cast<std::uint8_t>((bufferBytes_ >> 16) & 0xFF),
                                             static_cast<std::uint8_t>(bufferBytes_ >> 24)};
    stream.WriteBuffer(buffer.data(), 6);
  }
  WriteByte(stream, 0);
}

}  // namespace pixolo
