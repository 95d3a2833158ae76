// Frame bitmaps and masks: the DIB carrier and its failures, the mask bits,
// building on demand with progress and the abort rule, the frame's geometry,
// and drawing through the mask, scaled and tiled.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gif/render/DIB.h"
#include "gif/render/MaskedStretchBlt.h"
#include "gif/render/RenderMessages.h"
#include "gif/render/TransparencyMask.h"
#include "tests/support/FailurePrinting.h"
#include "tests/support/GifFixtures.h"
#include "toolkit/Canvas.h"

namespace pixolo::test {
namespace {

// --- sizes ---------------------------------------------------------------------------

TEST(FrameBitmapSizes, MaskAndDIBRows) {
  struct Case {
    int width, maskRow, dib8Row, dib24Row;
  };
  // Mask rows round up to whole 16-bit words and DIB rows to 32 bits. Width 17 needs 3 mask bytes
  // and gets 4, 17 bytes at 8 bits and gets 20, 51 bytes at 24 bits and gets 52. The pairs 16/17
  // and 32/33 sit on either side of a mask step.
  const Case cases[] = {{1, 2, 4, 4},     {8, 2, 8, 24},       {10, 2, 12, 32},
                        {16, 2, 16, 48},  {17, 4, 20, 52},     {32, 4, 32, 96},
                        {33, 6, 36, 100}, {255, 32, 256, 768}, {65535, 8192, 65536, 196608}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(MaskRowBytes(c.width), c.maskRow);
    EXPECT_EQ(AlignedRowBytes(c.width, 8, 32), c.dib8Row);
    EXPECT_EQ(AlignedRowBytes(c.width, 24, 32), c.dib24Row);
    TBitmap target;
    TDIBWriter writer(target, TPixelFormat::pf8bit, c.width, 3, nullptr);
    // Asked before any row is touched, so the size must come from the dimensions alone: the writer
    // allocates only at its first RowPointer call.
    EXPECT_EQ(writer.PixelMemorySize(), 3 * c.dib8Row);
  }
  TBitmap target;
  // 1064 is the 40-byte header plus 256 colour quads of 4 bytes. The 8-bit table has its full size
  // even without a palette; a 24-bit header carries no table.
  EXPECT_EQ(TDIBWriter(target, TPixelFormat::pf8bit, 1, 1, nullptr).InfoSize(), 1064);
  EXPECT_EQ(TDIBWriter(target, TPixelFormat::pf24bit, 1, 1, nullptr).InfoSize(), 40);
}

// --- mask bits -------------------------------------------------------------------------

// The walk the mask is defined by: a bit from 0x80 rightwards, set where the
// pixel is the transparent one.
std::vector<std::uint8_t> ReferenceMaskRow(const Bytes& pixels, std::uint8_t t) {
  // Rounds up to whole bytes only, without the 16-bit padding of a real mask row: 17 pixels give 3
  // bytes here, where MaskRowBytes gives 4.
  std::vector<std::uint8_t> out((pixels.size() + 7) / 8, 0);
  std::uint8_t bit = 0x80;
  std::size_t at = 0;
  for (std::uint8_t p : pixels) {
    if (p == t) out[at] |= bit;
    bit >>= 1;
    // After the eighth pixel the bit is shifted out and the walk moves to the next byte. With a
    // width that is a multiple of 8, the index ends one past the vector, but no write follows.
    if (bit == 0) {
      bit = 0x80;
      ++at;
    }
  }
  return out;
}

TEST(TransparencyMask, PackedRowsMatchTheBitWalk) {
  std::mt19937 random(7);
  for (int width = 1; width <= 70; ++width) {
    // A pixel is forced to the transparent index with a chance of 1 in density + 1: 0 makes whole
    // rows transparent, 8 about one pixel in nine. The other pixels may still hit 5 by chance,
    // which is why the expected row is computed from the pixels.
    for (int density : {0, 1, 3, 8}) {
      Bytes pixels(static_cast<std::size_t>(width));
      for (auto& p : pixels)
        p = static_cast<std::uint8_t>(random() % (density + 1) == 0 ? 5 : random() % 256);
      // The 0xEE filling makes a byte that PackMaskRow skips, or merges into instead of
      // overwriting, differ from the reference. The unused low bits of the last byte must
      // therefore come out as zero.
      std::vector<std::uint8_t> packed((pixels.size() + 7) / 8, 0xEE);
      // The result is nonzero exactly when some pixel of the row matched; only that is checked,
      // not which value it has.
      const std::uint8_t any = PackMaskRow(pixels, 5, packed.data());
      const auto expected = ReferenceMaskRow(pixels, 5);
      ASSERT_EQ(packed, expected) << "width " << width;
      bool anyExpected = false;
      for (auto b : expected) anyExpected |= b != 0;
      EXPECT_EQ(any != 0, anyExpected);
    }
  }
}

TEST(TransparencyMask, TenPixelRowOfTransparentIndex) {
  const auto gif =
      MakeGif({10,
               2,
               BasicColors(),
               0,
               {Frame(0, 0, 10, 2, Bytes{3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 3, 1, 1, 1, 1, 1, 1, 1, 3})
                    .WithTransparent(3)}});
  TGIFSubImage& frame = *gif->FrameList().FrameAt(0);
  // The order matters: RenderedBitmap builds the bitmap and the mask, while MaskHandle only hands
  // out what is already there.
  ASSERT_NE(frame.RenderedBitmap(), nullptr);
  ASSERT_NE(frame.MaskHandle(), nullptr);
  const std::uint8_t* row0 = frame.MaskHandle()->ScanLine(0);
  const std::uint8_t* row1 = frame.MaskHandle()->ScanLine(1);
  // Row 0 is transparent throughout: eight bits fill the first byte, and pixels 8 and 9 take the
  // top two bits of the second, 0xC0. In row 1 only pixels 1 and 9 are transparent; each is the
  // second bit of its byte, so both bytes are 0x40.
  EXPECT_EQ(row0[0], 0xFF);
  EXPECT_EQ(row0[1], 0xC0);
  EXPECT_EQ(row1[0], 0x40);
  EXPECT_EQ(row1[1], 0x40);
  EXPECT_FALSE(frame.MaskOutdated());
}

// --- the DIB carrier --------------------------------------------------------------------

// The route the frame bitmap is defined by: a BMP file in memory (file
// header, 40-byte info header, 256 quads, rows bottom-up) loaded by the bitmap.
std::unique_ptr<TBitmap> BitmapThroughBmpFile(int width, int height, const HPALETTE& palette,
                                              const Bytes& pixels) {
  const int stride = AlignedRowBytes(width, 8, 32);
  const int infoSize = 40 + 256 * 4;
  Bytes file;
  AppendText(file, "BM");
  const int size = 14 + infoSize + stride * height;
  // Multi-byte fields of a BMP file are little-endian, lowest byte first. The four zeros after the
  // size are the two reserved words.
  Append(file, {size & 0xFF, (size >> 8) & 0xFF, (size >> 16) & 0xFF, size >> 24, 0, 0, 0, 0});
  // Offset of the pixel rows from the start of the file: 14 + 1064 = 1078, written as 0x36, 0x04.
  Append(file, {(14 + infoSize) & 0xFF, (14 + infoSize) >> 8, 0, 0});
  // Width and height fill only the low two of their four bytes, enough for sizes up to 65535. The
  // positive height is what marks the rows as bottom-up. One plane and 8 bits per pixel follow.
  Append(file, {40, 0, 0, 0, width & 0xFF, width >> 8, 0, 0, height & 0xFF, height >> 8, 0, 0, 1, 0, 8, 0});
  // Compression, image size and the two resolutions. Zero compression means plain rows, and for
  // those the format allows an image size of zero.
  Append(file, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const int used = palette ? palette->Count() : 0;
  // The colours used are always given as 256, matching the full table written below; only the
  // important colours carry the palette's real count.
  Append(file, {0, 1, 0, 0, used & 0xFF, used >> 8, 0, 0});
  // Quads are stored blue, green, red, reserved. Entries beyond the palette become black, so the
  // table keeps the length on which the pixel offset depends.
  for (int i = 0; i < 256; ++i) {
    if (i < used) {
      const TPaletteEntry& e = palette->Entries()[static_cast<std::size_t>(i)];
      Append(file, {e.peBlue, e.peGreen, e.peRed, 0});
    } else {
      Append(file, {0, 0, 0, 0});
    }
  }
  // The last picture row goes first. Each row is filled with zeros up to the stride: 17 pixels are
  // followed by 3 bytes.
  for (int y = height - 1; y >= 0; --y) {
    file.insert(file.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    file.insert(file.end(), static_cast<std::size_t>(stride - width), 0);
  }
  TMemoryStream stream;
  stream.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
  // Writing leaves the position at the end of the data, so the stream is rewound before the bitmap
  // reads it.
  stream.SetPosition(0);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(stream);
  return bitmap;
}

void ExpectSameBitmap(const TBitmap& actual, const TBitmap& expected) {
  // Format, size and table length are asserted first because the loops below index both bitmaps
  // with the limits of actual. A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(actual.StorageFormat(), expected.StorageFormat());
  ASSERT_EQ(actual.Width(), expected.Width());
  ASSERT_EQ(actual.Height(), expected.Height());
  ASSERT_EQ(actual.ColorTable().size(), expected.ColorTable().size());
  for (std::size_t i = 0; i < actual.ColorTable().size(); ++i)
    ASSERT_EQ(actual.ColorTable()[i], expected.ColorTable()[i]) << "entry " << i;
  // Rows are compared over the full stride, so the padding bytes behind the last pixel must agree
  // too.
  for (int y = 0; y < actual.Height(); ++y)
    ASSERT_EQ(
        0, std::memcmp(actual.ScanLine(y), expected.ScanLine(y), static_cast<std::size_t>(actual.Stride())))
        << "row " << y;
}

TEST(FrameBitmap, DirectBuildGivesWhatTheBmpFileRouteGives) {
  std::mt19937 random(3);
  struct Case {
    int width, height, colors;
  };
  for (const Case c : {Case{1, 1, 2}, Case{17, 5, 16}, Case{33, 40, 256}, Case{64, 3, 200}}) {
    SCOPED_TRACE(c.width);
    std::vector<TRgb> colors(static_cast<std::size_t>(c.colors));
    for (auto& rgb : colors)
      rgb = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
             static_cast<std::uint8_t>(random())};
    Bytes pixels(static_cast<std::size_t>(c.width * c.height));
    // Indices stay below the number of colours, so each pixel refers to an entry of the frame's
    // own table.
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() % static_cast<unsigned>(c.colors));
    const auto gif = MakeGif({c.width, c.height, colors, 0, {Frame(0, 0, c.width, c.height, pixels)}});
    TGIFSubImage& frame = *gif->FrameList().FrameAt(0);
    // The reference file is made with the frame's own palette, so a difference in the colour
    // tables can only come from the way the bitmap was built.
    const HPALETTE palette = frame.ObtainPalette();
    const auto expected = BitmapThroughBmpFile(c.width, c.height, palette, pixels);
    TBitmap* built = frame.RenderedBitmap();
    ASSERT_NE(built, nullptr);
    ExpectSameBitmap(*built, *expected);
    EXPECT_EQ(frame.RenderedBitmap(), built);  // rendered once, then kept
  }
}

template <class Failure>
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.Message();
  } catch (const Exception& other) {
    return "other class: " + other.Message();
  }
  return "no failure";
}

