// The image data decoder: the cases its rules are written for, and a
// comparison with the one-pixel-at-a-time reference on generated, damaged and
// random data (pixels, warnings, stream position and failure must all agree).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/LZWDecoder.h"
#include "tests/gif/model/DecodeOutcome.h"
#include "tests/gif/model/ReferenceDecoder.h"
#include "tests/gif/model/TestStreams.h"
#include "tests/support/GIFBytes.h"

namespace pixolo::test {
namespace {

// --- the cases the rules are written for ---------------------------------------------

TEST(LZWDecoder, OnePixelFrameStopsBehindTerminator) {
  // min code size 2 | sub-block of 2: codes clear(4) 0 end(5) | terminator | trailer
  const Bytes data{0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  const Outcome o = Decode(data, 1, 1);
  EXPECT_EQ(o.Pixels, Bytes{0});
  EXPECT_TRUE(o.Warnings.empty());
  EXPECT_EQ(o.Position, 5);
}

TEST(LZWDecoder, InterlacedRowsArriveInPassOrder) {
  struct Case {
    int Height;
    std::vector<int> Order;  // the rows in the order the data fills them
  };
  const std::vector<Case> cases{
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {5, {0, 4, 2, 1, 3}},
      {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
      {17, {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
  };
  for (const Case& c : cases) {
    const int width = 3;
    Bytes stream;  // pixel value = the position of its row in the data
    for (int k = 0; k < c.Height; ++k)
      for (int x = 0; x < width; ++x) stream.push_back(static_cast<std::uint8_t>(k));
    const Outcome o = Decode(LiteralImageData(5, stream), width, c.Height, true);
    for (int k = 0; k < c.Height; ++k)
      EXPECT_EQ(o.Pixels[static_cast<std::size_t>(c.Order[static_cast<std::size_t>(k)] * width)], k)
          << "height " << c.Height << ", data row " << k;
  }
}

TEST(LZWDecoder, InterlacedFramesLargerThanAGIFsMoveTheirRowsToo) {
  // A GIF frame has at most 65535 rows and columns; a caller of the decoder
  // alone may have more of either.
  for (const auto& [width, height] : {std::pair{1, 70001}, std::pair{70001, 3}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 5) % 4);
    const Bytes data = LiteralImageData(2, pixels);
    EXPECT_EQ(Decode(data, width, height, true), DecodeReference(data, width, height, true));
  }
}

TEST(LZWDecoder, RowsTheDataDoesNotReachKeepTheFillValue) {
  // Two of six pixels, then the data ends without an end code.
  Bytes data = LiteralImageData(2, {1, 2});
  data.pop_back();  // no terminator: the stream just ends
  for (const std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{3}}) {
    const Outcome o = Decode(data, 3, 2, false, fill);
    EXPECT_EQ(o.Pixels, (Bytes{1, 2, fill, fill, fill, fill}));
    EXPECT_TRUE(o.Warnings.empty());
  }
  // Interlaced: data reaches row 0 only; rows 1 (last pass) keep the fill.
  const Outcome o = Decode(LiteralImageData(2, {1, 2, 3}), 3, 2, true, 3);
  EXPECT_EQ(o.Pixels, (Bytes{1, 2, 3, 3, 3, 3}));
}

TEST(LZWDecoder, DeferredClearDecodesLikeImmediateClear) {
  const int m = 2;
  std::vector<std::uint8_t> pixels;
  std::mt19937 random(7);
  for (int i = 0; i < 6000; ++i) pixels.push_back(static_cast<std::uint8_t>(random() % 4));
  // Literals only: the table fills up after 4090 codes; the deferred stream
  // goes on with 12-bit literals before its clear, the immediate one clears
  // as soon as the table is full.
  const auto encode = [&](std::size_t clearAt) {
    FixtureCodes packer(m);
    packer.Put(4, false);
    bool first = true;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (i == clearAt) {
        packer.Put(4, false);
        first = true;
      }
      packer.Put(pixels[i], !first);
      first = false;
    }
    packer.Put(5, false);
    return ImageData(m, packer.Finish());
  };
  const Outcome deferred = Decode(encode(5000), 100, 60);
  const Outcome immediate = Decode(encode(4091), 100, 60);
  // And a clear long before the table is full.
  const Outcome early = Decode(encode(100), 100, 60);
  EXPECT_EQ(deferred.Pixels, pixels);
  EXPECT_EQ(immediate.Pixels, pixels);
  EXPECT_EQ(early.Pixels, pixels);
  EXPECT_TRUE(deferred.Warnings.empty());
  EXPECT_TRUE(early.Warnings.empty());
}

TEST(LZWDecoder, AZeroedBufferIsLeftAloneWhereTheDataNeverReaches) {
  // Strings one pixel longer each time (every code the entry being defined):
  // long copies end near where the data stops, a third of the way into the
  // frame. A zeroed buffer with fill 0 is then written only where the data
  // went, and must read as the reference decoder's frame, interlaced or not.
  FixtureCodes packer(2);
  packer.Put(4, false);
  packer.Put(1, false);
  for (int code = 6; code < 46; ++code) packer.Put(code, true);
  packer.Put(5, false);
  const Bytes data = ImageData(2, packer.Finish());
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    std::vector<std::uint8_t> zeroed(40 * 65, 0);
    TCustomMemoryStream stream(data);
    TLZWDecoder::Decode(
        stream, zeroed.data(), 40, 65, interlaced, 0, [](const char*) {}, true);
    EXPECT_EQ(zeroed, DecodeReference(data, 40, 65, interlaced).Pixels);
  }
}

TEST(LZWDecoder, ShortOrCutDataWarnsAsItShould) {
  struct Case {
    const char* Name;
    Bytes Data;
    std::vector<std::string> Warnings;
    std::int64_t Position;
  };
  const Bytes literals = LiteralImageData(2, {1, 2, 3, 1});  // 02 | 03 xx xx xx | 00
  Bytes cutWithTerminator{0x02, 0x01, literals[2], 0x00};
  Bytes announcedTooMuch{0x02, 40};
  announcedTooMuch.insert(announcedTooMuch.end(), literals.begin() + 2, literals.end() - 1);
  while (announcedTooMuch.size() < 12) announcedTooMuch.push_back(0);  // 10 bytes after the count
  const std::vector<Case> cases{
      {"only sub-block, then end of file", Bytes(literals.begin(), literals.end() - 1), {}, 5},
      {"cut short, closed with terminator",
       cutWithTerminator,
       {gifmsg::sBitBufferUnderrun, gifmsg::sBitBufferUnderrun},
       4},
      {"count of 40 with 10 bytes left", announcedTooMuch, {gifmsg::sPrematureEnd}, 12},
      {"no minimum code size at all", {}, {}, 0},
  };
  for (const Case& c : cases) {
    const Outcome o = Decode(c.Data, 4, 2);
    EXPECT_EQ(o.Warnings, c.Warnings) << c.Name;
    EXPECT_EQ(o.Position, c.Position) << c.Name;
    EXPECT_EQ(o.Failure, NoFailure) << c.Name;
    EXPECT_EQ(o, DecodeReference(c.Data, 4, 2)) << c.Name;
  }
}

TEST(LZWDecoder, SurplusDataIsLeftUnread) {
  // Codes for 8 pixels in sub-blocks of one byte each; the frame takes 2.
  FixtureCodes packer(2);
  packer.Put(4, false);
  for (int i = 0; i < 8; ++i) packer.Put(i % 4, i > 0);
  packer.Put(5, false);
  const Bytes data = ImageData(2, packer.Finish(), 1);
  const Outcome o = Decode(data, 2, 1);
  EXPECT_EQ(o.Pixels, (Bytes{0, 1}));
  // The clear is answered without bits; 0 and 1 come from the first byte; the
  // further request needs bits of the second sub-block and stops behind it.
  EXPECT_EQ(o.Position, 1 + 2 * 2);
  EXPECT_EQ(o, DecodeReference(data, 2, 1));
}

TEST(LZWDecoder, ACodeEndingWithItsSubBlockFetchesTheNextOneFirst) {
  // m = 7: codes of 8 bits, one a byte. The first sub-block holds the clear,
  // the frame's 40 pixels and one more literal, which the extra request reads:
  // all its bits are buffered, but it ends where the buffered bits end, so
  // the next sub-block (an end code) is read first and the stream stands
  // behind it, not behind the first sub-block.
  Bytes codes{128};
  Bytes pixels;
  for (int i = 0; i < 41; ++i) codes.push_back(static_cast<std::uint8_t>((i * 37) % 128));
  pixels.assign(codes.begin() + 1, codes.end() - 1);
  Bytes data{7, static_cast<std::uint8_t>(codes.size())};
  Append(data, codes);
  Append(data, {1, 129, 0, 0x3B});
  const auto firstBlockEnd = static_cast<std::int64_t>(2 + codes.size());
  for (const Outcome& o : {Decode(data, 8, 5), Decode<PlainStream>(data, 8, 5)}) {
    EXPECT_EQ(o.Pixels, pixels);
    EXPECT_EQ(o.Position, firstBlockEnd + 2);
    EXPECT_EQ(o, DecodeReference(data, 8, 5));
  }
}

TEST(LZWDecoder, TheExtraRequestTakesWhatIsLeftOfTheLastString) {
  // m = 2 in sub-blocks of one byte: clear, 1, then 6 (the entry being
  // defined: 1 1) for a frame of two pixels, which keeps one of them. The
  // extra request takes that pixel instead of reading the end code (which
  // would skip to behind the terminator).
  FixtureCodes packer(2);
  packer.Put(4, false);
  packer.Put(1, false);
  packer.Put(6, true);
  packer.Put(5, false);
  const Bytes data = ImageData(2, packer.Finish(), 1);
  ASSERT_EQ(data.size(), 6u);  // 02 | 01 xx | 01 xx | 00
  const Outcome o = Decode(data, 2, 1);
  EXPECT_EQ(o.Pixels, (Bytes{1, 1}));
  EXPECT_EQ(o.Position, 5) << "the terminator is not read";
  EXPECT_EQ(o, DecodeReference(data, 2, 1));
}

TEST(LZWDecoder, CodeWidthGrowsWhenTheNextEntryReachesThePowerOfTwo) {
  // m = 8: clear 256, end 257, 9-bit codes until entry 511 has been assigned.
  FixtureCodes packer(8);
  packer.Put(256, false);
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 300; ++i) {
    packer.Put(i % 200, i > 0);
    pixels.push_back(static_cast<std::uint8_t>(i % 200));
  }
  packer.Put(257, false);
  const Outcome o = Decode(ImageData(8, packer.Finish()), 300, 1);
  EXPECT_EQ(o.Pixels, pixels);
  EXPECT_TRUE(o.Warnings.empty());
}

TEST(LZWDecoder, CodeAfterClearIsStoredAsItStands) {
  // m = 8: the end code right after a clear is the pixel 257 & 255 = 1.
  FixtureCodes packer(8);
  packer.Put(256, false);
  packer.Put(257, false);
  packer.Put(7, true);
  packer.Put(257, false);
  const Bytes data = ImageData(8, packer.Finish());
  const Outcome o = Decode(data, 3, 1);
  EXPECT_EQ(o.Pixels, (Bytes{1, 7, 0}));
  EXPECT_EQ(o, DecodeReference(data, 3, 1));
}

TEST(LZWDecoder, DamagedTablesFail) {
  struct Case {
    const char* Name;
    int MinCodeSize;
    std::vector<std::pair<int, bool>> Codes;  // code, adds an entry
  };
  const std::vector<Case> cases{
      // m=2: 7 is beyond the table, so entry 7 gets itself as prefix.
      {"entry that is its own prefix", 2, {{4, false}, {0, false}, {7, true}, {1, true}, {7, true}}},
      // m=3: entries 11 and 12 point at each other; the walk would never end.
      {"two entries in a loop", 3, {{8, false}, {0, false}, {12, true}, {11, true}, {0, true}, {11, true}}},
  };
  for (const Case& c : cases) {
    FixtureCodes packer(c.MinCodeSize);
    for (auto [code, grows] : c.Codes) packer.Put(code, grows);
    const Bytes data = ImageData(c.MinCodeSize, packer.Finish());
    const Outcome o = Decode(data, 64, 1);
    EXPECT_EQ(o.Failure, FailureKind::GIFCircularTableEntry) << c.Name;
    EXPECT_EQ(o, DecodeReference(data, 64, 1)) << c.Name;
  }
}

TEST(LZWDecoder, TablesThatReferForwardAreWalkedTheClassicWay) {
  // m = 2: code 7 comes while 6 is the next entry. The classic decoder takes
  // it for the entry being defined (1 1), and the code after it makes entry 7
  // its own prefix; the strings that follow come from the classic walk
  // through the pixel stack until the clear, after which the frame, 40 pixels
  // wide, goes on through the fast decoder.
  FixtureCodes packer(2);
  packer.Put(4, false);
  packer.Put(1, false);
  for (const int code : {7, 2, 6, 8}) packer.Put(code, true);
  packer.Put(4, false);
  packer.Put(3, false);
  for (int i = 0; i < 20; ++i) packer.Put(i % 5 == 4 ? 6 + i / 2 : i % 4, true);
  packer.Put(5, false);
  const Bytes data = ImageData(2, packer.Finish());
  const Outcome o = Decode(data, 40, 1);
  EXPECT_EQ(Bytes(o.Pixels.begin(), o.Pixels.begin() + 9), (Bytes{1, 1, 1, 2, 1, 1, 2, 1, 3}));
  EXPECT_EQ(o.Failure, NoFailure);
  EXPECT_EQ(o, DecodeReference(data, 40, 1));
  EXPECT_EQ(Decode<PlainStream>(data, 40, 1), o);
}

TEST(LZWDecoder, MinimumCodeSizeAboveElevenIsRefused) {
  for (const int m : {12, 13, 255}) {
    const Bytes data{static_cast<std::uint8_t>(m), 0x01, 0xFF, 0x00};
    const Outcome o = Decode(data, 2, 2, false, 5);
    EXPECT_EQ(o.Failure, FailureKind::GIFInvalidData) << m;
    EXPECT_EQ(o.Pixels, (Bytes{5, 5, 5, 5})) << m;
  }
  // 11 is the largest size the tables hold.
  const Outcome o = Decode(LiteralImageData(11, {1, 2}), 2, 1);
  EXPECT_EQ(o.Failure, NoFailure);
  EXPECT_EQ(o.Pixels, (Bytes{1, 2}));
}

TEST(LZWDecoder, EndedDataIsNotReadPastItsTerminator) {
  // One of four pixels, end code, terminator; then a graphic control block.
  Bytes data = LiteralImageData(2, {3});
  const auto terminatorEnd = static_cast<std::int64_t>(data.size());
  Append(data, GraphicControl(0, 0, 0));
  const Outcome o = Decode(data, 4, 1);
  EXPECT_EQ(o.Pixels, (Bytes{3, 0, 0, 0}));
  EXPECT_EQ(o.Position, terminatorEnd);
  EXPECT_TRUE(o.Warnings.empty());
}

TEST(LZWDecoder, StreamsOtherThanMemoryGiveTheSameOutcome) {
  Bytes data = LiteralImageData(3, {1, 2, 3, 4, 5, 6, 7, 0, 1});
  Append(data, {0x3B});
  EXPECT_EQ(Decode<PlainStream>(data, 3, 3), Decode(data, 3, 3));
  // A stream that promises more than it delivers: the short read fails.
  Bytes cut{0x03, 0x10, 0x08};
  ShortStream shortStream(cut, 100);
  std::vector<std::uint8_t> pixels(9);
  EXPECT_THROW(TLZWDecoder::Decode(shortStream, pixels.data(), 3, 3, false, 0, [](const char*) {}),
               GIFException);
}

// Counts the reads that reach it; answers a view of its memory, or none.
class ReadCountingStream : public TCustomMemoryStream {
 public:
  ReadCountingStream(std::span<const std::uint8_t> data, bool view)
      : TCustomMemoryStream(data), view_(view) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    ++Reads;
    return TCustomMemoryStream::Read(buffer, count);
  }
  std::span<const std::uint8_t> ContiguousBytes() override {
    return view_ ? TCustomMemoryStream::ContiguousBytes() : std::span<const std::uint8_t>();
  }
  int Reads = 0;

