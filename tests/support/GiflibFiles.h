// GIF files written by giflib's own encoder, and giflib's decoding of a file
// to colour indexes: an independent writer and reader to compare with. Used by
// the tests and the benchmarks.
#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace pixolo::test {

// Encodes a described picture to GIF bytes with giflib, and decodes GIF bytes either to bare
// colour indexes or to frames with their colours, timing and disposal. Both directions run through
// memory callbacks that find their vector or cursor in the giflib handle's UserData, so that
// object has to live until the handle is closed. Decoded data is copied out before the close,
// which frees giflib's own memory. The pixel generators at the end return index arrays that fit a
// frame's Pixels, and the same seed gives the same array again.
struct GiflibFrame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Interlaced = false;
  // A count above 0 must be a power of two up to 256, or giflib makes no map.
  int LocalColors = 0;  // 0: uses the global table
  // Hundredths of a second, stored in 16 bits. Disposal and Transparent reach the file only when
  // this is 0 or more.
  int Delay = -1;       // -1: no graphic control block
  int Disposal = 0;
  int Transparent = -1;
  // Needs Width * Height indexes without padding between rows. The order is top to bottom for
  // interlaced frames too; the encoder reorders them.
  std::vector<std::uint8_t> Pixels;  // rows top to bottom
};

struct GiflibPicture {
  int Width = 0, Height = 0;
  int GlobalColors = 256;  // 0: none
  // 0 is written as a count like the others; viewers take it as looping for ever.
  int LoopCount = -1;      // -1: no looping block
  std::vector<GiflibFrame> Frames;
};

namespace detail {

// giflib's output callback. giflib compares the result with the count it asked for, so returning
// count reports a complete write.
inline int WriteToVector(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

// A read position in memory it does not own. At stays at or below Size, because each read is cut
// to what is left.
struct ReadCursor {
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t At;
};

// giflib's input callback. Near the end it hands over fewer bytes than asked, and 0 at the end,
// which giflib treats as a failed read; that is how a truncated file shows up.
inline int ReadFromMemory(GifFileType* gif, GifByteType* bytes, int count) {
  auto* cursor = static_cast<ReadCursor*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), cursor->Size - cursor->At);
  std::memcpy(bytes, cursor->Data + cursor->At, n);
  cursor->At += n;
  return static_cast<int>(n);
}

// Fills a table whose entries all differ, since green and blue are distinct for each i below 256.
// The seed shifts red, so a global and a local table can be told apart: entry 40 has red 281 - 256
// = 25 with seed 1 and 29 with seed 5.
inline ColorMapObject* MakeMap(int colors, int seed) {
  std::vector<GifColorType> entries(static_cast<std::size_t>(colors));
  for (int i = 0; i < colors; ++i)
    entries[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i * 7 + seed),
                                            static_cast<GifByteType>(i * 3),
                                            static_cast<GifByteType>(255 - i)};
  // giflib copies the entries, so the local vector may go. The caller owns the map and releases it
  // with GifFreeMapObject.
  return GifMakeMapObject(colors, entries.data());
}

// Rows in the order an interlaced frame stores them.
inline std::vector<int> StoredRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // The four interlace passes. For height 10 they give 0 8, then 4, then 2 6, then 1 3 5 7 9.
  // Passes that start below the last row add nothing, so small heights work.
  for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
    for (int y = start; y < height; y += step) rows.push_back(y);
  return rows;
}

}  // namespace detail

