// Writing GIFs: sub-blocks, code sizes, the LZW and run-length encoders' code
// streams, failures, and round trips read back by this library and by giflib.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "gif/PixoloGIF.h"
#include "gif/write/GIFWriter.h"
#include "gif/write/LZWEncoder.h"
#include "gif/write/RLEEncoder.h"
#include "tests/gif/write/ReferenceEncoders.h"
#include "tests/gif/write/ReferenceHashTable.h"
#include "tests/support/GiflibFiles.h"
#include "tests/support/LoadResult.h"

namespace pixolo::test {
namespace {

// The codes of image data, read at the widths a decoder uses.
struct Codes {
  // First byte of the image data. The clear code is 1 << MinCodeSize, the end code follows it, and
  // the first string takes clear + 2.
  int MinCodeSize = 0;
  // Every code in stream order, clears and the end code included, so a test can index a clear by
  // its position.
  std::vector<int> Values;
  // Width in bits each entry of Values was read at; both vectors grow together, so one index
  // serves both.
  std::vector<int> Widths;
  // Length bytes of the sub-blocks, without the zero that ends them.
  std::vector<int> BlockSizes;
};

// Joins the sub-blocks' bytes first, since a code may straddle two of them, then cuts the bits
// into codes while tracking the string table's size as a decoder would. It keeps no strings, only
// the count that decides the width.
Codes ReadCodes(const Bytes& data) {
  Codes c;
  c.MinCodeSize = data.at(0);
  Bytes raw;
  std::size_t at = 1;
  while (at < data.size() && data[at] != 0) {
    c.BlockSizes.push_back(data[at]);
    raw.insert(raw.end(), data.begin() + static_cast<std::ptrdiff_t>(at + 1),
               data.begin() + static_cast<std::ptrdiff_t>(at + 1 + data[at]));
    at += 1 + data[at];
  }
  // The loop stops on the zero length byte, so at is the terminator's index. Bytes behind it, or a
  // missing terminator, fail here.
  EXPECT_EQ(at + 1, data.size()) << "one terminator, at the very end";
  const int clear = 1 << c.MinCodeSize;
  int width = c.MinCodeSize + 1, next = clear + 2, limit = 2 * clear;
  bool afterClear = true;
  std::size_t bit = 0;
  // Ends when fewer bits remain than one code needs, so data without an end code still stops.
  while (bit + static_cast<std::size_t>(width) <= raw.size() * 8) {
    int code = 0;
    // GIF packs codes from the lowest bit of each byte up, so bit i of the code is the next unread
    // bit of the stream.
    for (int i = 0; i < width; ++i, ++bit) code |= ((raw[bit / 8] >> (bit % 8)) & 1) << i;
    c.Values.push_back(code);
    c.Widths.push_back(width);
    // The end code is recorded before leaving; the padding bits behind it are never read as codes.
    if (code == clear + 1) break;
    if (code == clear) {
      // A clear empties the table: for code size 2 this gives width 3, next 6 and limit 8 again.
      width = c.MinCodeSize + 1, next = clear + 2, limit = 2 * clear, afterClear = true;
      continue;
    }
    // The first code after a clear makes no string; each later one does. At code size 2 the second
    // code moves next to 7 and the third to 8, which reaches the limit, so the fourth is read at 4
    // bits. At limit 4096 the width stays at 12, GIF's widest code, even with the table full.
    if (!afterClear && next <= 4095 && ++next >= limit && limit <= 4095) limit *= 2, ++width;
    afterClear = false;
  }
  return c;
}

// Takes the encoder as an rvalue so tests can pass a temporary, and hands on a null pointer when
// there are no pixels.
Bytes Encode(TGIFEncoder&& encoder, int codeSize, int columns, int rows, const Bytes& pixels,
             bool interlaced = false, int limit = 256) {
  TMemoryStream out;
  encoder.Encode(out, codeSize, columns, rows, interlaced, pixels.empty() ? nullptr : pixels.data(), limit);
  return {out.Bytes().begin(), out.Bytes().end()};
}

Codes ReadCodes(const Bytes& data);

// Decodes with the library's own decoder; any message it reports fails the test. It also checks
// where the stream is left, so an encoder that writes too much or too little is noticed even when
// the pixels match.
Bytes Decode(const Bytes& data, int columns, int rows, bool interlaced = false) {
  Bytes pixels(static_cast<std::size_t>(columns * rows));
  TCustomMemoryStream stream(data);
  TLZWDecoder::Decode(stream, pixels.data(), columns, rows, interlaced, 0,
                      [](const char* m) { ADD_FAILURE() << m; });
  // Behind the terminator; or right on it when the data ends with a clear and
  // the end code, which the decoder takes as the pixel after the clear (the
  // block loop then skips the terminator as padding).
  const auto size = static_cast<std::int64_t>(data.size());
  if (stream.Position() != size) {
    EXPECT_EQ(stream.Position(), size - 1);
    const Codes codes = ReadCodes(data);
    // Stopping one byte short is accepted only if the code just before the end code is a clear.
    EXPECT_TRUE(codes.Values.size() >= 2 && codes.Values[codes.Values.size() - 2] == 1 << codes.MinCodeSize);
  }
  return pixels;
}

// Counts the writes that reach it.
class CountingStream : public TMemoryStream {
 public:
  // Counts calls, not bytes, to show how well the writer gathers its output.
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    ++Writes;
    return TMemoryStream::Write(buffer, count);
  }
  int Writes = 0;
};

// Feeds each total partly as one Write and partly as single bytes, then walks the length bytes.
// Cuts must depend on the total alone: 300 bytes give 255 and 45 whether or not they arrive
// together. Exactly 255 gives one block with no empty one behind it.
TEST(GIFWriter, CutsSubBlocks) {
  struct Case {
    int Written;  // in one Write, the rest byte by byte
    int Total;
    Bytes Blocks;
  };
  for (const Case& c :
       {Case{100, 300, {255, 45}}, Case{255, 255, {255}}, Case{1, 1, {1}}, Case{300, 300, {255, 45}},
        Case{600, 600, {255, 255, 90}}, Case{0, 0, {}}, Case{0, 256, {255, 1}}}) {
    CountingStream out;
    TGIFWriter writer(out);
    const Bytes data(static_cast<std::size_t>(c.Total), 7);
    writer.Write(data.data(), c.Written);
    for (int i = c.Written; i < c.Total; ++i) writer.PutByte(7);
    writer.Finish();
    Bytes sizes;
    // Steps from length byte to length byte: each block takes one byte more than its length says.
    for (std::size_t at = 0; at < out.Bytes().size(); at += 1 + out.Bytes()[at])
      sizes.push_back(out.Bytes()[at]);
    EXPECT_EQ(sizes, c.Blocks) << c.Written << "/" << c.Total;
    // One length byte for each block and nothing else: 300 data bytes make 302. Finish adds no
    // terminator, so a total of 0 leaves the stream empty.
    EXPECT_EQ(out.Size(), c.Total + static_cast<std::int64_t>(c.Blocks.size())) << "every byte, once";
    EXPECT_EQ(out.Writes, c.Total > 0 ? 1 : 0) << "the sub-blocks go out as one run";
  }
  // Thousands of sub-blocks go out a run of them at a time.
  CountingStream out;
  {
    TGIFWriter writer(out);
    const Bytes data(255 * 1000, 1);
    writer.Write(data.data(), static_cast<std::int64_t>(data.size()));
    writer.Finish();
  }
  EXPECT_EQ(out.Size(), 256 * 1000);
  // At most 67 writes for 1000 blocks, so about 15 blocks or more must go out together on average.
  EXPECT_LE(out.Writes, 1000 / 15 + 1);
}

// The writer is a stream by interface, but its output only moves forward: reading and seeking must
// throw.
TEST(GIFWriter, NeitherReadsNorSeeks) {
  TMemoryStream out;
  TGIFWriter writer(out);
  std::uint8_t b = 0;
  try {
    writer.Read(&b, 1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFInvalidStreamOperation);
  }
  EXPECT_THROW(writer.Seek(0, TSeekOrigin::soBeginning), Exception);
}

// The string table the LZW algorithm is described with: slots from
// (key xor key / 16) mod 8009, then h - (8009 - h) (1 for slot 0), wrapped.
TEST(THashTable, ProbesAsDescribedAndFindsWhatItStores) {
  EXPECT_EQ(THashTable::HashOf(0), 0);
  EXPECT_EQ(THashTable::HashOf(0x12345), (0x12345 ^ 0x1234) % 8009);
  EXPECT_EQ(THashTable::HashOf(0xFFEFF), (0xFFEFF ^ 0xFFEF) % 8009);
  // Worked probes: 0 - 1 wraps to 8008; 100 - 7909 is -7809, plus 8009 is 200; 5000 - 3009 is 1991
  // with no wrap.
  EXPECT_EQ(THashTable::NextProbe(0), 8008);
  EXPECT_EQ(THashTable::NextProbe(100), 200);
  EXPECT_EQ(THashTable::NextProbe(5000), 1991);
  EXPECT_EQ(THashTable::NextProbe(8008), 8007);

  THashTable table;
  // Keys of one slot follow each other along the probe sequence.
  std::vector<std::uint32_t> sameSlot;
  // 77 hashes to 77 xor 4 = 73; the five smallest keys landing in that slot are gathered to force
  // collisions.
  for (std::uint32_t key = 0; sameSlot.size() < 5; ++key)
    if (THashTable::HashOf(key) == THashTable::HashOf(77)) sameSlot.push_back(key);
  for (std::size_t i = 0; i < sameSlot.size(); ++i) table.Store(sameSlot[i], static_cast<int>(300 + i));
  for (std::size_t i = 0; i < sameSlot.size(); ++i)
    EXPECT_EQ(table.Find(sameSlot[i]), static_cast<int>(300 + i));
  // As full as the encoder ever makes it: 4094 - 258 + 1 strings.
  std::mt19937 random(3);
  std::map<std::uint32_t, int> stored;
  // The colliding keys are already in the table, so they count towards the 3837 strings.
  while (stored.size() < 3837 - sameSlot.size()) {
    const std::uint32_t key = random() % (4095u * 256u);
    // Keeps keys distinct, so that each has exactly one expected code.
    if (stored.count(key) == 0 && std::find(sameSlot.begin(), sameSlot.end(), key) == sameSlot.end()) {
      stored[key] = static_cast<int>(stored.size() % 4096);
      table.Store(key, stored[key]);
    }
  }
  for (const auto& [key, code] : stored) ASSERT_EQ(table.Find(key), code);
  // 0xFFEFF is 4095 * 256 - 1, the largest key the loop can draw. Unless it was drawn, the search
  // must end with -1 even in a table this full.
  EXPECT_EQ(table.Find(0xFFEFF), stored.count(0xFFEFF) ? stored[0xFFEFF] : -1);
  table.Reset();
  for (const auto& [key, code] : stored) ASSERT_EQ(table.Find(key), -1);
}

// Strings of one colour grow by a pixel per code. After the clear (4) come 3 for one pixel, then
// 6, 7 and 8 for runs of two, three and four. Each of these codes is the string its own arrival
// completes, a case the decoder must handle too. The end code is 5.
TEST(LZWEncoder, OneColourGrowsRunsAndRoundTrips) {
  const Bytes pixels(5000, 3);
  const Bytes data = Encode(TLZWEncoder(), 2, 100, 50, pixels, false, 4);
  const Codes c = ReadCodes(data);
  EXPECT_EQ(c.MinCodeSize, 2);
  ASSERT_GE(c.Values.size(), 5u);
  EXPECT_EQ((std::vector<int>(c.Values.begin(), c.Values.begin() + 5)), (std::vector<int>{4, 3, 6, 7, 8}));
  EXPECT_EQ(c.Values.back(), 5);
  EXPECT_EQ(Decode(data, 100, 50), pixels);
}

TEST(LZWEncoder, ClearsWhenTheTableIsFull) {
  std::mt19937 random(5);
  Bytes pixels(40000);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(random());
  const Bytes data = Encode(TLZWEncoder(), 8, 200, 200, pixels);
  const Codes c = ReadCodes(data);
  // Clear, then 4094 - 258 + 1 new strings (each code after the first makes
  // one), then the next new string brings the clear.
  std::size_t second = 1;
  while (second < c.Values.size() && c.Values[second] != 256) ++second;
  // Stops the test if no second clear was found, as the lines below index at it and behind it.
  ASSERT_LT(second, c.Values.size());
  EXPECT_EQ(second, 1u + (4094 - 258 + 1) + 1);
  // With 3837 strings the next free code is 4095, still under 4096, so the clear itself is 12 bits
  // wide; the width drops back to 9 only behind it.
  EXPECT_EQ(c.Widths[second], 12);
  EXPECT_EQ(c.Widths[second + 1], 9);
  EXPECT_EQ(Decode(data, 200, 200), pixels);
}

// Runs grow by one pixel per code: lengths 1 to 140 cover 140 * 141 / 2 = 9870 pixels. The
// remaining 130 are sent with the existing code for a run of 130, 258 + 128 = 386, before the end
// code.
TEST(RLEEncoder, RunsOfOneColour) {
  const Codes c = ReadCodes(Encode(TRLEEncoder(), 8, 100, 100, Bytes(10000, 9)));
  std::vector<int> expected{256, 9};
  for (int k = 2; k <= 140; ++k) expected.push_back(258 + k - 2);
  expected.push_back(258 + 130 - 2);
  expected.push_back(257);
  EXPECT_EQ(c.Values, expected);
  EXPECT_EQ(Decode(Encode(TRLEEncoder(), 8, 100, 100, Bytes(10000, 9)), 100, 100), Bytes(10000, 9));
}

// Even pixels are at most 250 and odd ones 251, so no two neighbours match and no run forms. The
// encoder must then clear often enough to keep codes narrow.
TEST(RLEEncoder, PixelsThatNeverRepeat) {
  Bytes pixels(1000);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i % 2 == 0 ? i % 251 : 251);
  const Bytes data = Encode(TRLEEncoder(), 8, 1000, 1, pixels);
  const Codes c = ReadCodes(data);
  // 254 codes after a clear bring the next free code to 511. One more would reach 512 and widen
  // the codes to 10 bits, so the clear comes first.
  for (int w : c.Widths) EXPECT_EQ(w, 9);
  for (std::size_t i = 0; i < c.Values.size(); ++i)
    if (c.Values[i] == 256) {
      EXPECT_EQ(i % 255, 0u) << i;  // a clear every 254 codes
    }
  EXPECT_EQ(Decode(data, 1000, 1), pixels);