// The kind of the failure action raises; a failure of another class than
// Failure counts as none of the expected kinds.
template <class Failure>
std::optional<FailureKind> KindOf(const std::function<void()>& action) {
  // The handler for Failure has to stand before the one for Exception, since the first match wins.
  // Without any failure the result is empty, which equals no kind, so an expectation on a kind
  // fails then as well.
  try {
    action();
  } catch (const Failure& failure) {
    return failure.Kind();
  } catch (const Exception& other) {
    ADD_FAILURE() << "other class: " << other.Message();
    return FailureKind::Unspecified;
  }
  return std::nullopt;
}

TEST(DIBWriter, Failures) {
  TBitmap target;
  // The constructor itself refuses: formats other than 8 and 24 bits are tried here, then a zero
  // width and a zero height. No row needs to be asked for.
  EXPECT_EQ(KindOf<GIFException>([&] { TDIBWriter(target, TPixelFormat::pf32bit, 1, 1, nullptr); }),
            FailureKind::GIFUnsupportedPixelFormat);
  EXPECT_EQ(KindOf<GIFException>([&] { TDIBWriter(target, TPixelFormat::pf1bit, 1, 1, nullptr); }),
            FailureKind::GIFUnsupportedPixelFormat);
  EXPECT_EQ(KindOf<GIFException>([&] { TDIBWriter(target, TPixelFormat::pf8bit, 0, 1, nullptr); }),
            FailureKind::GIFInvalidDimensions);
  EXPECT_EQ(KindOf<GIFException>([&] { TDIBWriter(target, TPixelFormat::pf24bit, 1, 0, nullptr); }),
            FailureKind::GIFInvalidDimensions);
  TDIBWriter writer(target, TPixelFormat::pf8bit, 4, 2, nullptr);
  EXPECT_FALSE(writer.HasPixelMemory());  // nothing allocated before the first row
  // With a height of 2 the valid rows are 0 and 1, so 2 is the first one past the end.
  for (int row : {-1, 2, 100})
    EXPECT_EQ(KindOf<EInvalidGraphicOperation>([&] { writer.RowPointer(row); }), FailureKind::ScanLineRange);
  // The refused calls above have still allocated the memory: RowPointer allocates first and checks
  // the range afterwards.
  EXPECT_TRUE(writer.HasPixelMemory());

  // The limit is static and shared by all bitmaps of the process, so the old value is saved here
  // and put back at the end; otherwise later tests would run under 1000 bytes.
  const std::int64_t saved = TBitmap::MaxPixelBytes();
  TBitmap::SetMaxPixelBytes(1000);
  TDIBWriter tooLarge(target, TPixelFormat::pf24bit, 100, 100, nullptr);
  // 100 pixels at 24 bits make rows of 300 bytes, 30000 in all, far over the limit. The
  // constructor accepts the size; the failure comes with the allocation at the first row.
  EXPECT_EQ(KindOf<EOutOfMemory>([&] { tooLarge.RowPointer(0); }), FailureKind::GIFDIBAllocationFailed);
  TBitmap::SetMaxPixelBytes(saved);
}

