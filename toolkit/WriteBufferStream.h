// TWriteBufferStream: collects what is written into it and hands it on to
// another stream in large writes. For writers that put a few bytes at a time
// (block headers, colour tables) into a file, where each write would be a
// system call. Flush hands on what is collected; nothing else is kept, so a
// whole file never sits in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/Streams.h"

namespace pixolo {

class TWriteBufferStream : public TStream {
 public:
  static constexpr std::int64_t kDefaultCapacity = 64 * 1024;

  explicit TWriteBufferStream(TStream& target, std::int64_t capacity = kDefaultCapacity);

  // The buffer goes on to the target each time it is full; a write at least
  // as large as the buffer, made while it is empty, goes on as it is. A short
  // write of the target fails there, with its error, when bytes are handed on.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Reading, sizing and seeking other than asking for the position hand on
  // what is collected first.
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t newSize) override;

  // Hands everything collected to the target, in one write.
  void Flush();

 private:
  TStream& target_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t fill_ = 0;
};

}  // namespace pixolo
