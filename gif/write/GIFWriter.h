// The sub-block writer: a write-only stream that cuts what is written into it
// into GIF data sub-blocks of up to 255 bytes.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/Streams.h"

namespace pixolo {

// A write-only block stream: reading and seeking fail ("Invalid stream operation").
class TGIFStream : public TStream {
 public:
  explicit TGIFStream(TStream& outStream) : outStream_(outStream) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 protected:
  TStream& outStream_;
  // Byte 0: the length byte of the sub-block being filled; 1..255 its data.
  std::array<std::uint8_t, 256> blockBuffer_{};
  int blockFill_ = 1;
};

class TGIFWriter : public TGIFStream {
 public:
  explicit TGIFWriter(TStream& outStream) : TGIFStream(outStream) {}

  std::int64_t Write(const void* buffer, std::int64_t count) override;
  void PutByte(std::uint8_t value) {
    dirty_ = true;
    blockBuffer_[static_cast<std::size_t>(blockFill_++)] = value;
    if (blockFill_ == 256) EmitBlock();
  }
  // Writes the sub-block being filled.
  void EmitBlock();
  // What destroying the writer does: the last, partly filled sub-block goes out.
  void Finish() {
    if (dirty_) EmitBlock();
  }

 private:
  bool dirty_ = false;
};

}  // namespace pixolo
