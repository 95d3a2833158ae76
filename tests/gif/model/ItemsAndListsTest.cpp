// Items, owned lists, versions and the shared read routine.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gif/PixoloGIF.h"
#include "tests/support/GIFBytes.h"

namespace pixolo::test {
namespace {

// An item that tells when it dies.
class ProbeItem : public TGIFItem {
 public:
  ProbeItem(TGIFImage* image, int& deaths) : TGIFItem(image), deaths_(deaths) {}
  ~ProbeItem() override { ++deaths_; }
  void SaveToStream(TStream&) override {}
  void LoadFromStream(TStream&) override {}

 private:
  int& deaths_;
};

// The texts users see are fixed; code and the other tests compare kinds, so
// this table is where each kind is held to its text.
TEST(GIFFailures, EachKindRaisesItsFixedText) {
  const std::pair<FailureKind, const char*> cases[] = {
      {FailureKind::GIFPrematureEnd, "Premature end of data"},
      {FailureKind::GIFBadSignature, "Invalid GIF signature"},
      {FailureKind::GIFUnknownBlockType, "Unknown GIF block type"},
      {FailureKind::GIFBadExtensionIntroducer, "Invalid extension introducer"},
      {FailureKind::GIFUnknownExtension, "Unknown extension type"},
      {FailureKind::GIFBadTrailer, "Invalid Image trailer"},
      {FailureKind::GIFBitBufferUnderrun, "Decoder bit buffer under-run"},
      {FailureKind::GIFCircularTableEntry, "Circular decoder table entry"},
      {FailureKind::GIFExtensionLabelMismatch,
       "Internal error: Extension Instance does not match Extension Label"},
      {FailureKind::GIFBadAppBlockSize, "Unsupported Application Extension block size"},
      {FailureKind::GIFInvalidData, "Invalid GIF data"},
      {FailureKind::GIFUnsupportedVersion, "Unsupported GIF version"},
      {FailureKind::GIFColorNotInTable, "Color not in color table"},
      {FailureKind::GIFInvalidStreamOperation, "Invalid stream operation"},
      {FailureKind::GIFInvalidColorIndex, "Invalid color index"},
      {FailureKind::GIFColorTableOverflow, "Color table overflow"},
      {FailureKind::GIFColorTableEmpty, "Color table is empty"},
      {FailureKind::GIFBadPixelCoordinates, "Invalid pixel coordinates"},
      {FailureKind::GIFImageEmpty, "Image is empty"},
      {FailureKind::GIFWidthTooSmall, "Image width too small for contained frames"},
      {FailureKind::GIFHeightTooSmall, "Image height too small for contained frames"},
      {FailureKind::GIFNoColorTable, "No global or local color table defined"},
      {FailureKind::GIFUnsupportedObject, "Object type not supported for operation"},
      {FailureKind::GIFClipboardStoreFailed, "Failed to store GIF on clipboard"},
      {FailureKind::GIFUnsupportedPixelFormat, "Unsupported PixelFormat"},
      {FailureKind::GIFInvalidDimensions, "Invalid image dimensions"},
      {FailureKind::GIFDIBAllocationFailed, "Failed to allocate memory for GIF DIB"},
      {FailureKind::GIFNoDIB, "Image has no DIB"},
  };
  for (const auto& [kind, text] : cases) {
    try {
      RaiseGIFError(kind);
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Kind(), kind) << text;
      EXPECT_EQ(e.Message(), text);
    }
  }
  EXPECT_EQ(GIFFailureMessage(FailureKind::OutOfMemory), nullptr);  // not a GIF text
}

TEST(ReadExact, ShortReadFails) {
  const Bytes data{1, 2, 3, 4, 5};
  TCustomMemoryStream stream(data);
  std::array<std::uint8_t, 6> buffer{};
  try {
    ReadExact(stream, buffer.data(), 6);
    FAIL() << "no failure";
  } catch (const EInvalidGraphic& e) {  // a GIFException is an EInvalidGraphic
    EXPECT_EQ(e.Kind(), FailureKind::GIFPrematureEnd);
  }
  stream.SetPosition(0);
  EXPECT_NO_THROW(ReadExact(stream, buffer.data(), 5));
}

TEST(GIFList, OwnsItsItems) {
  int deaths = 0;
  {
    TGIFExtensionList list(nullptr);
    list.ClearItems();  // empty: nothing happens
    for (int i = 0; i < 3; ++i) list.Append(std::make_unique<ProbeItem>(nullptr, deaths));
    TGIFItem* second = list.ItemAt(1);
    list.DeleteAt(0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.ItemAt(0), second);

    list.Detach(second);
    std::unique_ptr<TGIFItem> kept(second);  // the caller owns it now
    EXPECT_EQ(list.ItemCount(), 1);
    EXPECT_EQ(list.IndexOf(second), -1);
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 3);  // the list's last item with the list, the detached one with its owner
}

// Records, as it dies, its number and whether its list still holds it.
class OrderProbe : public TGIFItem {
 public:
  OrderProbe(int number, const TGIFList& list, std::vector<std::pair<int, int>>& log)
      : TGIFItem(nullptr), number_(number), list_(list), log_(log) {}
  ~OrderProbe() override { log_.emplace_back(number_, list_.IndexOf(this)); }
  void SaveToStream(TStream&) override {}
  void LoadFromStream(TStream&) override {}

 private:
  int number_;
  const TGIFList& list_;
  std::vector<std::pair<int, int>>& log_;
};

TEST(GIFList, ClearItemsFreesInListOrderEachOutOfTheList) {
  std::vector<std::pair<int, int>> log;
  TGIFExtensionList list(nullptr);
  for (int i = 0; i < 4; ++i) list.Append(std::make_unique<OrderProbe>(i, list, log));
  list.ClearItems();
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{0, -1}, {1, -1}, {2, -1}, {3, -1}}));
}

TEST(GIFList, IndexOutsideTheListFails) {
  TGIFImageList list(nullptr);
  try {
    list.ItemAt(5);
    FAIL() << "no failure";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "Listenindex überschreitet das Maximum (5)");
  }
  EXPECT_THROW(list.DeleteAt(-1), EListError);
}

TEST(GIFList, FrameDestroyedElsewhereLeavesItsList) {
  TGIFImage image;
  auto frame = std::make_unique<TGIFSubImage>(&image);
  TGIFSubImage* raw = frame.get();
  image.FrameList().Append(std::move(frame));
  // Freed by someone who still holds it (as the reader does when a frame it
  // already appended fails): it takes itself out of the list first.
  std::unique_ptr<TGIFSubImage> holder(raw);
  holder.reset();
  EXPECT_EQ(image.FrameList().ItemCount(), 0);
}

TEST(GIFVersion, OrderAndText) {
  EXPECT_LT(VersionUnknown, Version87a);
  EXPECT_LT(Version87a, Version89a);
  EXPECT_STREQ(GIFVersionText(Version87a), "87a");
  EXPECT_STREQ(GIFVersionText(Version89a), "89a");
  EXPECT_STREQ(GIFVersionText(VersionUnknown), "");
}

}  // namespace
}  // namespace pixolo::test
