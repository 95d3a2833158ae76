// Reading whole GIF streams: the header, the block loop, the extension run in
// front of each image, the trailer check, and which bad data is an error and
// which only a warning.
#include <gtest/gtest.h>

#include "tests/gif/model/TestStreams.h"
#include "tests/support/LoadResult.h"

namespace pixolo::test {
namespace {

using Strings = std::vector<std::string>;

// Accepted variants must still give the one frame with its pixels and no warning; refused ones
// must leave the stream where it started.
TEST(Header, SignatureRules) {
  struct Case {
    const char* Name;
    Bytes Data;
    std::optional<FailureKind> Failure;
  };
  Bytes prefixed{'x', 'y', 'z', '!'};
  Append(prefixed, SmallGIF());
  Bytes lower = SmallGIF();
  lower[0] = 'g', lower[1] = 'i', lower[2] = 'f';
  Bytes oddVersion = SmallGIF();
  oddVersion[3] = '9', oddVersion[4] = '0', oddVersion[5] = 'z';
  // These are 13 bytes, the full length of signature and screen descriptor, so the failure is
  // about the signature and not about a short stream.
  Bytes thirteen = Bytes{'J', 'U', 'N', 'K', 'J', 'U', 'N', 'K', 0, 0, 0, 0, 0};
  const std::vector<Case> cases{
      {"4 bytes of anything in front", prefixed, NoFailure},
      {"lower case signature", lower, NoFailure},
      {"unknown version", oddVersion, NoFailure},
      {"5 bytes", Bytes{'G', 'I', 'F', '8', '9'}, FailureKind::GIFPrematureEnd},
      {"no signature at 0 or 4", thirteen, FailureKind::GIFBadSignature},
      {"stream ends in the screen descriptor", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1},
       FailureKind::GIFPrematureEnd},
  };
  for (const Case& c : cases) {
    const Loaded l = Load(c.Data);
    EXPECT_EQ(l.Failure, c.Failure) << c.Name;
    if (!c.Failure) {
      ASSERT_EQ(l.Frames(), 1) << c.Name;
      EXPECT_EQ(Bytes(l.Frame(0).Pixels(), l.Frame(0).Pixels() + 4), (Bytes{0, 1, 2, 3})) << c.Name;
      EXPECT_TRUE(l.Warnings.empty()) << c.Name;
    } else {
      EXPECT_EQ(l.Position, 0) << c.Name;
    }
  }
}

TEST(Header, ScreenDescriptorIsKeptAsRead) {
  // 320x200, global table flag with size code 2 and sort flag and resolution 5,
  // background 9 (outside the table), aspect 49.
  Bytes data = Header(320, 200, 0x80 | 0x50 | 0x08 | 2, 9, 49);
  Append(data, ColorTable(8));
  data.push_back(0x3B);
  const Loaded l = Load(data);
  ASSERT_EQ(l.Failure, NoFailure);
  const TGIFHeader& h = l.Image->Header();
  // Sizes are stored low byte first: 320 is 0x140, so 0x40, 0x01. The flags 0x80, 0x50, 0x08 and 2
  // add up to 0xDA, and size code 2 announces 2^(2+1) = 8 colours.
  EXPECT_EQ(h.Descriptor(), (TGIFScreenDescriptor{0x40, 0x01, 0xC8, 0x00, 0xDA, 9, 49}));
  EXPECT_EQ(l.Image->Width(), 320);
  EXPECT_EQ(l.Image->Height(), 200);
  EXPECT_EQ(h.GlobalColors().EntryCount(), 8);
  // The sort flag stays visible in the raw descriptor byte but is not carried over to the colour
  // table.
  EXPECT_FALSE(h.GlobalColors().SortedMark());
  EXPECT_EQ(l.Image->BackdropColor(), RGB(0, 0, 0));  // index 9 is outside: entry 0, with a warning
  EXPECT_EQ(l.Warnings, Strings{"Invalid color index"});

  Bytes cut = Header(1, 1, 0x82);
  Append(cut, ColorTable(7));  // 8 announced
  EXPECT_EQ(Load(cut).Failure, FailureKind::GIFPrematureEnd);
}

TEST(BlockLoop, WhatTheBytesBetweenBlocksMean) {
  struct Case {
    const char* Name;
    Bytes Data;
    int Frames;
    Strings Warnings;
  };
  Bytes padded = Header(2, 2, 0x81);
  Append(padded, ColorTable(4));
  // Two zero bytes stand where a block should start; they must cost neither a warning nor a frame.
  Append(padded, {0x00, 0x00});
  Append(padded, ImageDescriptor(0, 0, 2, 2));
  Append(padded, LiteralImageData(2, {0, 1, 2, 3}));
  Append(padded, {0x3B});
  // A comment extension with one sub-block of one byte, its zero terminator, and then the trailer.
  Bytes commentAtEnd = SmallGIF({}, {0x21, 0xFE, 0x01, 'c', 0x00, 0x3B});
  const std::vector<Case> cases{
      {"zero bytes before a block are skipped", padded, 1, {}},
      {"no trailer at all", SmallGIF({}, {}), 1, {}},
      {"a comment after the last image makes a frame of its own", commentAtEnd, 2, {}},
      {"a byte no block starts with",
       SmallGIF({}, {0xFF}),
       1,
       {"Unknown GIF block type", "Invalid Image trailer"}},
  };
  for (const Case& c : cases) {
    const Loaded l = Load(c.Data);
    EXPECT_EQ(l.Failure, NoFailure) << c.Name;
    EXPECT_EQ(l.Frames(), c.Frames) << c.Name;
    EXPECT_EQ(l.Warnings, c.Warnings) << c.Name;
  }
  // The extra frame has no picture; it exists to hold the comment.
  const Loaded l = Load(commentAtEnd);
  EXPECT_TRUE(l.Frame(1).IsEmpty());
  EXPECT_EQ(l.Frame(1).ExtensionBlocks().ItemCount(), 1);
  const Loaded unknown = Load(SmallGIF({}, {0xFF}));
  // The single byte 0xFF draws both warnings: the image list stops at it, and the trailer check
  // then finds it in the trailer's place.
  EXPECT_EQ(unknown.Senders, (Strings{"TGIFImageList", "TGIFTrailer"}));
}

TEST(BlockLoop, ExtensionRunStopsAtOtherBytes) {
  // A zero byte between a graphic control block and its image: the block ends
  // up in a frame of its own, the image in the next frame without it.
  Bytes gap = GraphicControl(0x01, 5, 2);
  gap.push_back(0x00);
  const Loaded l = Load(SmallGIF(gap));
  ASSERT_EQ(l.Failure, NoFailure);
  EXPECT_EQ(l.Warnings, Strings{"Invalid extension introducer"});
  EXPECT_EQ(l.Senders, Strings{"TGIFExtensionList"});
  ASSERT_EQ(l.Frames(), 2);
  EXPECT_TRUE(l.Frame(0).IsEmpty());
  EXPECT_NE(l.Frame(0).GraphicControl(), nullptr);
  EXPECT_EQ(l.Frame(1).GraphicControl(), nullptr);
  // The transparent index went with the control block into frame 0, so the image itself has lost
  // it.
  EXPECT_FALSE(l.Frame(1).IsTransparent());

  // Extensions followed by 0x42: that byte and the next nine are the descriptor.
  Bytes data = Header(4, 4, 0x81);
  Append(data, ColorTable(4));
  Append(data, GraphicControl(0, 0, 0));
  // Read as a descriptor, 0x42 is the separator, followed by left 1, top 1, width 2, height 2 and
  // flags 0. That gives the rectangle from (1,1) to (3,3), right and bottom exclusive.
  Append(data, {0x42, 1, 0, 1, 0, 2, 0, 2, 0, 0});
  Append(data, LiteralImageData(2, {3, 3, 3, 3}));
  data.push_back(0x3B);
  const Loaded odd = Load(data);
  ASSERT_EQ(odd.Failure, NoFailure);
  EXPECT_EQ(odd.Warnings, Strings{"Invalid extension introducer"});
  // Unlike the zero byte above, 0x42 does not split the run: control block and image share one
  // frame.
  ASSERT_EQ(odd.Frames(), 1);
  EXPECT_EQ(odd.Frame(0).SeparatorByte(), 0x42);
  EXPECT_EQ(odd.Frame(0).FrameRect(), (TRect{1, 1, 3, 3}));
}

TEST(FrameReading, ZeroSizeTakesTheLogicalScreen) {
  Bytes data = Header(320, 200, 0x81);
  Append(data, ColorTable(4));
  // Only the width is zero, yet the height of 7 is replaced as well.
  Append(data, ImageDescriptor(0, 0, 0, 7));
  Append(data, LiteralImageData(2, {1}));
  data.push_back(0x3B);
  const Loaded l = Load(data);
  ASSERT_EQ(l.Failure, NoFailure);
  EXPECT_EQ(l.Frame(0).FrameWidth(), 320);
  EXPECT_EQ(l.Frame(0).FrameHeight(), 200);
  // 320 x 200 = 64000 pixels, although the data holds a single one. The short data adds no warning
  // of its own.
  EXPECT_EQ(l.Frame(0).PixelsSize(), 64000);
  EXPECT_EQ(l.Warnings, Strings{"Image exceeds Logical Screen size"});
}

TEST(FrameReading, LocalTableInterlaceAndTransparency) {
  // Frame at (1,1) of 3x3 in a 4x4 screen, local table of 4, interlaced,
  // transparent index 2 filling what the data does not reach.
  Bytes data = Header(4, 4, 0x00);
  // In 0x09 the lowest bit turns transparency on, and the disposal field from bit 2 upwards holds
  // 2, restore background.
  Append(data, GraphicControl(0x09, 20, 2));
  // The flags mean local table, interlaced, and size code 1 for 2^(1+1) = 4 colours.
  Append(data, ImageDescriptor(1, 1, 3, 3, 0x80 | 0x40 | 1));
  Append(data, ColorTable(4));
  Append(data, LiteralImageData(2, {0, 0, 0, 1, 1}));  // row 0 and two pixels of row 2
  data.push_back(0x3B);
  const Loaded l = Load(data);
  ASSERT_EQ(l.Failure, NoFailure);
  const TGIFSubImage& f = l.Frame(0);
  EXPECT_TRUE(f.IsInterlaced());
  EXPECT_TRUE(f.IsTransparent());
  EXPECT_EQ(f.LocalColors().EntryCount(), 4);
  EXPECT_EQ(f.GraphicControl()->FrameDelay(), 20);
  EXPECT_EQ(f.GraphicControl()->FrameDisposal(), fdRestoreBackground);
  // Three interlaced rows arrive in the order 0, 2, 1. The five pixels fill row 0 and two places
  // of row 2, so row 1 and the last pixel keep the transparent index 2.
  EXPECT_EQ(Bytes(f.Pixels(), f.Pixels() + 9), (Bytes{0, 0, 0, 2, 2, 2, 1, 1, 2}));
  // The graphic control block is what calls for 89a.
  EXPECT_EQ(l.Image->RequiredVersion(), Version89a);
}

// The trailer and the plain end of the stream are both quiet; the warning for another byte is
// checked in the block loop cases.
TEST(Trailer, OnlyAnotherByteWarns) {
  EXPECT_TRUE(Load(SmallGIF({}, {0x3B})).Warnings.empty());
  EXPECT_TRUE(Load(SmallGIF({}, {})).Warnings.empty());
  const Loaded l = Load(SmallGIF({}, {0x3B}), 0);
  // The trailer byte counts as read, so the stream ends up behind it.
  EXPECT_EQ(l.Position, static_cast<std::int64_t>(SmallGIF().size()));
}

TEST(HeaderWriting, VersionAndFlags) {
  struct Case {
    const char* Name;
    bool Extension;
    int GlobalColors;
    int LocalColors;
    Bytes Expected;  // signature and the flags byte
  };
  // The flags byte is 0x80 for a global table, the resolution code times 16, and the size code.
  // Four colours give code 1 in both fields, so 0x91; 256 local colours give resolution 7, so 0xF0
  // with two global ones. Without a global table, 16 local colours put 3 in both fields: 0x33.
  const std::vector<Case> cases{
      {"no extensions: 87a", false, 4, 0, {'G', 'I', 'F', '8', '7', 'a', 0x91}},
      {"an extension: 89a", true, 4, 0, {'G', 'I', 'F', '8', '9', 'a', 0x91}},
      // 2 global colours: size code 0 as written; resolution from the 256 local colours.
      {"global 2, local 256", false, 2, 256, {'G', 'I', 'F', '8', '7', 'a', 0xF0}},
      {"no global table", false, 0, 16, {'G', 'I', 'F', '8', '7', 'a', 0x33}},
  };
  for (const Case& c : cases) {
    TGIFImage image;
    image.Header().SetPixelAspect(49);
    for (int i = 0; i < c.GlobalColors; ++i) image.GlobalColors().AppendColor(i);
    auto frame = std::make_unique<TGIFSubImage>(&image);
    for (int i = 0; i < c.LocalColors; ++i) frame->LocalColors().AppendColor(i);
    if (c.Extension) frame->ExtensionBlocks().Append(std::make_unique<TGIFCommentExtension>(frame.get()));
    image.FrameList().Append(std::move(frame));
    TMemoryStream out;
    image.Header().SaveToStream(out);
    const Bytes bytes(out.Bytes().begin(), out.Bytes().end());
    // Six signature bytes and seven descriptor bytes, then three for each global colour.
    ASSERT_EQ(bytes.size(), 13u + 3u * (c.GlobalColors == 0 ? 0u : static_cast<unsigned>(c.GlobalColors)))
        << c.Name;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), Bytes(c.Expected.begin(), c.Expected.begin() + 6))
        << c.Name;
    // Offset 10 follows the signature and the two 16-bit sizes; the background index is at 11 and
    // the aspect at 12.
    EXPECT_EQ(bytes[10], c.Expected[6]) << c.Name;
    EXPECT_EQ(bytes[12], 49) << c.Name;
  }
  TGIFImage empty;
  TMemoryStream out;
  // An image without frames has no version to write. FAIL reports a missing exception, and the
  // catch lets the kind be checked too.
  try {
    empty.Header().SaveToStream(out);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFUnsupportedVersion);
  }
}

