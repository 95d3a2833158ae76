// Loading a byte stream into a TGIFImage and keeping what happened.
#pragma once

#include <string>
#include <vector>

#include "gif/PixoloGIF.h"
#include "tests/support/FailurePrinting.h"
#include "tests/support/GIFBytes.h"

namespace pixolo::test {

// Loads bytes into a new image and collects what a test may ask about afterwards: warnings,
// progress reports, the kind of failure and the final stream position. The event handlers are set
// before loading starts, so they also record what is reported ahead of a failure.
struct ProgressReport {
  TProgressStage Stage;
  int Percent;
  bool Redraw;
  std::string Message;
};

struct Loaded {
  std::unique_ptr<TGIFImage> Image = std::make_unique<TGIFImage>();
  std::vector<std::string> Warnings;
  std::vector<std::string> Senders;  // class of each warning's sender
  std::vector<ProgressReport> Progress;
  std::optional<FailureKind> Failure;
  std::int64_t Position = 0;

  int Frames() const { return Image->FrameList().ItemCount(); }
  TGIFSubImage& Frame(int i) const { return *Image->FrameList().FrameAt(i); }
};

template <class Stream = TCustomMemoryStream>
Loaded Load(const Bytes& data, std::int64_t startAt = 0) {
  Loaded out;
  out.Image->OnGIFWarning = [&out](TObject* sender, int, const std::string& m) {
    out.Warnings.push_back(m);
    out.Senders.push_back(sender->ClassName());
  };
  out.Image->OnProgress = [&out](TObject*, TProgressStage stage, std::uint8_t percent, bool redraw,
                                 const TRect&, const std::string& m) {
    out.Progress.push_back({stage, percent, redraw, m});
  };
  Stream stream(data);
  stream.SetPosition(startAt);
  // A GIFException becomes a recorded result; other exceptions pass through to the test.
  try {
    out.Image->LoadFromStream(stream);
  } catch (const GIFException& e) {
    out.Failure = e.Kind();
  }
  // Read after a failure as well, so tests can see how far loading got.
  out.Position = stream.Position();
  return out;
}

// A picture of one 2x2 frame with a 4-colour global table.
inline Bytes SmallGIF(const Bytes& beforeImage = {}, const Bytes& afterImage = {0x3B}) {
  // 0x81 announces a global table of 2^(1+1) = 4 entries, which must agree with the ColorTable(4)
  // that follows.
  Bytes out = Header(2, 2, 0x81);
  Append(out, ColorTable(4));
  Append(out, beforeImage);
  Append(out, ImageDescriptor(0, 0, 2, 2));
  Append(out, LiteralImageData(2, {0, 1, 2, 3}));
  Append(out, afterImage);
  return out;
}

}  // namespace pixolo::test
