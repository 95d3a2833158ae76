/*
 * Gathers small writes in a fixed buffer in front of a target stream. Operations that depend on
 * the target's real contents or position flush first, so the target sees everything in the order
 * it was written.
 */
#include "toolkit/WriteBufferStream.h"

#include <algorithm>
#include <cstring>

namespace pixolo {

TWriteBufferStream::TWriteBufferStream(TStream& target, std::int64_t capacity)
    : target_(target), buffer_(static_cast<std::size_t>(capacity > 0 ? capacity : 1)) {}

std::int64_t TWriteBufferStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const auto capacity = static_cast<std::int64_t>(buffer_.size());
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::int64_t left = count;
  while (left > 0) {
    // With a capacity of 10 and 4 bytes held, a write of 25 first tops up 6 and flushes, then
    // passes the other 19 straight on.
    if (fill_ == 0 && left >= capacity) {
      target_.WriteBuffer(bytes, left);
      break;
    }
    const std::int64_t n = std::min(left, capacity - fill_);
    std::memcpy(buffer_.data() + fill_, bytes, static_cast<std::size_t>(n));
    fill_ += n;
    bytes += n;
    left -= n;
    if (fill_ == capacity) Flush();
  }
  return count;
}

std::int64_t TWriteBufferStream::Read(void* buffer, std::int64_t count) {
  Flush();
  return target_.Read(buffer, count);
}

std::int64_t TWriteBufferStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  // Asking for the position adds the held bytes instead of flushing, so frequent queries don't
  // break up the large writes.
  if (origin == TSeekOrigin::soCurrent && offset == 0) return target_.Position() + fill_;
  Flush();
  return target_.Seek(offset, origin);
}

std::int64_t TWriteBufferStream::Size() {
  Flush();
  return target_.Size();
}

void TWriteBufferStream::SetSize(std::int64_t newSize) {
  Flush();
  target_.SetSize(newSize);
}

void TWriteBufferStream::Flush() {
  const std::int64_t count = fill_;
  // Emptied first: after a failed write the same bytes are not tried again.
  fill_ = 0;
  target_.WriteBuffer(buffer_.data(), count);
}

}  // namespace pixolo