  Bytes small(30);
  for (std::size_t i = 0; i < small.size(); ++i) small[i] = static_cast<std::uint8_t>(i % 4);
  const Codes two = ReadCodes(Encode(TRLEEncoder(), 2, 30, 1, small, false, 4));
  // At code size 2 the codes do widen: the clear and three pixels take 3 bits, then the next free
  // code reaches 8. Nine codes bring it to 14, so the clear comes before 5 bits are needed.
  EXPECT_EQ((std::vector<int>(two.Widths.begin(), two.Widths.begin() + 6)),
            (std::vector<int>{3, 3, 3, 3, 4, 4}));
  for (std::size_t i = 0; i < two.Values.size(); ++i)
    if (two.Values[i] == 4) {
      EXPECT_EQ(i % 10, 0u) << i;  // a clear every 9 codes
    }
}

// The cost is the number of codes for a run when each code is one pixel longer than the last, up
// to the length given second, after which it starts again at 1. For 10000 pixels that is 140 codes
// for 9870 and one for the other 130, as in RunsOfOneColour.
TEST(RLEEncoder, TriangleCost) {
  EXPECT_EQ(test::IntSqrt(0), 0);
  EXPECT_EQ(test::IntSqrt(3), 1);
  EXPECT_EQ(test::IntSqrt(99), 9);
  EXPECT_EQ(test::IntSqrt(100), 10);
  EXPECT_EQ(TRLEEncoder::TriangleCost(10000, 3837), 141);
  EXPECT_EQ(TRLEEncoder::TriangleCost(3, 2), 2);  // 1 + 2
  EXPECT_EQ(TRLEEncoder::TriangleCost(7, 2), 5);  // two full triangles of 3, then 1
}

