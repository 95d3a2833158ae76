/*
 * Collects bytes behind a reserved length byte and sends each block to the target stream once it
 * is full. The base class refuses reading, seeking and plain writing, so TGIFWriter overrides
 * Write.
 */
#include "gif/write/GIFWriter.h"

#include <algorithm>
#include <cstring>

#include "gif/model/GIFMessages.h"

namespace pixolo {

std::int64_t TGIFStream::Read(void*, std::int64_t) {
  throw Exception(FailureKind::GIFInvalidStreamOperation, gifmsg::sInvalidStreamOperation);
}

std::int64_t TGIFStream::Write(const void*, std::int64_t) {
  throw Exception(FailureKind::GIFInvalidStreamOperation, gifmsg::sInvalidStreamOperation);
}

std::int64_t TGIFStream::Seek(std::int64_t, TSeekOrigin) {
  throw Exception(FailureKind::GIFInvalidStreamOperation, gifmsg::sInvalidStreamOperation);
}

std::int64_t TGIFWriter::Write(const void* buffer, std::int64_t count) {
  dirty_ = true;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::int64_t left = count;
  while (left > 0) {
    // The fill starts at 1, so an empty block takes 255 bytes.
    const auto n = static_cast<int>(std::min<std::int64_t>(left, 256 - blockFill_));
    std::memcpy(blockBuffer_.data() + blockFill_, bytes, static_cast<std::size_t>(n));
    blockFill_ += n;
    bytes += n;
    left -= n;
    if (blockFill_ == 256) EmitBlock();
  }
  return count;
}

void TGIFWriter::EmitBlock() {
  if (blockFill_ <= 0) return;
  // The length byte doesn't count itself: a fill of 256 is stored as 255.
  blockBuffer_[0] = static_cast<std::uint8_t>(blockFill_ - 1);
  outStream_.WriteBuffer(blockBuffer_.data(), blockFill_);
  blockFill_ = 1;
  dirty_ = false;
}

}  // namespace pixolo
