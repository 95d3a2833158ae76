// Extension blocks: the kinds, how they are recognised, read and written back
// byte for byte, and what the graphic control block does to its frame.
#include <gtest/gtest.h>

#include "gif/PixoloGIF.h"
#include "tests/support/FailurePrinting.h"
#include "tests/support/GIFBytes.h"

namespace pixolo::test {
namespace {

struct Frame {
  TGIFImage Image;
  TGIFSubImage* Sub = nullptr;
  std::vector<std::string> Warnings;

  Frame() {
    Image.OnGIFWarning = [this](TObject*, int, const std::string& m) { Warnings.push_back(m); };
    auto frame = std::make_unique<TGIFSubImage>(&Image);
    Sub = frame.get();
    Image.FrameList().Append(std::move(frame));
  }

  // Reads the blocks with the frame's extension run; the failure's kind, if any.
  std::optional<FailureKind> Read(const Bytes& data, std::int64_t* position = nullptr) {
    TCustomMemoryStream stream(data);
    std::optional<FailureKind> failure;
    try {
      Sub->ExtensionBlocks().LoadFromStream(stream, Sub);
    } catch (const GIFException& e) {
      failure = e.Kind();
    }
    if (position != nullptr) *position = stream.Position();
    return failure;
  }
  template <class T>
  T* At(int i) {
    return dynamic_cast<T*>(Sub->ExtensionBlocks().ExtensionAt(i));
  }
};

template <class T>
Bytes Saved(T& item) {
  TMemoryStream out;
  item.SaveToStream(out);
  return {out.Bytes().begin(), out.Bytes().end()};
}

Bytes Comment(std::initializer_list<std::string> subBlocks) {
  Bytes out{0x21, 0xFE};
  for (const std::string& s : subBlocks) {
    out.push_back(static_cast<std::uint8_t>(s.size()));
    AppendText(out, s);
  }
  out.push_back(0);
  return out;
}

Bytes Application(int blockSize, const std::string& signature, const Bytes& subBlocks) {
  Bytes out{0x21, 0xFF, static_cast<std::uint8_t>(blockSize)};
  AppendText(out, signature);
  Append(out, subBlocks);
  return out;
}

TEST(Extensions, EachKindIsReadAndWrittenBackByteForByte) {
  struct Case {
    const char* Name;
    Bytes Block;
  };
  Bytes plainText{0x21, 0x01, 0x0C, 1, 0, 2, 0, 30,
                  0,    8,    0,    6, 8, 3, 4};  // grid 1,2 30x8, cell 6x8, fg 3, bg 4
  Append(plainText, {2, 'o', 'k', 0});
  const std::vector<Case> cases{
      // reserved bits, user input, disposal 3, transparency | delay 0x1234 | index 7 | terminator
      {"graphic control", {0x21, 0xF9, 0x04, 0xEF, 0x34, 0x12, 0x07, 0x00}},
      {"comment", Comment({"ab", "cd"})},
      {"plain text", plainText},
      {"looping", NetscapeLoop(3)},
      {"looping with buffer size", Application(11, "NETSCAPE2.0", {3, 1, 5, 0, 5, 2, 0x10, 0x20, 0, 0, 0})},
      {"looping, other signature", Application(11, "ANIMEXTS1.0", {3, 1, 0, 0, 0})},
      {"unknown application", Application(11, "XMP DataXMP", {2, 'a', 'b', 1, 'c', 0})},
  };
  for (const Case& c : cases) {
    Frame f;
    ASSERT_EQ(f.Read(c.Block), NoFailure) << c.Name;
    ASSERT_EQ(f.Sub->ExtensionBlocks().ItemCount(), 1) << c.Name;
    EXPECT_EQ(Saved(f.Sub->ExtensionBlocks()), c.Block) << c.Name;
    EXPECT_EQ(f.Sub->ExtensionBlocks().ExtensionAt(0)->RequiredVersion(), Version89a);
    EXPECT_TRUE(f.Warnings.empty()) << c.Name;
  }
}

TEST(Extensions, KindsAreRecognisedByLabelAndSignature) {
  Frame f;
  Bytes blocks = GraphicControl(0, 5, 0);
  Append(blocks, Comment({"x"}));
  Append(blocks, NetscapeLoop(0));
  Append(blocks, Application(11, "ANIMEXTS1.0", {3, 1, 7, 0, 0}));
  Append(blocks, Application(11, "OTHERAPP1.0", {0}));
  Append(blocks, Application(10, "SHORTSIGN!", {0}));
  Append(blocks, Application(12, "NETSCAPE2.0x", {3, 1, 2, 0, 0}));
  blocks.push_back(0x2C);
  std::int64_t position = 0;
  ASSERT_EQ(f.Read(blocks, &position), NoFailure);
  EXPECT_EQ(position, static_cast<std::int64_t>(blocks.size()) - 1);  // stands on the image separator
  ASSERT_EQ(f.Sub->ExtensionBlocks().ItemCount(), 7);
  EXPECT_NE(f.At<TGIFGraphicControlExtension>(0), nullptr);
  EXPECT_NE(f.At<TGIFCommentExtension>(1), nullptr);
  EXPECT_NE(f.At<TGIFAppExtNSLoop>(2), nullptr);
  ASSERT_NE(f.At<TGIFAppExtNSLoop>(3), nullptr);
  EXPECT_EQ(f.At<TGIFAppExtNSLoop>(3)->LoopCount(), 7);
  EXPECT_NE(f.At<TGIFUnknownAppExtension>(4), nullptr);
  // Size 10: an unknown kind whose signature's eleventh byte is 0; written with size 11.
  ASSERT_NE(f.At<TGIFUnknownAppExtension>(5), nullptr);
  EXPECT_EQ(f.At<TGIFUnknownAppExtension>(5)->AppSignature()[10], 0);
  EXPECT_EQ(Saved(*f.At<TGIFUnknownAppExtension>(5)), Application(11, std::string("SHORTSIGN!") + '\0', {0}));
  // Size 12: 11 signature bytes, one skipped, read as an unknown kind.
  ASSERT_NE(f.At<TGIFUnknownAppExtension>(6), nullptr);
  EXPECT_EQ(f.At<TGIFUnknownAppExtension>(6)->SubBlocks().size(), 1u);
}

// A block longer than 11 bytes is kept as an unknown kind. Written back with
// size 11, one whose signature names the looping kind would be read as a
// looping block, and these sub-blocks are no valid one: a saved file would not
// load. So it is written as it was read; other signatures get size 11.
TEST(Extensions, ALongBlockWithAKnownSignatureIsWrittenAsItWasRead) {
  const Bytes notALoop{2, 1, 5, 0};
  const struct {
    Bytes Block;
    Bytes Written;
  } cases[] = {
      {Application(14, "NETSCAPE2.0abc", notALoop), Application(14, "NETSCAPE2.0abc", notALoop)},
      {Application(12, "ANIMEXTS1.0x", notALoop), Application(12, "ANIMEXTS1.0x", notALoop)},
      {Application(12, "OTHERAPP1.0x", notALoop), Application(11, "OTHERAPP1.0", notALoop)},
  };
  for (const auto& c : cases) {
    Frame f;
    ASSERT_EQ(f.Read(c.Block), NoFailure);
    ASSERT_NE(f.At<TGIFUnknownAppExtension>(0), nullptr);
    const Bytes written = Saved(f.Sub->ExtensionBlocks());
    EXPECT_EQ(written, c.Written);
    Frame again;
    ASSERT_EQ(again.Read(written), NoFailure);
    EXPECT_NE(again.At<TGIFUnknownAppExtension>(0), nullptr);
  }
  Frame loop;  // the same sub-blocks in a real looping block fail, as they should
  EXPECT_EQ(loop.Read(Application(11, "NETSCAPE2.0", notALoop)), FailureKind::GIFInvalidData);
}

TEST(Extensions, ReadingFailures) {
  struct Case {
    const char* Name;
    Bytes Block;
    FailureKind Kind;
  };
  std::vector<Case> cases{
      {"label no class reads", {0x21, 0x02, 0x00}, FailureKind::GIFUnknownExtension},
      {"stream ends after the label of an application block", {0x21, 0xFF}, FailureKind::GIFUnknownExtension},
      {"looping sub-block too short for its count", Application(11, "NETSCAPE2.0", {2, 1, 5, 0}),
       FailureKind::GIFInvalidData},
      {"looping sub-block too short for its buffer size", Application(11, "NETSCAPE2.0", {4, 2, 1, 2, 3, 0}),
       FailureKind::GIFInvalidData},
      {"comment sub-block cut short", {0x21, 0xFE, 0x05, 'a', 'b'}, FailureKind::GIFPrematureEnd},
      {"plain text record cut short", {0x21, 0x01, 0x0C, 1, 2}, FailureKind::GIFPrematureEnd},
  };
  for (int size = 0; size < 10; ++size)
    cases.push_back({"application block size below 10",
                     {0x21, 0xFF, static_cast<std::uint8_t>(size), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     FailureKind::GIFBadAppBlockSize});
  for (const Case& c : cases) {
    Frame f;
    EXPECT_EQ(f.Read(c.Block), c.Kind) << c.Name;
    EXPECT_EQ(f.Sub->ExtensionBlocks().ItemCount(), 0) << c.Name;
  }
}

TEST(Extensions, HeadIsChecked) {
  Frame f;
  TGIFCommentExtension comment(f.Sub);
  const Bytes wrongIntroducer{0x22, 0xFE, 0};
  TCustomMemoryStream first(wrongIntroducer);
  try {
    comment.LoadFromStream(first);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFBadExtensionIntroducer);
  }
  const Bytes wrongLabel{0x21, 0xF9, 0};
  TCustomMemoryStream second(wrongLabel);
  try {
    comment.LoadFromStream(second);
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Kind(), FailureKind::GIFExtensionLabelMismatch);
  }
}

TEST(Extensions, LinesAsSubBlocks) {
  Frame f;
  TGIFCommentExtension comment(f.Sub);
  comment.Lines() = {std::string(300, 'x'), "", "y"};
  const Bytes saved = Saved(comment);
  ASSERT_EQ(saved.size(), 2 + 1 + 255 + 1 + 45 + 1 + 1 + 1u);
  EXPECT_EQ(saved[2], 255);
  EXPECT_EQ(saved[2 + 256], 45);
  EXPECT_EQ(saved[2 + 256 + 46], 1);  // the empty line writes nothing
  ASSERT_EQ(f.Read(saved), NoFailure);
  EXPECT_EQ(f.At<TGIFCommentExtension>(0)->Lines(),
            (TGIFLines{std::string(255, 'x'), std::string(45, 'x'), "y"}));

  TGIFCommentExtension empty(f.Sub);
  EXPECT_EQ(Saved(empty), (Bytes{0x21, 0xFE, 0x00}));
  Frame zero;
  ASSERT_EQ(zero.Read({0x21, 0xFE, 0x04, 'a', 'b', 0, 'c', 0}), NoFailure);
  EXPECT_EQ(zero.At<TGIFCommentExtension>(0)->Lines(), (TGIFLines{"ab"}));
}

TEST(Extensions, LoopingValues) {
  Frame f;
  // identifier 9 reads as a loop count; a later value overwrites an earlier one;
  // an unknown identifier's bytes are skipped.
  ASSERT_EQ(
      f.Read(Application(11, "NETSCAPE2.0", {3, 1, 4, 0, 3, 9, 6, 0, 4, 7, 1, 2, 3, 5, 2, 1, 0, 0, 1, 0})),
      NoFailure);
  TGIFAppExtNSLoop* loop = f.At<TGIFAppExtNSLoop>(0);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->LoopCount(), 6);
  EXPECT_EQ(loop->BufferBytes(), 0x01000001u);
  TGIFAppExtNSLoop fresh(f.Sub);
  EXPECT_EQ(Saved(fresh), NetscapeLoop(0));
}

