/*
 * Converts between WebP files in memory and toolkit bitmaps, with libwebp doing the compression
 * work. Decoding checks the header and the size first, builds the picture in a fresh bitmap, turns
 * alpha into a 1-bit mask and only then hands the result to the caller's bitmap. Animations go
 * through a reader that yields whole canvases in order; a still decode of an animated file takes
 * the first of them. Encoding goes the other way, from pixels and mask to lossless BGRA.
 */
#include "toolkit/WebPCodec.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>

#include "toolkit/Bitmap.h"
#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"
#include "toolkit/PixelRows.h"

namespace pixolo {

namespace {

// "RIFF", the chunk's size, "WEBP".
constexpr std::size_t kHeaderBytes = 12;
constexpr std::uint8_t kOpaque = 0xFF;

[[noreturn]] void Invalid() {
  throw EInvalidGraphic(FailureKind::InvalidWebP, msg::SInvalidWebP);
}

// Turns rows of B, G, R, A in bitmap (pf32bit) into B, G, R, X with X as the
// toolkit writes it, and the alpha into mask. True when some pixel is transparent.
bool SplitAlpha(TBitmap& bitmap, TBitmap& mask) {
  bool any = false;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    any |= pixels::SplitMaskRow(mask.ScanLine(y), bitmap.Width(), [&](int x) {
      std::uint8_t& alpha = row[4 * x + 3];
      // Alpha has to be tested before the next line overwrites it with 255; from here on only the
      // mask knows which pixels are hidden.
      const bool transparent = alpha < pixels::kOpaqueFrom;
      alpha = kOpaque;
      return transparent;
    });
  }
  return any;
}

std::unique_ptr<TBitmap> NewMask(int width, int height) {
  auto mask = std::make_unique<TBitmap>();
  mask->Recreate(width, height, TPixelFormat::pf1bit, nullptr);
  return mask;
}

}  // namespace

// The size field in bytes 4 to 7 is not compared, so a true answer says nothing about the rest of
// the file.
bool IsWebP(std::span<const std::uint8_t> data) {
  return data.size() >= kHeaderBytes && std::memcmp(data.data(), "RIFF", 4) == 0 &&
         std::memcmp(data.data() + 8, "WEBP", 4) == 0;
}

// Parses only the headers, so callers can check the dimensions before allocating or decoding
// pixels.
TWebPFacts ReadWebPFacts(std::span<const std::uint8_t> data) {
  if (!IsWebP(data)) Invalid();
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) Invalid();
  if (features.width <= 0 || features.height <= 0) Invalid();
  return {features.width, features.height, features.has_alpha != 0, features.has_animation != 0};
}

void DecodeWebP(std::span<const std::uint8_t> data, TBitmap& bitmap) {
  const TWebPFacts facts = ReadWebPFacts(data);
  if (facts.Animated) {
    TWebPAnimationReader reader(data);
    TBitmap first;
    reader.ReadNext(first);
    // Read before TakeOver, so the answer does not depend on what that call leaves in first.
    const bool transparent = first.Transparent();
    bitmap.TakeOver(first);
    bitmap.SetTransparent(transparent);
    return;
  }
  const TPixelFormat format = facts.HasAlpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
  TBitmap::CheckPixelBytes(facts.Width, facts.Height, BitsPerPixel(format));
  TBitmap fresh;
  fresh.Recreate(facts.Width, facts.Height, format, nullptr);
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) Invalid();
  config.output.colorspace = facts.HasAlpha ? MODE_BGRA : MODE_BGR;
  // libwebp writes straight into the rows of fresh, which keeps ownership: WebPFreeDecBuffer below
  // does not release external memory.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = fresh.ScanLine(0);
  config.output.u.RGBA.stride = fresh.Stride();
  config.output.u.RGBA.size =
      static_cast<std::size_t>(fresh.Stride()) * static_cast<std::size_t>(facts.Height);
  const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status == VP8_STATUS_OUT_OF_MEMORY) throw EOutOfMemory();
  if (status != VP8_STATUS_OK) Invalid();
  std::unique_ptr<TBitmap> mask;
  // A file with an alpha channel gets a mask and is made transparent even if no pixel turns out
  // hidden, unlike a frame from ReadNext. Without alpha the mask stays null.
  if (facts.HasAlpha) {
    mask = NewMask(facts.Width, facts.Height);
    SplitAlpha(fresh, *mask);
  }
  fresh.SetTransparencyMask(std::move(mask));
  bitmap.TakeOver(fresh);
  bitmap.SetTransparent(facts.HasAlpha);
}