TEST(DIBWriter, StoresRowsTableAndFormat) {
  TBitmap target;
  // The fourth member of two entries is nonzero on purpose to show that it is not carried over:
  // the stored table has 0 there.
  const TPaletteEntry entries[3] = {{10, 20, 30, 4}, {40, 50, 60, 0}, {70, 80, 90, 1}};
  {
    TDIBWriter writer(target, TPixelFormat::pf8bit, 3, 2, CreatePalette(entries));
    writer.RowPointer(0)[2] = 2;
    writer.RowPointer(1)[0] = 1;
    // Counts the palette's entries, not the table's: 3 here, although the stored table always has
    // 256.
    EXPECT_EQ(writer.ColorsImportant(), 3);
  }  // the destructor stores
  ASSERT_EQ(target.StorageFormat(), TPixelFormat::pf8bit);
  ASSERT_EQ(target.ColorTable().size(), 256u);
  EXPECT_EQ(target.ColorTable()[0], (TPaletteEntry{10, 20, 30, 0}));
  EXPECT_EQ(target.ColorTable()[2], (TPaletteEntry{70, 80, 90, 0}));
  EXPECT_EQ(target.ColorTable()[3], (TPaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(target.PixelColor(2, 0), RGB(70, 80, 90));
  EXPECT_EQ(target.PixelColor(0, 1), RGB(40, 50, 60));
  // This pixel was never written, yet it shows entry 0: the writer hands out its memory zeroed.
  EXPECT_EQ(target.PixelColor(0, 0), RGB(10, 20, 30));

  TBitmap wide;
  TDIBWriter writer(wide, TPixelFormat::pf24bit, 2, 1, nullptr);
  std::uint8_t* row = writer.RowPointer(0);
  // 24-bit pixels are stored blue, green, red, so the bytes 1, 2, 3 are read back as RGB(3, 2, 1).
  row[0] = 1, row[1] = 2, row[2] = 3;
  // Storing by hand also gives up the writer's memory, as the last check shows; the bitmap can be
  // read while the writer still exists.
  writer.StoreIntoBitmap();
  EXPECT_EQ(wide.StorageFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(wide.PixelColor(0, 0), RGB(3, 2, 1));
  EXPECT_FALSE(writer.HasPixelMemory());
}

TEST(DIBReader, ConvertsAndAnswersRows) {
  TBitmap bitmap(3, 2, TPixelFormat::pf32bit);
  bitmap.Canvas().SetPixel(1, 1, RGB(9, 8, 7));
  // The reader converts the bitmap it is given, not a copy: afterwards the 32-bit bitmap itself is
  // a 24-bit one.
  TDIBReader reader(bitmap, TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.StorageFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(reader.RowPointer(1)[3], 7);  // blue of pixel 1
  EXPECT_EQ(KindOf<EInvalidGraphicOperation>([&] { reader.RowPointer(2); }), FailureKind::ScanLineRange);
}

// --- building on demand -------------------------------------------------------------------

struct ProgressRecord {
  TObject* sender;
  TProgressStage stage;
  int percent;
  bool redraw;
  std::string message;
};

TEST(FrameBitmap, ReportsProgressEveryThirtyTwoRows) {
  const auto gif = MakeGif({5, 70, BasicColors(), 0, {Frame(0, 0, 5, 70, Solid(5, 70, 2))}});
  std::vector<ProgressRecord> records;
  gif->OnProgress = [&](TObject* sender, TProgressStage stage, std::uint8_t percent, bool redraw,
                        const TRect&, const std::string& message) {
    records.push_back({sender, stage, percent, redraw, message});
  };
  TGIFSubImage* frame = gif->FrameList().FrameAt(0);
  ASSERT_NE(frame->RenderedBitmap(), nullptr);
  // Running reports come at rows 0, 32 and 64 of 70. The percentages are rounded, not cut off: 32
  // of 70 is 45.7 and gives 46, 64 of 70 is 91.4 and gives 91.
  const std::vector<std::pair<TProgressStage, int>> expected = {{TProgressStage::psStarting, 0},
                                                                {TProgressStage::psRunning, 0},
                                                                {TProgressStage::psRunning, 46},
                                                                {TProgressStage::psRunning, 91},
                                                                {TProgressStage::psEnding, 100}};
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].stage, expected[i].first);
    EXPECT_EQ(records[i].percent, expected[i].second);
    // The reports name the frame as their sender, although the handler is attached to the image.
    EXPECT_EQ(records[i].sender, frame);
    EXPECT_EQ(records[i].message, "Rendering...");
    EXPECT_FALSE(records[i].redraw);
  }
  records.clear();
  frame->RenderedBitmap();
  EXPECT_TRUE(records.empty());  // kept: no second build
}

TEST(FrameBitmap, AbortFromAProgressHandlerEndsQuietly) {
  const auto gif = MakeGif({4, 40, BasicColors(), 0, {Frame(0, 0, 4, 40, Solid(4, 40, 1))}});
  std::vector<ProgressRecord> records;
  gif->OnProgress = [&](TObject* sender, TProgressStage stage, std::uint8_t percent, bool redraw,
                        const TRect&, const std::string& message) {
    records.push_back({sender, stage, percent, redraw, message});
    // With 40 rows the running reports come at row 0 and at row 32, 80 percent, so the abort
    // strikes in the middle of the build. The report is recorded before the throw.
    if (stage == TProgressStage::psRunning && percent > 0) throw EAbort();
  };
  TGIFSubImage* frame = gif->FrameList().FrameAt(0);
  // EAbort does not reach the caller; it only turns the result into null, and the partly built
  // bitmap is not kept.
  EXPECT_EQ(frame->RenderedBitmap(), nullptr);
  EXPECT_FALSE(frame->HasFrameBitmap());
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().stage, TProgressStage::psEnding);
  // An ending report with 0 instead of 100 tells the handler that the build did not complete.
  EXPECT_EQ(records.back().percent, 0);
}