// Random small frames of noise, changing index patterns or mostly zeros, through both encoders.
// The seed is fixed, so a failing round can be repeated.
TEST(Encoders, RoundTripEveryShape) {
  std::mt19937 random(17);
  for (int round = 0; round < 300; ++round) {
    const int columns = 1 + static_cast<int>(random() % 60);
    const int rows = 1 + static_cast<int>(random() % 40);
    // 0 to 8 bits, so sizes below GIF's smallest code size of 2 are tried as well; the decoder
    // takes the size from the data.
    const int bits = static_cast<int>(random() % 9);
    const int limit = 1 << bits;
    Bytes pixels(static_cast<std::size_t>(columns * rows));
    const int style = static_cast<int>(random() % 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint8_t>(style == 0   ? random() % limit
                                            : style == 1 ? (i / (1 + random() % 50)) % limit
                                                         : (random() % 20 == 0 ? random() % limit : 0));
    const bool interlaced = random() % 2 == 0;
    for (int kind = 0; kind < 2; ++kind) {
      const Bytes data = kind == 0 ? Encode(TLZWEncoder(), bits, columns, rows, pixels, interlaced, limit)
                                   : Encode(TRLEEncoder(), bits, columns, rows, pixels, interlaced, limit);
      ASSERT_EQ(Decode(data, columns, rows, interlaced), pixels) << "round " << round << " kind " << kind;
    }
  }
}

// Pixel 5 lies in row 1. Interlaced, three rows are coded in the order 0, 2, 1, so nine good
// pixels come before it. The limit of 100 is below the 128 that code size 7 could carry. With no
// pixels, size 1 is raised to 2, which makes the end code 5.
TEST(Encoders, ColourOutsideTheTableFails) {
  Bytes pixels(12, 1);
  pixels[5] = 200;
  for (int kind = 0; kind < 2; ++kind) {
    TMemoryStream out;
    try {
      if (kind == 0) {
        TLZWEncoder().Encode(out, 7, 4, 3, true, pixels.data(), 100);
      } else {
        TRLEEncoder().Encode(out, 7, 4, 3, true, pixels.data(), 100);
      }
      FAIL();
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Kind(), FailureKind::GIFColorNotInTable);
    }
    // More than the code size byte alone must have reached the stream.
    EXPECT_GT(out.Size(), 1);  // what was written before stays
  }
  // Without pixels: the code size, a sub-block with only the end code, the terminator.
  EXPECT_EQ(Encode(TLZWEncoder(), 1, 0, 0, {}), (Bytes{0x02, 0x01, 0x05, 0x00}));
}