TEST(Extensions, GraphicControlAccessors) {
  Frame f;
  auto owned = std::make_unique<TGIFGraphicControlExtension>(f.Sub);
  TGIFGraphicControlExtension& gce = *owned;
  f.Sub->ExtensionBlocks().Append(std::move(owned));
  EXPECT_EQ(f.Sub->GraphicControl(), &gce);
  EXPECT_EQ(gce.Record(), (TGIFGraphicControlRecord{4, 0, 0, 0, 0, 0}));

  gce.Record()[kGCEPacked] = 0xE1;
  gce.SetFrameDisposal(static_cast<TFrameDisposal>(5));
  EXPECT_EQ(gce.Record()[kGCEPacked], 0xF5);
  EXPECT_EQ(gce.FrameDisposal(), 5);
  gce.SetFrameDelay(0x1234);
  EXPECT_EQ(gce.Record()[2], 0x34);
  EXPECT_EQ(gce.FrameDelay(), 0x1234);

  gce.SetTransparentIndex(200);  // no colour table at all: stored as given
  EXPECT_EQ(gce.TransparentIndex(), 200);
  for (int i = 0; i < 16; ++i) f.Sub->LocalColors().AppendColor(i);
  gce.SetTransparentIndex(16);
  EXPECT_EQ(gce.TransparentIndex(), 0);
  EXPECT_EQ(f.Warnings, (std::vector<std::string>{"Invalid color index"}));

  gce.SetHasTransparency(false);
  EXPECT_FALSE(f.Sub->IsTransparent());
  gce.SetHasTransparency(true);
  EXPECT_TRUE(f.Sub->IsTransparent());
  // A second graphic control block is held but not referenced.
  f.Sub->ExtensionBlocks().Append(std::make_unique<TGIFGraphicControlExtension>(f.Sub));
  EXPECT_EQ(f.Sub->GraphicControl(), &gce);
  // Destroying the transparent one leaves the frame without either.
  f.Sub->ExtensionBlocks().DeleteAt(0);
  EXPECT_EQ(f.Sub->GraphicControl(), nullptr);
  EXPECT_FALSE(f.Sub->IsTransparent());
  EXPECT_EQ(f.Sub->ExtensionBlocks().ItemCount(), 1);
}