// Writes into out, which is emptied first (its memory is kept). False when
// giflib fails.
inline bool EncodeWithGiflib(const GiflibPicture& picture, std::vector<std::uint8_t>& out) {
  out.clear();
  int error = 0;
  GifFileType* gif = EGifOpen(&out, detail::WriteToVector, &error);
  if (gif == nullptr) return false;
  // Has to come before the screen descriptor, which writes the signature. The extensions used
  // below belong to GIF89a.
  EGifSetGifVersion(gif, true);
  // giflib keeps its own copy of this map, so this one stays ours and is freed before closing.
  ColorMapObject* global = picture.GlobalColors > 0 ? detail::MakeMap(picture.GlobalColors, 1) : nullptr;
  bool ok = EGifPutScreenDesc(gif, picture.Width, picture.Height, 8, 0, global) == GIF_OK;
  if (picture.LoopCount >= 0 && ok) {
    // Sub-block id 1, then the count with the low byte first: 300 becomes 0x2C, 0x01.
    const GifByteType loop[3] = {1, static_cast<GifByteType>(picture.LoopCount & 0xFF),
                                 static_cast<GifByteType>(picture.LoopCount >> 8)};
    // The order is fixed by the format: leader, 11-byte identifier, data, trailer. The chain stops
    // at the first call that fails.
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  for (const GiflibFrame& frame : picture.Frames) {
    if (!ok) break;
    if (frame.Delay >= 0) {
      // Disposal sits from bit 2 upwards and bit 0 says that the transparent index counts:
      // disposal 2 with transparency gives 2 * 4 + 1 = 9. Without transparency the index byte is 0
      // and has no effect.
      const GifByteType control[4] = {
          static_cast<GifByteType>((frame.Disposal << 2) | (frame.Transparent >= 0 ? 1 : 0)),
          static_cast<GifByteType>(frame.Delay & 0xFF), static_cast<GifByteType>(frame.Delay >> 8),
          static_cast<GifByteType>(frame.Transparent >= 0 ? frame.Transparent : 0)};
      ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ColorMapObject* local = frame.LocalColors > 0 ? detail::MakeMap(frame.LocalColors, 5) : nullptr;
    ok = ok && EGifPutImageDesc(gif, frame.Left, frame.Top, frame.Width, frame.Height, frame.Interlaced,
                                local) == GIF_OK;
    // Freed on failure as well; giflib has made its own copy for the image by now.
    if (local != nullptr) GifFreeMapObject(local);
    // A scratch row, because EGifPutLine takes a writable pointer and masks the indexes in place,
    // while the picture is const.
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    // giflib sets the interlace flag but does not reorder rows, so they must be handed over in
    // stored order.
    for (const int y : detail::StoredRowOrder(frame.Height, frame.Interlaced)) {
      if (!ok) break;
      std::memcpy(line.data(),
                  frame.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Width),
                  line.size());
      ok = EGifPutLine(gif, line.data(), frame.Width) == GIF_OK;
    }
    // giflib 5.2.1 drops its copy of a local table without freeing it when the
    // next frame has none, and closing does not free the last one.
    if (gif->Image.ColorMap != nullptr) {
      GifFreeMapObject(gif->Image.ColorMap);
      // Cleared so that neither the next image descriptor nor the close meets a freed pointer.
      gif->Image.ColorMap = nullptr;
    }
  }
  if (global != nullptr) GifFreeMapObject(global);
  // The close is evaluated before ok, so the handle is released after an earlier failure too. In
  // that case out may hold the part already written.
  return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// An empty vector means failure, since a finished file has at least its header.
inline std::vector<std::uint8_t> EncodeWithGiflib(const GiflibPicture& picture) {
  std::vector<std::uint8_t> out;
  return EncodeWithGiflib(picture, out) ? out : std::vector<std::uint8_t>{};
}

// Every frame's colour indexes as giflib's DGifSlurp gives them.
inline std::optional<std::vector<std::vector<std::uint8_t>>> DecodeWithGiflib(const std::uint8_t* data,
                                                                              std::size_t size) {
  detail::ReadCursor cursor{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&cursor, detail::ReadFromMemory, &error);
  if (gif == nullptr) return std::nullopt;
  // Stays without a value unless the whole file decodes, so a failure differs from an empty list.
  std::optional<std::vector<std::vector<std::uint8_t>>> frames;
  if (DGifSlurp(gif) == GIF_OK) {
    frames.emplace();
    // DGifSlurp has already put interlaced rows in display order, so the result compares directly
    // with Pixels given to the encoder.
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const auto bytes =
          static_cast<std::size_t>(image.ImageDesc.Width) * static_cast<std::size_t>(image.ImageDesc.Height);
      frames->emplace_back(image.RasterBits, image.RasterBits + bytes);
    }
  }
  DGifCloseFile(gif, &error);
  return frames;
}

// A GIF as giflib reads it, with what a viewer needs of each frame: its
// colours (local table, else global), transparency, delay and disposal.
struct GiflibRead {
  int Width = 0, Height = 0;
  int LoopCount = -1;  // -1: no looping block
  struct Frame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;
    // Empty when the file has neither a local nor a global table for the frame.
    std::vector<std::array<std::uint8_t, 3>> Colors;  // red, green, blue
    int Transparent = -1;
    int Delay = -1;  // -1: no graphic control block
    int Disposal = 0;
  };
  std::vector<Frame> Frames;

  // The colour a frame's pixel shows; -1 where it is transparent.
  // Every frame as a browser shows it: drawn over what the frames before left
  // after their disposal (1 and undefined: keep; 2: the area back to
  // nothing; 3: the area back to what it was), a colour per pixel of the
  // screen, -1 where nothing is.
  std::vector<std::vector<long>> Composited() const {
    std::vector<std::vector<long>> shown;
    std::vector<long> screen(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), -1);
    for (std::size_t k = 0; k < Frames.size(); ++k) {
      const Frame& f = Frames[k];
      // Taken before the frame is drawn, as disposal 3 has to bring back exactly this state.
      const std::vector<long> before = screen;
      for (int y = 0; y < f.Height; ++y)
        for (int x = 0; x < f.Width; ++x) {
          const int sx = f.Left + x, sy = f.Top + y;
          // Frames may reach past the screen on the right or bottom; those pixels are dropped.
          // Left and Top are unsigned in the file, so no lower bound is tested.
          if (sx >= Width || sy >= Height) continue;
          // -1 leaves the pixel of the earlier frames in place.
          const long colour = Shown(k, x, y);
          if (colour >= 0)
            screen[static_cast<std::size_t>(sy) * static_cast<std::size_t>(Width) +
                   static_cast<std::size_t>(sx)] = colour;
        }
      // Stored before disposal, which affects what the next frame is drawn on and not how this one
      // looks.
      shown.push_back(screen);
      if (f.Disposal == 2 || f.Disposal == 3) {
        // Clipped to the screen like the drawing. Disposal 2 clears the frame's whole rectangle,
        // including pixels where it was transparent.
        for (int y = f.Top; y < std::min(Height, f.Top + f.Height); ++y)
          for (int x = f.Left; x < std::min(Width, f.Left + f.Width); ++x) {
            const std::size_t at =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x);
            screen[at] = f.Disposal == 2 ? -1 : before[at];
          }
      }
    }
    return shown;
  }

  // Takes coordinates within the frame, not the screen, and does not check them. Colours are
  // packed with red lowest: 10, 20, 30 gives 0x1E140A. They are at least 0, so -1 is free to mean
  // transparent.
  long Shown(std::size_t frame, int x, int y) const {
    const Frame& f = Frames[frame];
    const int index = f.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.Width) +
                               static_cast<std::size_t>(x)];
    // Tested before the table lookup, so a transparent index may lie outside the table. A
    // Transparent of -1 matches no index.
    if (index == f.Transparent) return -1;
    // at() throws for an index past the table instead of reading beyond it.
    const auto& c = f.Colors.at(static_cast<std::size_t>(index));
    return c[0] | (c[1] << 8) | (c[2] << 16);
  }
};