 private:
  bool view_;
};

TEST(LZWDecoder, ImageDataIsReadAChunkAtATimeOrStraightFromMemory) {
  // 200 000 literals: some 300 KB in over a thousand sub-blocks.
  Bytes pixels(200000);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 1000);
  Bytes data = LiteralImageData(8, pixels);
  const auto terminatorEnd = static_cast<std::int64_t>(data.size());
  Append(data, {0x3B});
  for (const bool view : {false, true}) {
    SCOPED_TRACE(view ? "a view of memory" : "no view");
    ReadCountingStream stream(data, view);
    Bytes frame(pixels.size());
    TLZWDecoder::Decode(stream, frame.data(), 500, 400, false, 0, [](const char*) {});
    EXPECT_EQ(frame, pixels);
    EXPECT_EQ(stream.Position(), terminatorEnd);
    // 64 KB reads, or none at all.
    EXPECT_EQ(stream.Reads, view ? 0 : static_cast<int>((data.size() + 65535) / 65536)) << data.size();
  }
}

TEST(LZWDecoder, CopiedStringsLeaveTheFillBehindTheData) {
  // A string of varied pixels that grows by one every second code, to 190
  // pixels, and now and then the entry being defined: every string is copied
  // from where it was written before, short ones 16 bytes at a time, longer
  // ones in 16-byte steps or by the library's copy, each writing past its
  // end. The data ends before the frame does (then the bytes beyond it must
  // get the fill value back), or after it (then the last string is cut).
  const int m = 2;
  FixtureCodes packer(m);
  packer.Put(4, false);
  packer.Put(1, false);
  std::vector<std::int64_t> length(4096, 1);
  int next = 6;
  int chain = 1;  // the code of the growing string
  std::int64_t written = 1;
  const auto put = [&](int code) {
    const std::int64_t len =
        code == next ? length[static_cast<std::size_t>(chain)] + 1 : length[static_cast<std::size_t>(code)];
    length[static_cast<std::size_t>(next++)] = length[static_cast<std::size_t>(chain)] + 1;
    packer.Put(code, true);
    written += len;
    chain = code;
  };
  for (int k = 1; k < 190; ++k) {
    const int grown = next;
    put((k * 5 + k / 3) % 4);  // defines the growing string and this pixel
    put(grown);
    if (k % 16 == 0) put(next);
  }
  packer.Put(5, false);
  const Bytes data = ImageData(m, packer.Finish());
  ASSERT_GT(*std::max_element(length.begin(), length.end()), 190);
  for (const auto& [width, height] : {std::pair{150, 150}, std::pair{100, 100}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const Outcome o = Decode(data, width, height, false, 9);
    EXPECT_EQ(o, DecodeReference(data, width, height, false, 9));
    EXPECT_EQ(Decode<PlainStream>(data, width, height, false, 9), o);
    const auto reached = static_cast<std::size_t>(std::min<std::int64_t>(written, width * height));
    EXPECT_EQ(std::count(o.Pixels.begin() + static_cast<std::ptrdiff_t>(reached), o.Pixels.end(), 9),
              static_cast<std::ptrdiff_t>(o.Pixels.size() - reached));
  }
}

// --- comparison with the reference -----------------------------------------------------

// Code streams that a real encoder could write, with damage mixed in now and then.
// `runs` in 1000 codes name the entry being defined, as a run of one pixel does:
// each string is one longer than the last.
Bytes GeneratedImageData(std::mt19937& random, int m, int codes, int damage, int runs) {
  FixtureCodes packer(m);
  const int clear = 1 << m;
  int next = clear + 2;
  packer.Put(clear, false);
  bool afterClear = true;
  for (int i = 0; i < codes; ++i) {
    const int roll = static_cast<int>(random() % 1000);
    int code;
    if (roll < damage) {
      code = static_cast<int>(random() % (1u << packer.Width()));
    } else if (roll < damage + 5) {
      code = clear;
    } else if (!afterClear && roll < damage + 5 + runs && next < 4096) {
      code = next;
    } else if (!afterClear && roll < 600 && next > clear + 2) {
      // An entry of the table, or the one being defined right now.
      const int last = std::min(next, 4095);
      code = clear + 2 + static_cast<int>(random() % static_cast<unsigned>(last - clear - 1));
    } else {
      code = static_cast<int>(random() % static_cast<unsigned>(clear));
    }
    const bool grows = !afterClear && code != clear && code != clear + 1;
    packer.Put(code, grows);
    if (code == clear) {
      next = clear + 2;
      afterClear = true;
    } else {
      if (grows && next < 4096) ++next;
      afterClear = false;
    }
  }
  if (random() % 4 != 0) packer.Put(clear + 1, false);
  return packer.Finish();
}

Bytes Blocks(std::mt19937& random, int m, const Bytes& raw) {
  Bytes out{static_cast<std::uint8_t>(m)};
  std::size_t at = 0;
  while (at < raw.size()) {
    const std::size_t n = std::min<std::size_t>(1 + random() % 255, raw.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  switch (random() % 6) {
    case 0:
      break;  // no terminator
    case 1:
      out.resize(out.size() - std::min<std::size_t>(out.size() - 1, random() % 8));  // cut
      break;
    case 2:
      if (out.size() > 3) out[1 + random() % (out.size() - 2)] = static_cast<std::uint8_t>(random());  // flip
      out.push_back(0);
      break;
    default:
      out.push_back(0);
      break;
  }
  // What follows the frame: another block, padding, or nothing.
  const int tail = static_cast<int>(random() % 3);
  if (tail == 0) Append(out, {0x21, 0xF9, 0x04, 0x01, 0x0A, 0x00, 0x05, 0x00, 0x2C});
  if (tail == 1) Append(out, {0x00, 0x00, 0x3B});
  return out;
}

TEST(LZWDecoder, AgreesWithTheReferenceOnGeneratedData) {
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    const int m = static_cast<int>(random() % 12);
    const int damage = round % 3 == 0 ? 0 : static_cast<int>(random() % 30);
    // Every fifth round has long strings (up to a few hundred pixels), and
    // frames big enough for them.
    const bool runs = round % 5 == 4;
    const int codes = 1 + static_cast<int>(random() % (round % 10 == 0 || runs ? 9000 : 400));
    const Bytes data = Blocks(random, m, GeneratedImageData(random, m, codes, damage, runs ? 960 : 0));
    const unsigned side = runs ? 300 : 40;
    const int width = static_cast<int>(random() % side);
    const int height = static_cast<int>(random() % side);
    const bool interlaced = random() % 2 == 0;
    const auto fill = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0);
    const Outcome expected = DecodeReference(data, width, height, interlaced, fill);
    ASSERT_EQ(Decode(data, width, height, interlaced, fill), expected) << "round " << round;
    ASSERT_EQ(Decode<PlainStream>(data, width, height, interlaced, fill), expected) << "round " << round;
  }
}

TEST(LZWDecoder, AgreesWithTheReferenceOnRandomBytes) {
  std::mt19937 random(99);
  for (int round = 0; round < 3000; ++round) {
    Bytes data(random() % 300);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    if (!data.empty()) data[0] = static_cast<std::uint8_t>(data[0] % 13);
    const int width = static_cast<int>(random() % 30);
    const int height = static_cast<int>(random() % 30);
    const bool interlaced = random() % 2 == 0;
    ASSERT_EQ(Decode(data, width, height, interlaced), DecodeReference(data, width, height, interlaced))
        << "round " << round;
  }
}

}  // namespace
}  // namespace pixolo::test
