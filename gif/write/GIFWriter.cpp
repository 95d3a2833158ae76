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

void TGIFStream::WriteRun() {
  const int count = runFill_;
  if (count == 0) return;
  // The run is dropped whether or not the write succeeds: after a failed
  // write the same bytes are not tried again.
  runFill_ = 0;
  const auto keepBlock = [&] {
    std::memmove(runBuffer_.data(), runBuffer_.data() + count, static_cast<std::size_t>(blockFill_));
  };
  try {
    outStream_.WriteBuffer(runBuffer_.data(), count);
  } catch (...) {
    keepBlock();
    throw;
  }
  keepBlock();
}

std::int64_t TGIFWriter::Write(const void* buffer, std::int64_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::int64_t left = count;
  while (left > 0) {
    const auto n = static_cast<int>(std::min<std::int64_t>(left, kBlockBytes - blockFill_));
    std::memcpy(Block() + blockFill_, bytes, static_cast<std::size_t>(n));
    blockFill_ += n;
    // Set for every piece: bytes that follow a sub-block just ended are
    // pending too, and a write of nothing leaves nothing pending.
    dirty_ = true;
    bytes += n;
    left -= n;
    if (blockFill_ == kBlockBytes) EmitBlock();
  }
  return count;
}

void TGIFWriter::EmitBlock() {
  Block()[0] = static_cast<std::uint8_t>(blockFill_ - 1);
  runFill_ += blockFill_;
  blockFill_ = 1;
  dirty_ = false;
  if (runFill_ + kBlockBytes > static_cast<int>(runBuffer_.size())) WriteRun();
}

}  // namespace pixolo
