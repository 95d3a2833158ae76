#include "gif/model/LZWDecoder.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>

#include "gif/model/GIFException.h"
#include "gif/model/LZWClassicDecoder.h"
#include "gif/model/LZWDataSource.h"
#include "gif/model/LZWDecodeWorkspace.h"
#include "gif/model/LZWDeinterlace.h"
#include "gif/model/LZWFrameDecoder.h"
#include "gif/model/LZWTableDecoder.h"
#include "toolkit/Streams.h"

namespace pixolo {

using namespace lzw_detail;

namespace {

Workspace& ThreadWorkspace() {
  thread_local std::unique_ptr<Workspace> workspace = std::make_unique<Workspace>();
  return *workspace;
}

}  // namespace

namespace lzw_detail {

// RunFast and Step are inline in their headers so that they are compiled into
// this loop, which calls each once a sub-block: as calls (some 30 more
// instructions a pair) they made a 100 x 100 frame decode about 1% slower.
void FrameDecoder::FillFrame() {
  while (pos_ < total_) {
    if (!exact_) RunFast();
    if (pos_ >= total_ || !Step()) return;
  }
}

}  // namespace lzw_detail

void TLZWDecoder::Decode(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced,
                         std::uint8_t fill, const TWarningSink& warn, bool pixelsAreZero) {
  Workspace& ws = ThreadWorkspace();
  const std::int64_t total = pixels != nullptr ? static_cast<std::int64_t>(width) * height : 0;
  DataSource source(stream, ws.Chunk.data());
  FrameDecoder decoder(ws, source, warn, pixels, total);
  std::exception_ptr failure;
  bool started = false;
  try {
    std::uint8_t minCodeSize = 0;
    if (source.ReadByte(minCodeSize)) {
      if (minCodeSize > kMaxMinCodeSize) RaiseGIFError(FailureKind::GIFInvalidData);
      decoder.Start(minCodeSize);
      started = true;
      decoder.FillFrame();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // As in the classic decoder, the one further request is made also while a
  // failure passes through, and a failure of its own replaces that one.
  if (started) {
    try {
      decoder.ExtraRequest();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Everything the data did not reach (and the slack of the last copy) gets
  // the fill value; only then do interlaced rows move to their places. A
  // zeroed buffer and a fill of 0 need only the slack cleared: the pages the
  // data never reached stay untouched, so a huge frame without data costs
  // no memory. Nor do rows all alike need moving.
  const std::int64_t written = decoder.Written();
  if (total > 0) {
    const std::int64_t end =
        fill == 0 && pixelsAreZero ? std::min<std::int64_t>(total, written + kCopySlack) : total;
    std::fill(pixels + written, pixels + end, fill);
  }
  if (interlaced && written > 0) Deinterlace(pixels, width, height, ws);
  source.Finish();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pixolo
