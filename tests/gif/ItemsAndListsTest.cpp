// Items, owned lists, versions and the shared read routine.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gif/GIFImage.h"
#include "tests/gif/GIFBytes.h"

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

TEST(ReadExact, ShortReadFails) {
  const Bytes data{1, 2, 3, 4, 5};
  TCustomMemoryStream stream(data);
  std::array<std::uint8_t, 6> buffer{};
  try {
    ReadExact(stream, buffer.data(), 6);
    FAIL() << "no failure";
  } catch (const EInvalidGraphic& e) {  // a GIFException is an EInvalidGraphic
    EXPECT_EQ(e.Message(), "Premature end of data");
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
