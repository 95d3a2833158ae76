// Loads arbitrary bytes as a GIF and walks what was read: every frame, its
// pixels, tables, extensions and palette, then writes the picture back. The
// same bytes read through a stream without a memory shortcut must give the
// same outcome.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gif/PixoloGIF.h"

namespace {

// Any file may be damaged, but none may make the process ask for much memory.
constexpr std::int64_t kFuzzPixelBudget = 1 << 20;

// Read through Read like a file: no view of its memory.
class PlainStream : public pixolo::TCustomMemoryStream {
 public:
  using TCustomMemoryStream::TCustomMemoryStream;
  std::span<const std::uint8_t> ContiguousBytes() override { return {}; }
};

struct Outcome {
  std::string Failure;
  std::int64_t Position = 0;
  std::uint64_t Checksum = 0;
  int Frames = 0;
  int Warnings = 0;
  bool operator==(const Outcome&) const = default;
};

std::uint64_t Walk(pixolo::TGIFImage& image) {
  using namespace pixolo;
  std::uint64_t sum =
      static_cast<std::uint64_t>(image.Width()) * 31 + static_cast<std::uint64_t>(image.Height());
  sum += image.RequiredVersion();
  for (int i = 0; i < image.FrameList().ItemCount(); ++i) {
    TGIFSubImage* frame = image.FrameList().FrameAt(i);
    for (const std::uint8_t pixel : frame->PixelSpan()) sum = sum * 1099511628211ull + pixel;
    sum += static_cast<std::uint64_t>(frame->EffectiveColorMap().EntryCount());
    sum += frame->IsTransparent() ? 7 : 3;
    if (frame->GraphicControl() != nullptr)
      sum += frame->GraphicControl()->FrameDelay() + frame->GraphicControl()->FrameDisposal();
    for (int e = 0; e < frame->ExtensionBlocks().ItemCount(); ++e)
      sum += frame->ExtensionBlocks().ExtensionAt(e)->ExtensionLabel();
    if (!frame->IsEmpty()) sum += frame->PixelAt(frame->FrameWidth() - 1, frame->FrameHeight() - 1);
    try {
      if (HPALETTE palette = frame->ObtainPalette()) sum += static_cast<std::uint64_t>(palette->Count());
    } catch (const GIFException&) {
      sum += 11;  // neither a local nor a global table
    }
  }
  return sum;
}

// The pixels of the frames that have pixels, in order.
std::vector<std::uint8_t> AllPixels(pixolo::TGIFImage& image) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < image.FrameList().ItemCount(); ++i) {
    const auto pixels = image.FrameList().FrameAt(i)->PixelSpan();
    all.insert(all.end(), pixels.begin(), pixels.end());
  }
  return all;
}

// Written and read again, a picture keeps its pixels. Writing may refuse: no
// frames (no version), or pixels outside the colour table that damaged data
// produced. A descriptor read from a byte other than the image separator is
// written back as it stands, which no reader takes for an image.
void ExpectRoundTrip(pixolo::TGIFImage& image) {
  using namespace pixolo;
  for (int i = 0; i < image.FrameList().ItemCount(); ++i)
    if (image.FrameList().FrameAt(i)->SeparatorByte() != kImageSeparator) return;
  TMemoryStream written;
  try {
    image.SaveToStream(written);
  } catch (const GIFException&) {
    return;
  }
  TGIFImage again;
  again.SetMaxPixelMemory(kFuzzPixelBudget);
  written.SetPosition(0);
  again.LoadFromStream(written);
  if (AllPixels(again) != AllPixels(image)) __builtin_trap();
}

template <class Stream>
Outcome Load(const std::uint8_t* data, std::size_t size) {
  using namespace pixolo;
  Outcome outcome;
  TGIFImage image;
  image.SetMaxPixelMemory(kFuzzPixelBudget);
  image.OnGIFWarning = [&](TObject*, int, const std::string&) { ++outcome.Warnings; };
  Stream stream(std::span<const std::uint8_t>(data, size));
  try {
    image.LoadFromStream(stream);
  } catch (const Exception& e) {
    outcome.Failure = e.Message();
  }
  outcome.Position = stream.Position();
  outcome.Frames = image.FrameList().ItemCount();
  outcome.Checksum = Walk(image);
  ExpectRoundTrip(image);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Outcome memory = Load<pixolo::TCustomMemoryStream>(data, size);
  if (size < 64 * 1024 && !(Load<PlainStream>(data, size) == memory)) __builtin_trap();
  return 0;
}