TEST(Loading, FailureRewindsAndKeepsWhatWasRead) {
  Bytes data = SmallGIF({}, {});
  // An extension introducer with the unknown label 0x02, placed after a complete image so that one
  // frame has been read by then.
  Append(data, {0x21, 0x02, 0x00});  // a block no class reads
  const Loaded l = Load(data, 0);
  EXPECT_EQ(l.Failure, FailureKind::GIFUnknownExtension);
  EXPECT_EQ(l.Position, 0);
  EXPECT_EQ(l.Frames(), 1);  // the frame read before the failure stays
  ASSERT_FALSE(l.Progress.empty());
  // A failed load still closes its progress reports, but at 0 percent instead of the 100 of a
  // finished one.
  EXPECT_EQ(l.Progress.back().Stage, TProgressStage::psEnding);
  EXPECT_EQ(l.Progress.back().Percent, 0);

  // The load starts at offset 2 here, which shows that the rewind goes back to where loading began
  // and not to the start of the stream.
  Bytes prefixed{0xAA, 0xBB};
  Append(prefixed, data);
  EXPECT_EQ(Load<PlainStream>(prefixed, 2).Position, 2);
}

TEST(Loading, ProgressReports) {
  Bytes data = SmallGIF({}, {});
  Append(data, ImageDescriptor(0, 0, 2, 2));
  Append(data, LiteralImageData(2, {3, 2, 1, 0}));
  data.push_back(0x3B);
  const Loaded l = Load(data);
  // One report at the start, one for each of the two images, and one at the end.
  ASSERT_EQ(l.Progress.size(), 4u);
  EXPECT_EQ(l.Progress[0].Stage, TProgressStage::psStarting);
  EXPECT_EQ(l.Progress[0].Percent, 0);
  EXPECT_FALSE(l.Progress[0].Redraw);
  EXPECT_EQ(l.Progress[1].Stage, TProgressStage::psRunning);
  EXPECT_LT(l.Progress[1].Percent, l.Progress[2].Percent);
  EXPECT_EQ(l.Progress[2].Percent, 98);  // 57 of 58 bytes read: only the trailer is left
  EXPECT_EQ(l.Progress[3].Stage, TProgressStage::psEnding);
  EXPECT_EQ(l.Progress[3].Percent, 100);
  EXPECT_TRUE(l.Progress[3].Redraw);
  for (const auto& p : l.Progress) EXPECT_EQ(p.Message, "Loading...");
}

