// Inside the LZW decoder (gif/model/LZWDecoder.h): the stream's bytes as the
// bit reader takes them in, a sub-block at a time. Not part of the library's
// interface.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "gif/model/GIFException.h"
#include "gif/model/LZWDecodeWorkspace.h"
#include "toolkit/Streams.h"

namespace pixolo::lzw_detail {

// The bytes of a stream from its current position, read through a buffer (or
// taken straight from the stream's memory where it answers a view of it).
// Finish sets the stream to the position the byte-by-byte reads would have
// left it at.
class DataSource {
 public:
  DataSource(TStream& stream, std::uint8_t* chunk) : stream_(stream), chunk_(chunk) {
    position_ = stream.Position();
    const std::span<const std::uint8_t> bytes = stream.ContiguousBytes();
    if (!bytes.empty()) {
      base_ = bytes.data();
      size_ = static_cast<std::int64_t>(bytes.size());
    } else {
      size_ = stream.Size();
      streamPosition_ = position_;
    }
  }

  bool ReadByte(std::uint8_t& value) {
    if (base_ != nullptr) {
      if (position_ >= size_) return false;
      value = base_[position_++];
      return true;
    }
    if (!Available() && !Fill()) return false;
    value = chunk_[position_++ - chunkStart_];
    return true;
  }

  std::int64_t BytesLeft() const { return std::max<std::int64_t>(size_ - position_, 0); }

  void ReadExact(std::uint8_t* buffer, int count) {
    if (base_ != nullptr) {
      const auto n = static_cast<int>(std::min<std::int64_t>(count, BytesLeft()));
      std::memcpy(buffer, base_ + position_, static_cast<std::size_t>(n));
      position_ += n;
      if (n < count) RaiseGIFError(FailureKind::GIFPrematureEnd);
      return;
    }
    while (count > 0) {
      if (!Available() && !Fill()) RaiseGIFError(FailureKind::GIFPrematureEnd);
      const auto n = static_cast<int>(std::min<std::int64_t>(count, chunkStart_ + chunkLength_ - position_));
      std::memcpy(buffer, chunk_ + (position_ - chunkStart_), static_cast<std::size_t>(n));
      position_ += n;
      buffer += n;
      count -= n;
    }
  }

  // A relative seek forward; it may go past the end, as a stream's may.
  void Skip(int count) { position_ += count; }

  void Finish() { stream_.SetPosition(position_); }

 private:
  bool Available() const { return position_ >= chunkStart_ && position_ < chunkStart_ + chunkLength_; }

  bool Fill() {
    chunkLength_ = 0;
    const std::int64_t wanted = std::min<std::int64_t>(kChunkSize, size_ - position_);
    if (wanted <= 0) return false;
    if (streamPosition_ != position_) stream_.SetPosition(position_);
    const std::int64_t got = stream_.Read(chunk_, wanted);
    streamPosition_ = position_ + std::max<std::int64_t>(got, 0);
    chunkStart_ = position_;
    chunkLength_ = std::max<std::int64_t>(got, 0);
    return chunkLength_ > 0;
  }

  TStream& stream_;
  std::uint8_t* chunk_;
  const std::uint8_t* base_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
  std::int64_t streamPosition_ = 0;
  std::int64_t chunkStart_ = 0;
  std::int64_t chunkLength_ = 0;
};

}  // namespace pixolo::lzw_detail