// Two colours would need one bit but the code size is at least 2; 16 give 4 and 256 give 8. In the
// third case the frame has no table of its own, and another frame's 256 local colours raise its
// code size from 4 to 8.
TEST(SavingPictures, CodeSizeFollowsTheTables) {
  struct Case {
    int Global, Local, Other;
    int MinCodeSize;
  };
  for (const Case c : {Case{0, 2, 0, 2}, Case{0, 256, 0, 8}, Case{16, 0, 256, 8}, Case{16, 0, 0, 4}}) {
    TGIFImage image;
    for (int i = 0; i < c.Global; ++i) image.GlobalColors().AppendColor(i);
    auto frame = std::make_unique<TGIFSubImage>(&image);
    for (int i = 0; i < c.Local; ++i) frame->LocalColors().AppendColor(i);
    frame->ApplyBounds(0, 0, 2, 2);
    // Taken before the move: ownership passes to the image, but the frame object stays where it
    // is.
    TGIFSubImage& first = *frame;
    image.AddFrame(std::move(frame));
    if (c.Other > 0) {
      auto other = std::make_unique<TGIFSubImage>(&image);
      for (int i = 0; i < c.Other; ++i) other->LocalColors().AppendColor(i);
      image.AddFrame(std::move(other));
    }
    TMemoryStream out;
    first.WriteImageData(out);
    EXPECT_EQ(out.Bytes()[0], c.MinCodeSize) << c.Global << "/" << c.Local << "/" << c.Other;
  }
}