TEST(Loading, AnAbortFromTheProgressHandlerFreesTheFrame) {
  TGIFImage image;
  int running = 0;
  image.OnProgress = [&](TObject*, TProgressStage stage, std::uint8_t, bool, const TRect&,
                         const std::string&) {
    // Only the first running report throws. It comes while the frame is being loaded, before the
    // list keeps it.
    if (stage == TProgressStage::psRunning && ++running == 1) throw EAbort();
  };
  const Bytes data = SmallGIF();
  TCustomMemoryStream stream(data);
  EXPECT_THROW(image.LoadFromStream(stream), EAbort);
  // The frame in progress must not stay in the list, and the stream must be back at its start,
  // just as after a bad stream.
  EXPECT_EQ(image.FrameList().ItemCount(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

TEST(Loading, FilesAndOtherStreamsReadAsMemoryDoes) {
  Bytes data = SmallGIF(GraphicControl(1, 3, 1), {});
  Append(data, ImageDescriptor(0, 0, 2, 2, 0x40));
  Append(data, LiteralImageData(2, {3, 2, 1, 0}));
  // The 0x99 behind the trailer belongs to nobody. A stream kind that read too far would show it
  // in the position compared below.
  Append(data, {0x3B, 0x99});
  const Loaded memory = Load(data);
  const Loaded plain = Load<PlainStream>(data);
  EXPECT_EQ(plain.Position, memory.Position);
  EXPECT_EQ(plain.Warnings, memory.Warnings);
  ASSERT_EQ(plain.Frames(), memory.Frames());
  // The second image is interlaced, so both row orders are compared between the two kinds of
  // stream.
  for (int i = 0; i < plain.Frames(); ++i)
    EXPECT_EQ(Bytes(plain.Frame(i).PixelSpan().begin(), plain.Frame(i).PixelSpan().end()),
              Bytes(memory.Frame(i).PixelSpan().begin(), memory.Frame(i).PixelSpan().end()));
  // A stream that promises more than it has is read as it is, short reads failing.
  ShortStream lying(data, 50);
  TGIFImage image;
  EXPECT_NO_THROW(image.LoadFromStream(lying));
  // Both images must be there, however much the stream claims to hold.
  EXPECT_EQ(image.FrameList().ItemCount(), 2);
}

}  // namespace
}  // namespace pixolo::test