TEST(FrameBitmap, OtherFailuresPassOnAfterTheEndingReport) {
  // Neither a global nor a local table: the frame has no palette.
  const auto gif = MakeGif({2, 2, {}, 0, {Frame(0, 0, 2, 2, Solid(2, 2, 1))}});
  std::vector<ProgressRecord> records;
  gif->OnProgress = [&](TObject* sender, TProgressStage stage, std::uint8_t percent, bool redraw,
                        const TRect&, const std::string& message) {
    records.push_back({sender, stage, percent, redraw, message});
  };
  TGIFSubImage* frame = gif->FrameList().FrameAt(0);
  EXPECT_EQ(KindOf<GIFException>([&] { frame->RenderedBitmap(); }), FailureKind::GIFNoColorTable);
  EXPECT_FALSE(frame->HasFrameBitmap());
  // Only two reports, so the missing palette is noticed before the first row is reported as
  // running.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.back().stage, TProgressStage::psEnding);
  EXPECT_EQ(records.back().percent, 0);
}

TEST(FrameBitmap, ProgressHandlersRunWithoutTheRenderLock) {
  // A handler may wait for the window thread, which takes the render lock to
  // draw: another thread must be able to take it while the handler runs.
  const auto gif = MakeGif({4, 40, BasicColors(), 0, {Frame(0, 0, 4, 40, Solid(4, 40, 1))}});
  std::vector<bool> free;
  gif->OnProgress = [&](TObject*, TProgressStage, std::uint8_t, bool, const TRect&, const std::string&) {
    bool taken = false;
    // The probe needs a thread of its own: if the building thread held the lock, trying again from
    // that same thread would prove nothing. A recursive lock would grant it, and a plain mutex
    // leaves the outcome undefined.
    std::thread other([&] {
      taken = gif->RenderLock().try_lock();
      if (taken) gif->RenderLock().unlock();
    });
    // Joining before taken is read makes the other thread's write visible here and ends it before
    // the captured local goes out of scope.
    other.join();
    free.push_back(taken);
  };
  ASSERT_NE(gif->FrameList().FrameAt(0)->RenderedBitmap(), nullptr);
  EXPECT_EQ(free, std::vector<bool>(4, true));  // starting, two rows, ending
}