// Builds three-frame pictures with giflib, loads and saves them with each encoder, and has giflib
// and this library read the result. Pixels, descriptors and extension blocks must all survive.
TEST(SavingPictures, RoundTripThroughThisLibraryAndGiflib) {
  std::mt19937 random(77);
  for (int round = 0; round < 40; ++round) {
    // Initialisers in braces are evaluated left to right, so the random draws fall in the same
    // order on every compiler.
    GiflibPicture layout{1 + static_cast<int>(random() % 90), 1 + static_cast<int>(random() % 70), 64, 2, {}};
    layout.LoopCount = static_cast<int>(random() % 3);
    for (int i = 0; i < 3; ++i) {
      GiflibFrame f{0, 0, layout.Width, layout.Height, random() % 2 == 0, random() % 2 == 0 ? 16 : 0, 5, 1,
                    3, {}};
      // Indexes stay within the table the frame uses: 16 colours for a local one, else 64.
      f.Pixels =
          CartoonPixels(f.Width, f.Height, static_cast<unsigned>(random()), f.LocalColors > 0 ? 16 : 64);
      layout.Frames.push_back(std::move(f));
    }
    const Bytes original = EncodeWithGiflib(layout);
    for (const TGIFEncoderKind kind : {ekLZW, ekRunLength}) {
      // Loaded afresh for each encoder, so the second save does not start from an image the first
      // has handled.
      Loaded loaded = Load(original);
      ASSERT_EQ(loaded.Failure, NoFailure);
      loaded.Image->EncoderKind = kind;
      TMemoryStream out;
      loaded.Image->SaveToStream(out);
      const Bytes saved(out.Bytes().begin(), out.Bytes().end());
      const auto byGiflib = DecodeWithGiflib(saved.data(), saved.size());
      ASSERT_TRUE(byGiflib.has_value()) << round;
      const Loaded again = Load(saved);
      ASSERT_EQ(again.Failure, NoFailure);
      EXPECT_TRUE(again.Warnings.empty());
      ASSERT_EQ(again.Frames(), loaded.Frames());
      for (int i = 0; i < again.Frames(); ++i) {
        const Bytes pixels(loaded.Frame(i).PixelSpan().begin(), loaded.Frame(i).PixelSpan().end());
        EXPECT_EQ(Bytes(again.Frame(i).PixelSpan().begin(), again.Frame(i).PixelSpan().end()), pixels);
        EXPECT_EQ((*byGiflib)[static_cast<std::size_t>(i)], pixels);
        EXPECT_EQ(again.Frame(i).Descriptor(), loaded.Frame(i).Descriptor());
        TMemoryStream before, after;
        // Extension blocks are compared by the bytes they save to, which covers their order and
        // contents at once.
        loaded.Frame(i).ExtensionBlocks().SaveToStream(before);
        again.Frame(i).ExtensionBlocks().SaveToStream(after);
        EXPECT_EQ(Bytes(before.Bytes().begin(), before.Bytes().end()),
                  Bytes(after.Bytes().begin(), after.Bytes().end()));
      }
      // Written again, the file is the same byte for byte.
      TMemoryStream twice;
      // The bytes can only match if both saves use the same encoder.
      again.Image->EncoderKind = kind;
      again.Image->SaveToStream(twice);
      EXPECT_EQ(Bytes(twice.Bytes().begin(), twice.Bytes().end()), saved);
    }
  }
}

TEST(SavingPictures, ProgressAndVersion) {
  Loaded l = Load(SmallGIF());
  // Drops the reports made while loading, so only those of the save are counted.
  l.Progress.clear();
  TMemoryStream out;
  l.Image->SaveToStream(out);
  ASSERT_EQ(l.Progress.size(), 3u);
  EXPECT_EQ(l.Progress[1].Percent, 100);
  for (const auto& p : l.Progress) EXPECT_EQ(p.Message, "Saving...");
  EXPECT_EQ(Bytes(out.Bytes().begin(), out.Bytes().begin() + 6), (Bytes{'G', 'I', 'F', '8', '7', 'a'}));
  // 0x3B is the GIF trailer, which must be the last byte.
  EXPECT_EQ(out.Bytes().back(), 0x3B);
}

}  // namespace
}  // namespace pixolo::test