TEST(Extensions, GraphicControlReading) {
  Frame transparent;
  ASSERT_EQ(transparent.Read(GraphicControl(0x01, 10, 3)), NoFailure);
  EXPECT_TRUE(transparent.Sub->IsTransparent());
  // Cut after 3 bytes: they replace the start of the record, a warning, no failure,
  // and the frame's transparency stays as it was though bit 0 arrived set.
  Frame cut;
  ASSERT_EQ(cut.Read({0x21, 0xF9, 0x04, 0x01, 0x0A}), NoFailure);
  ASSERT_EQ(cut.Sub->ExtensionBlocks().ItemCount(), 1);
  EXPECT_EQ(cut.At<TGIFGraphicControlExtension>(0)->Record(), (TGIFGraphicControlRecord{4, 1, 10, 0, 0, 0}));
  EXPECT_FALSE(cut.Sub->IsTransparent());
  EXPECT_EQ(cut.Warnings, (std::vector<std::string>{"Premature end of data"}));
}

TEST(Extensions, RegistriesLetALaterEntryWin) {
  TExtensionList labels;
  EXPECT_EQ(labels.ClassOf(0xF9), ExtensionClassOf<TGIFGraphicControlExtension>());
  EXPECT_EQ(labels.ClassOf(0x02), nullptr);
  labels.AddClass(0xF9, ExtensionClassOf<TGIFCommentExtension>());
  EXPECT_EQ(labels.ClassOf(0xF9), ExtensionClassOf<TGIFCommentExtension>());
  TAppExtensionList signatures;
  EXPECT_EQ(signatures.ClassOf(kAnimExtsSignature), ExtensionClassOf<TGIFAppExtNSLoop>());
  TGIFAppSignature almost = kNetscapeSignature;
  almost[10] = '1';
  EXPECT_EQ(signatures.ClassOf(almost), nullptr);
}

TEST(Extensions, DetectionLeavesTheStreamWhereItWas) {
  Bytes data{0xFF, 0x0B};
  AppendText(data, "NETSCAPE2.0");
  Append(data, {3, 1, 0, 0, 0});
  TCustomMemoryStream stream(data);
  EXPECT_EQ(TGIFExtension::DetectExtensionClass(stream), ExtensionClassOf<TGIFAppExtNSLoop>());
  EXPECT_EQ(stream.Position(), 0);
  const Bytes empty;
  TCustomMemoryStream nothing(empty);
  EXPECT_EQ(TGIFExtension::DetectExtensionClass(nothing), nullptr);
}

}  // namespace
}  // namespace pixolo::test