TEST(FrameBitmap, ABuildOvertakenByADropIsNotKept) {
  // The caches are dropped while a build is under way (from its progress
  // handler here; a painter's thread builds while the window thread drops):
  // what that build made is stale.
  const auto gif = MakeGif({4, 4, BasicColors(), 0, {Frame(0, 0, 4, 4, Solid(4, 4, 1))}});
  TGIFSubImage& frame = *gif->FrameList().FrameAt(0);
  bool dropped = false;
  gif->OnProgress = [&](TObject*, TProgressStage stage, std::uint8_t, bool, const TRect&,
                        const std::string&) {
    // The flag limits the drop to the first build. Without it the second call below would lose its
    // result in the same way.
    if (stage == TProgressStage::psRunning && !dropped) {
      dropped = true;
      frame.DropBitmap();
    }
  };
  // The caller gets null rather than the stale bitmap, so a null result does not always mean an
  // empty frame or an abort.
  EXPECT_EQ(frame.RenderedBitmap(), nullptr);
  EXPECT_FALSE(frame.HasFrameBitmap());
  EXPECT_NE(frame.RenderedBitmap(), nullptr);  // the next build is kept
}

TEST(FrameBitmap, MaskOnlyWhenAPixelIsTransparent) {
  // Transparent index 3 is used by no pixel: no mask, and asking again does not rebuild.
  const auto gif = MakeGif({4, 4, BasicColors(), 0, {Frame(0, 0, 4, 4, Solid(4, 4, 1)).WithTransparent(3)}});
  TGIFSubImage& frame = *gif->FrameList().FrameAt(0);
  TBitmap* first = frame.RenderedBitmap();
  // A transparent index alone makes no mask; at least one pixel has to use it.
  EXPECT_EQ(frame.MaskHandle(), nullptr);
  EXPECT_FALSE(frame.MaskAvailable());
  EXPECT_EQ(frame.RenderedBitmap(), first);

  // Dropping the mask makes the next masked draw build bitmap and mask again.
  const auto transparent = MakeGif(
      {4,
       4,
       BasicColors(),
       0,
       {Frame(0, 0, 4, 4, Bytes{3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}).WithTransparent(3)}});
  TGIFSubImage& masked = *transparent->FrameList().FrameAt(0);
  auto canvasBitmap = FilledBitmap(4, 4, clWhite);
  // Nothing has been rendered before this call: the masked draw builds the bitmap and the mask by
  // itself.
  masked.DrawFrame(canvasBitmap->Canvas(), Rect(0, 0, 4, 4), true, false);
  ASSERT_NE(masked.MaskHandle(), nullptr);
  masked.DropMask();
  EXPECT_TRUE(masked.MaskOutdated());
  EXPECT_EQ(masked.MaskHandle(), nullptr);
  // MaskAvailable is more than a query: it rebuilds an outdated mask. That is why MaskHandle is
  // null just before it and set just after, and the outdated mark is gone.
  EXPECT_TRUE(masked.MaskAvailable());
  EXPECT_NE(masked.MaskHandle(), nullptr);
  EXPECT_FALSE(masked.MaskOutdated());
}