inline std::optional<GiflibRead> ReadWithGiflib(const std::uint8_t* data, std::size_t size) {
  detail::ReadCursor cursor{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&cursor, detail::ReadFromMemory, &error);
  if (gif == nullptr) return std::nullopt;
  std::optional<GiflibRead> read;
  if (DGifSlurp(gif) == GIF_OK) {
    read.emplace();
    read->Width = gif->SWidth;
    read->Height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      // The values follow the member order of Frame; the last three are Transparent, Delay and
      // Disposal as they stay when there is no control block.
      GiflibRead::Frame frame{image.ImageDesc.Left,
                              image.ImageDesc.Top,
                              image.ImageDesc.Width,
                              image.ImageDesc.Height,
                              {},
                              {},
                              -1,
                              -1,
                              0};
      frame.Pixels.assign(image.RasterBits, image.RasterBits + static_cast<std::size_t>(frame.Width) *
                                                                   static_cast<std::size_t>(frame.Height));
      const ColorMapObject* map =
          image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
      for (int c = 0; map != nullptr && c < map->ColorCount; ++c)
        frame.Colors.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
      GraphicsControlBlock control;
      // control is uninitialised until this succeeds. giflib gives -1 as TransparentColor when the
      // flag is not set, which matches the default here.
      if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
        frame.Transparent = control.TransparentColor;
        frame.Delay = control.DelayTime;
        frame.Disposal = control.DisposalMode;
      }
      // giflib stores extensions with the image that follows them. The identifier and its data are
      // two neighbouring blocks, so they are searched in pairs, and a later match replaces an
      // earlier one. Data bytes 1, 0x2C, 0x01 give 300.
      for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = image.ExtensionBlocks[e];
        const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount >= 3 && next.Bytes[0] == 1)
          read->LoopCount = next.Bytes[1] | (next.Bytes[2] << 8);
      }
      read->Frames.push_back(std::move(frame));
    }
  }
  DGifCloseFile(gif, &error);
  return read;
}

