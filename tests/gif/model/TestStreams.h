// Streams for tests: memory that the readers must treat like any other stream
// (no shortcut into its memory), and a stream that delivers fewer bytes than
// its size promises.
#pragma once

#include <cstdint>
#include <span>

#include "toolkit/Streams.h"

namespace pixolo::test {

// Reads through the virtual Read like a file would: it answers no view of its
// memory.
class PlainStream : public TCustomMemoryStream {
 public:
  using TCustomMemoryStream::TCustomMemoryStream;
  std::span<const std::uint8_t> ContiguousBytes() override { return {}; }
};

// Claims extra bytes in Size that Read never delivers, and answers no view
// (one would hold only the bytes that are there).
class ShortStream : public TCustomMemoryStream {
 public:
  ShortStream(std::span<const std::uint8_t> data, std::int64_t claimedExtra)
      : TCustomMemoryStream(data), extra_(claimedExtra) {}
  std::int64_t Size() override { return TCustomMemoryStream::Size() + extra_; }
  std::span<const std::uint8_t> ContiguousBytes() override { return {}; }

 private:
  std::int64_t extra_;
};

}  // namespace pixolo::test