TEST(FrameBitmap, EmptyFrameBuildsAndDrawsNothing) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  EXPECT_EQ(frame.RenderedBitmap(), nullptr);
  auto canvasBitmap = FilledBitmap(3, 3, clWhite);
  // Transparency and tiling are both switched on, and the draw still has to return without
  // touching the canvas or building anything.
  frame.DrawFrame(canvasBitmap->Canvas(), Rect(0, 0, 3, 3), true, true);
  EXPECT_FALSE(frame.HasFrameBitmap());
  EXPECT_EQ(canvasBitmap->PixelColor(1, 1), clWhite);
}

// --- geometry ------------------------------------------------------------------------------

TEST(FrameGeometry, ScaledFrameRect) {
  struct Case {
    int screenW, screenH;
    TRect frame, rect, expected;
  };
  // Each edge is scaled by itself and then moved by the target's corner. In the third case the
  // scale is one half: left is 7 + 5 = 12, top is 3 + 2.5 with the half rounded up, so 6. In the 3
  // x 3 case the edges 3 and 7 give a width of 4, where scaling the width alone would give 3.
  const Case cases[] = {
      {100, 50, Bounds(10, 5, 20, 10), Rect(0, 0, 200, 100), Rect(20, 10, 60, 30)},
      {100, 50, Bounds(10, 5, 20, 10), Rect(0, 0, 100, 50), Rect(10, 5, 30, 15)},
      {100, 50, Bounds(10, 5, 20, 10), Rect(7, 3, 57, 28), Rect(12, 6, 22, 11)},
      {3, 3, Bounds(1, 1, 1, 1), Rect(0, 0, 10, 10), Rect(3, 3, 7, 7)},  // MulDiv rounds 3.33 and 6.67
      {100, 50, Bounds(0, 0, 100, 50), Rect(-5, -5, 45, 20), Rect(-5, -5, 45, 20)},
  };
  for (const Case& c : cases) {
    const TFrameLayout frame = Frame(c.frame.Left, c.frame.Top, c.frame.Width(), c.frame.Height(),
                                     Solid(c.frame.Width(), c.frame.Height(), 1));
    const auto gif = MakeGif({c.screenW, c.screenH, BasicColors(), 0, {frame}});
    EXPECT_EQ(gif->FrameList().FrameAt(0)->ScaledFrameRect(c.rect), c.expected);
  }
}

