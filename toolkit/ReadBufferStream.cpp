/*
 * Serves small reads from a private buffer and goes back to the source only when the wanted
 * position lies outside it. The stream keeps its own position and sets the source's before each
 * read from it, so the source stands wherever the last fetch left it until SyncSource is called.
 */
#include "toolkit/ReadBufferStream.h"

#include <algorithm>
#include <cstring>

#include "toolkit/Messages.h"

namespace pixolo {

TReadBufferStream::TReadBufferStream(TStream& source, std::size_t capacity)
    : source_(source), buffer_(std::max<std::size_t>(capacity, 1)) {
  // Taken once; Size and seeks from the end use this value even if the source grows later.
  size_ = source_.Size();
  position_ = source_.Position();
  bufferStart_ = position_;
}

std::int64_t TReadBufferStream::Fill() {
  source_.SetPosition(position_);
  bufferStart_ = position_;
  filled_ =
      std::max<std::int64_t>(source_.Read(buffer_.data(), static_cast<std::int64_t>(buffer_.size())), 0);
  return filled_;
}

std::int64_t TReadBufferStream::Read(void* buffer, std::int64_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t at = position_ - bufferStart_;
    if (at < 0 || at >= filled_) {
      const std::int64_t left = count - done;
      // A read as large as the buffer gains nothing from it.
      if (left >= static_cast<std::int64_t>(buffer_.size())) {
        // The buffer and bufferStart_ stay as they were, so seeking back into the buffered range
        // still hits memory.
        source_.SetPosition(position_);
        const std::int64_t n = std::max<std::int64_t>(source_.Read(out + done, left), 0);
        position_ += n;
        return done + n;
      }
      // A source that delivers less than it holds ends the read here, as
      // it would have ended a direct one.
      if (Fill() == 0) break;
      continue;
    }
    const std::int64_t n = std::min(count - done, filled_ - at);
    std::memcpy(out + done, buffer_.data() + at, static_cast<std::size_t>(n));
    done += n;
    position_ += n;
    // A partly filled buffer, once used up, ends the read without asking the source again: with
    // capacity 8 and 5 bytes left, a read of 7 returns 5.
    if (filled_ < static_cast<std::int64_t>(buffer_.size()) && position_ - bufferStart_ == filled_) break;
  }
  return done;
}

std::int64_t TReadBufferStream::Write(const void*, std::int64_t) {
  throw EWriteError(msg::SWriteError);
}

// Moves only position_; the next Read decides whether the buffer still covers it.
std::int64_t TReadBufferStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning:
      position_ = offset;
      break;
    case TSeekOrigin::soCurrent:
      position_ += offset;
      break;
    case TSeekOrigin::soEnd:
      position_ = size_ + offset;
      break;
  }
  position_ = std::max<std::int64_t>(position_, 0);
  return position_;
}

}  // namespace pixolo