inline std::optional<GiflibRead> ReadWithGiflib(const std::vector<std::uint8_t>& file) {
  return ReadWithGiflib(file.data(), file.size());
}

// --- pictures to encode ------------------------------------------------------------

// Smooth gradients with noise: many colours, short LZW strings, as in a photograph.
inline std::vector<std::uint8_t> PhotoLikePixels(int width, int height, unsigned seed, int colors = 256) {
  // The standard fixes the output of mt19937, so a seed gives the same pixels on each platform.
  std::mt19937 random(seed);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // At most 96 + 130 + 23 = 249, so 256 colours need no wrapping; a smaller table wraps the
      // gradient into bands.
      const int base =
          (x * 97 / std::max(width, 1) + y * 131 / std::max(height, 1)) + static_cast<int>(random() % 24);
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(base % colors);
    }
  return pixels;
}

// Mostly one colour with a few small specks of others.
inline std::vector<std::uint8_t> MostlyOneColourPixels(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 17);
  // One speck per 500 pixels: 200 x 100 gives 40, and below 500 pixels there are none. Specks may
  // fall on the same place.
  for (std::size_t i = 0; i < pixels.size() / 500; ++i)
    pixels[random() % pixels.size()] = static_cast<std::uint8_t>(random());
  return pixels;
}

// Flat areas and edges, as in drawings and user-interface captures.
inline std::vector<std::uint8_t> CartoonPixels(int width, int height, unsigned seed, int colors) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The lower bound of 1 avoids a modulo by zero for an empty picture.
  const int cx = static_cast<int>(random() % static_cast<unsigned>(std::max(width, 1)));
  const int cy = static_cast<int>(random() % static_cast<unsigned>(std::max(height, 1)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Squared distance from the centre, giving rings that are crossed by vertical bands 32
      // pixels wide. At x = 100, 64 pixels right of the centre, d is 64 and the index (4 + 3) %
      // colors, so 3 with 4 colours.
      const int d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 64;
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(((d / 16) + (x / 32)) % colors);
    }
  return pixels;
}

}  // namespace pixolo::test