TEST(FrameGeometry, TilesStepByThePictureSize) {
  // A 20 x 10 red frame at (10, 5) of a 100 x 50 picture over (0, 0, 250, 120).
  const auto gif = MakeGif({100, 50, BasicColors(), 0, {Frame(10, 5, 20, 10, Solid(20, 10, 1))}});
  // The frame has no transparent index, so drawing with and without transparency must give the
  // same picture.
  for (bool transparent : {false, true}) {
    auto canvasBitmap = FilledBitmap(250, 120, clWhite);
    gif->FrameList().FrameAt(0)->DrawFrame(canvasBitmap->Canvas(), Rect(0, 0, 250, 120), transparent, true);
    int tiles = 0;
    for (int x = 0; x < 250; ++x)
      for (int y = 0; y < 120; ++y) {
        // The remainders use the picture's 100 x 50, not the frame's 20 x 10: the gaps around the
        // frame repeat with it and stay white.
        const bool inTile = (x % 100) >= 10 && (x % 100) < 30 && (y % 50) >= 5 && (y % 50) < 15;
        ASSERT_EQ(canvasBitmap->PixelColor(x, y), inTile ? clRed : clWhite) << x << "," << y;
        if (inTile && x % 100 == 10 && y % 50 == 5) ++tiles;
      }
    // Tiles start at x 10, 110, 210 and at y 5, 55, 105, three by three, and all of them fit whole
    // into the rectangle.
    EXPECT_EQ(tiles, 9);
  }
}

// --- drawing through the mask -----------------------------------------------------------------

// Nearest neighbour as the canvas maps it: destination i takes source (2i + 1) sw / 2dw.
int SourceOf(int i, int sourceSize, int destSize) {
  // Takes the source pixel under the centre of the destination pixel. Shrinking 4 to 2 picks
  // sources 1 and 3; doubling 4 to 8 takes each source twice. The result stays below sourceSize
  // for every i below destSize, which must not be zero.
  return (2 * i + 1) * sourceSize / (2 * destSize);
}

TEST(MaskedDrawing, TransparentPixelsKeepTheCanvasScaledOrNot) {
  // 4 x 3 frame: a checker of red (1) and transparent (3).
  Bytes pixels(12);
  // Column plus row decides the colour: rows 0 and 2 read 1, 3, 1, 3 and row 1 reads 3, 1, 3, 1.
  // Neighbours always differ, so a mapping that is off by one pixel shows.
  for (int i = 0; i < 12; ++i) pixels[static_cast<std::size_t>(i)] = ((i % 4 + i / 4) % 2) ? 3 : 1;
  const auto gif = MakeGif({4, 3, BasicColors(), 0, {Frame(0, 0, 4, 3, pixels).WithTransparent(3)}});
  TGIFSubImage& frame = *gif->FrameList().FrameAt(0);
  // In turn: original size, doubled, shrunk to 2 x 2, and stretched unevenly to 13 x 5.
  for (const TRect& rect : {Rect(0, 0, 4, 3), Rect(2, 1, 10, 7), Rect(1, 1, 3, 3), Rect(0, 0, 13, 5)}) {
    SCOPED_TRACE(rect.Right);
    auto canvasBitmap = FilledBitmap(14, 8, kBlue);
    frame.DrawFrame(canvasBitmap->Canvas(), rect, true, false);
    // The whole canvas is checked, not only the rectangle, so painting outside it would fail as
    // well.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 14; ++x) {
        TColor expected = kBlue;
        if (x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom) {
          const int sx = SourceOf(x - rect.Left, 4, rect.Width());
          const int sy = SourceOf(y - rect.Top, 3, rect.Height());
          if (pixels[static_cast<std::size_t>(sy * 4 + sx)] == 1) expected = clRed;
        }
        ASSERT_EQ(canvasBitmap->PixelColor(x, y), expected) << x << "," << y;
      }
    // Without transparency the transparent index shows as its own colour.
    auto plain = FilledBitmap(14, 8, clWhite);
    // The canvas is white this time because index 3 is blue in the table: on a blue canvas a
    // painted pixel and a skipped one would look alike.
    frame.DrawFrame(plain->Canvas(), rect, false, false);
    for (int y = rect.Top; y < rect.Bottom; ++y)
      for (int x = rect.Left; x < rect.Right; ++x) {
        const int sx = SourceOf(x - rect.Left, 4, rect.Width());
        const int sy = SourceOf(y - rect.Top, 3, rect.Height());
        const TColor expected = pixels[static_cast<std::size_t>(sy * 4 + sx)] == 1 ? clRed : kBlue;
        ASSERT_EQ(plain->PixelColor(x, y), expected) << x << "," << y;
      }
  }
}

