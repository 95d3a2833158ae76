// TReadBufferStream: another stream read through a buffer of its own, for
// readers that take a few bytes at a time: those come from memory instead of
// a system call each, and only the buffer, not the whole file, is held.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/Streams.h"

namespace pixolo {

class TReadBufferStream : public TStream {
 public:
  // Starts where source stands; source's position is left to the buffer
  // until SyncSource.
  TReadBufferStream(TStream& source, std::size_t capacity);

  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Raises EWriteError: the stream only reads.
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return size_; }

  // Puts source where this stream stands, as if it had been read directly.
  void SyncSource() { source_.SetPosition(position_); }

 private:
  // Fills the buffer from position_ on; answers how many bytes it holds.
  std::int64_t Fill();

  TStream& source_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
  // The source's position of buffer_[0] and how many bytes of it are valid.
  std::int64_t bufferStart_ = 0;
  std::int64_t filled_ = 0;
};

}  // namespace pixolo
