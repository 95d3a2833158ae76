// The sub-block writer: a write-only stream that cuts what is written into it
// into GIF data sub-blocks of up to 255 bytes. Finished sub-blocks are kept
// and handed to the target stream a run of them at a time, so that writing a
// frame to a file takes one write per few kilobytes, not one per sub-block.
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
  static constexpr int kBlockBytes = 256;  // the length byte and up to 255 data bytes
  static constexpr int kRunBlocks = 16;

  // Hands the finished sub-blocks to the target stream in one write.
  void WriteRun();
  std::uint8_t* Block() { return runBuffer_.data() + runFill_; }

  TStream& outStream_;
  // Finished sub-blocks, then the one being filled: its byte 0 is its length
  // byte, bytes 1 to 255 its data.
  std::array<std::uint8_t, kRunBlocks * kBlockBytes> runBuffer_{};
  int runFill_ = 0;    // bytes of finished sub-blocks
  int blockFill_ = 1;  // bytes in use in the sub-block being filled, the length byte included
};

class TGIFWriter : public TGIFStream {
 public:
  explicit TGIFWriter(TStream& outStream) : TGIFStream(outStream) {}

  std::int64_t Write(const void* buffer, std::int64_t count) override;
  void PutByte(std::uint8_t value) {
    dirty_ = true;
    Block()[blockFill_++] = value;
    if (blockFill_ == kBlockBytes) EmitBlock();
  }
  // Ends the sub-block being filled.
  void EmitBlock();
  // What destroying the writer does: the last, partly filled sub-block ends,
  // and everything goes out to the target stream.
  void Finish() {
    if (dirty_) EmitBlock();
    WriteRun();
  }

 private:
  bool dirty_ = false;
};

}  // namespace pixolo