TEST(MaskedDrawing, BothBranchesAgreeOnEightBitTargets) {
  // An 8-bit target whose table has black first and white last, as the
  // system palette has: both ways of the masked copy give the same pixels.
  std::vector<TPaletteEntry> entries(256);
  for (int i = 0; i < 256; ++i)
    entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                            static_cast<std::uint8_t>(i), 0};
  TBitmap source;
  source.Recreate(4, 4, TPixelFormat::pf8bit, CreatePalette(entries));
  TBitmap mask;
  mask.Recreate(4, 4, TPixelFormat::pf1bit, nullptr);
  for (int y = 0; y < 4; ++y) {
    // Gives 16 different indices from 1 to 241, none of them 7, the value the targets are filled
    // with. A kept pixel can thus be told from a copied one.
    for (int x = 0; x < 4; ++x) source.ScanLine(y)[x] = static_cast<std::uint8_t>(16 * (4 * y + x) + 1);
    // 0xA0 has the bits of pixels 0 and 2 set; shifted by one it is 0x50, pixels 1 and 3. Odd rows
    // are thereby offset against even ones.
    mask.ScanLine(y)[0] = static_cast<std::uint8_t>(0xA0 >> (y % 2));  // pixels 0, 2 or 1, 3 transparent
  }
  TBitmap copied, stretched;
  for (TBitmap* target : {&copied, &stretched}) {
    target->Recreate(8, 8, TPixelFormat::pf8bit, CreatePalette(entries));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) target->ScanLine(y)[x] = 7;
  }
  // Source and destination are both 4 x 4, which takes the branch without stretching.
  MaskedStretchBlt(copied.Canvas(), 2, 2, 4, 4, source, 0, 0, 4, 4, mask, 0, 0);
  // The same copy through the stretch branch: a 4 x 4 source shown 8 x 8 and back.
  TBitmap twice;
  twice.Recreate(8, 8, TPixelFormat::pf8bit, CreatePalette(entries));
  // Source and mask are enlarged by the same stretch, so that each pixel and its mask bit become
  // matching 2 x 2 blocks.
  twice.Canvas().StretchBlt(Rect(0, 0, 8, 8), source, Rect(0, 0, 4, 4), cmSrcCopy);
  TBitmap twiceMask;
  twiceMask.Recreate(8, 8, TPixelFormat::pf1bit, nullptr);
  twiceMask.Canvas().StretchBlt(Rect(0, 0, 8, 8), mask, Rect(0, 0, 4, 4), cmSrcCopy);
  // Going back from 8 to 4, destination i takes source 2i + 1, that is 1, 3, 5, 7. Each lies in
  // the block of original pixel i, so the round trip loses nothing and the results can be compared
  // exactly.
  MaskedStretchBlt(stretched.Canvas(), 2, 2, 4, 4, twice, 0, 0, 8, 8, twiceMask, 0, 0);
  // Compares the stored indices rather than colours, over the whole target, including the border
  // outside the copied square.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(copied.ScanLine(y)[x], stretched.ScanLine(y)[x]) << x << "," << y;
  // The copy starts at (2, 2), so this is source pixel (0, 0), whose mask bit is set. Its right
  // neighbour is source pixel (1, 0), with index 16 * 1 + 1 = 17.
  EXPECT_EQ(copied.ScanLine(2)[2], 7);   // transparent: kept
  EXPECT_EQ(copied.ScanLine(2)[3], 17);  // opaque: source index
}

}  // namespace
}  // namespace pixolo::test