std::vector<std::uint8_t> EncodeWebP(const TBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const TBitmap* mask = bitmap.Transparent() ? bitmap.TransparencyMask() : nullptr;
  // B, G, R, A rows, however the bitmap keeps its pixels.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = &rows[static_cast<std::size_t>(y) * width * 4];
    const std::uint8_t* maskRow = mask != nullptr ? mask->ScanLine(y) : nullptr;
    for (int x = 0; x < width; ++x, out += 4) {
      const TColor c = bitmap.PixelColor(x, y);
      out[0] = GetBValue(c);
      out[1] = GetGValue(c);
      out[2] = GetRValue(c);
      // The leftmost pixel is the highest bit of a mask byte: x = 10 looks at byte 1, shifted
      // right by 5. A set bit means hidden and gives alpha 0.
      out[3] = maskRow != nullptr && (maskRow[x >> 3] >> (7 - (x & 7)) & 1) != 0 ? 0 : kOpaque;
    }
  }
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessBGRA(rows.data(), width, height, width * 4, &encoded);
  // The encoder reports failure only as size 0.
  if (size == 0) {
    WebPFree(encoded);
    throw EOutOfMemory();
  }
  // The buffer belongs to libwebp, so its bytes are copied out before it is released with
  // WebPFree.
  std::vector<std::uint8_t> file(encoded, encoded + size);
  WebPFree(encoded);
  return file;
}

// --- animations -------------------------------------------------------------------------

struct TWebPAnimationReader::Decoder {
  WebPAnimDecoder* handle = nullptr;
  WebPAnimInfo info{};
  // Also runs when the reader's constructor throws, as decoder_ is complete by then; deleting a
  // null handle does nothing.
  ~Decoder() { WebPAnimDecoderDelete(handle); }
};

TWebPAnimationReader::TWebPAnimationReader(std::span<const std::uint8_t> data)
    : decoder_(std::make_unique<Decoder>()) {
  const TWebPFacts facts = ReadWebPFacts(data);
  // The decoder keeps the canvas and the frame before it.
  TBitmap::CheckPixelBytes(facts.Width, facts.Height, 32);
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) Invalid();
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  // This only points at the caller's bytes and libwebp does not copy them, so data must stay alive
  // and unchanged as long as the reader is used.
  const WebPData bytes{data.data(), data.size()};
  decoder_->handle = WebPAnimDecoderNew(&bytes, &options);
  if (decoder_->handle == nullptr || WebPAnimDecoderGetInfo(decoder_->handle, &decoder_->info) == 0)
    Invalid();
  if (decoder_->info.frame_count == 0) Invalid();
}

TWebPAnimationReader::~TWebPAnimationReader() = default;

int TWebPAnimationReader::Width() const {
  return static_cast<int>(decoder_->info.canvas_width);
}

int TWebPAnimationReader::Height() const {
  return static_cast<int>(decoder_->info.canvas_height);
}

int TWebPAnimationReader::FrameCount() const {
  return static_cast<int>(decoder_->info.frame_count);
}

int TWebPAnimationReader::LoopCount() const {
  return static_cast<int>(decoder_->info.loop_count);
}

// Each call advances the decoder by one frame and returns that frame's duration in milliseconds.
// Calling again after the last frame raises the invalid-file error, so callers stop at FrameCount
// or call Rewind.
int TWebPAnimationReader::ReadNext(TBitmap& bitmap) {
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (WebPAnimDecoderGetNext(decoder_->handle, &canvas, &timestamp) == 0) Invalid();
  const int width = Width();
  const int height = Height();
  TBitmap fresh;
  fresh.Recreate(width, height, TPixelFormat::pf32bit, nullptr);
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(fresh.ScanLine(y), canvas + rowBytes * static_cast<std::size_t>(y), rowBytes);
  // A frame that hides nothing needs no mask: an opaque animation stays opaque.
  auto mask = NewMask(width, height);
  const bool transparent = SplitAlpha(fresh, *mask);
  // The canvas belongs to the decoder and is reused for the next frame, which is why fresh holds a
  // copy.
  if (transparent) fresh.SetTransparencyMask(std::move(mask));
  bitmap.TakeOver(fresh);
  bitmap.SetTransparent(transparent);
  // libwebp gives the time at which a frame ends, counted from the start: ends of 100 and 250 give
  // durations of 100 and 150. A timestamp that runs backwards counts as 0.
  const int duration = std::max(0, timestamp - elapsed_);
  elapsed_ = timestamp;
  ++next_;
  return duration;
}

void TWebPAnimationReader::Rewind() {
  WebPAnimDecoderReset(decoder_->handle);
  next_ = 0;
  // Must be reset along with the decoder; left at 250, a first frame ending at 100 would get
  // duration 0.
  elapsed_ = 0;
}

}  // namespace pixolo
