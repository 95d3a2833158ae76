// Form data and the clipboard: pictures stored inside a form stream and read
// back, copied to the clipboard and pasted back.
#include <gtest/gtest.h>

#include "tests/support/BitmapHelpers.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Clipboard.h"
#include "toolkit/Filer.h"
#include "toolkit/Picture.h"
#include "toolkit/Streams.h"

namespace pixolo {
namespace {

using test::Colors;
using test::KindOf;
using test::MakeBitmap;
using test::MessageOf;
using Bytes = std::vector<std::uint8_t>;

// Checks the byte layout of stored properties and the round trip of pictures through form streams
// and the clipboard. SavedForm and ReadForm wrap the writer and reader around memory streams,
// while BinaryProperty builds the same layout by hand, both as the expected result and as damaged
// input. Errors are checked by kind and by text.
Bytes BytesOf(const TMemoryStream& stream) {
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

Bytes SavedForm(TPersistent& instance) {
  TMemoryStream form;
  TWriter(form).WriteProperties(instance);
  return BytesOf(form);
}

// The stream is a view of the caller's bytes, and reader errors pass through to the caller, which
// the damaged cases rely on.
void ReadForm(const Bytes& form, TPersistent& instance) {
  TCustomMemoryStream stream(form);
  TReader(stream).ReadProperties(instance);
}

// A form stream of one binary property, laid out by hand.
Bytes BinaryProperty(const std::string& name, const Bytes& data, std::uint32_t length) {
  // The name's length takes one byte, so a name must stay below 256 characters.
  std::string out(1, static_cast<char>(name.size()));
  out += name;
  out += static_cast<char>(vaBinary);
  // The length goes out low byte first: 2 becomes 02 00 00 00. It is given apart from the data so
  // that a test can declare more bytes than follow.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(length >> shift);
  out.append(data.begin(), data.end());
  // A zero where the next name's length would stand ends the property list; an empty picture's
  // form is this byte alone.
  out += '\0';
  return {out.begin(), out.end()};
}

TEST(FormData, APictureIsStoredAsItsDataPropertyAndReadBackEqual) {
  const auto bitmap =
      MakeBitmap(TPixelFormat::pf24bit, 3, 2, {test::kRed, test::kGreen, test::kBlue, 0, 1, 2});
  TMemoryStream saved;
  bitmap->SaveToStream(saved);
  const Bytes form = SavedForm(*bitmap);
  EXPECT_EQ(form, BinaryProperty("Data", BytesOf(saved), static_cast<std::uint32_t>(saved.Size())));

  TBitmap copy;
  ReadForm(form, copy);
  EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(Colors(copy), Colors(*bitmap));

  TBitmap empty;
  EXPECT_EQ(SavedForm(empty), Bytes{0});  // an empty picture stores nothing
}

TEST(FormData, APictureContainerStoresTheClassNameFirst) {
  TPicture picture;
  picture.SetGraphic(MakeBitmap(TPixelFormat::pf8bit, 2, 2, {test::kRed, test::kBlue, 0, test::kRed}));
  const Bytes form = SavedForm(picture);
  // The literal is split because D and a are hex digits and would be read as part of the \x04
  // escape.
  const std::string head =
      "\x04"
      "Data";
  ASSERT_GT(form.size(), 15u);
  EXPECT_EQ(std::string(form.begin(), form.begin() + 5), head);
  // Offsets 0 to 4 hold the name, 5 the value type and 6 to 9 the length, so the data starts at 10
  // with the class name's own length, 7.
  EXPECT_EQ(std::string(form.begin() + 10, form.begin() + 18), "\x07TBitmap");

  TPicture copy;
  ReadForm(form, copy);
  ASSERT_NE(dynamic_cast<TBitmap*>(copy.Graphic()), nullptr);
  EXPECT_EQ(Colors(*dynamic_cast<TBitmap*>(copy.Graphic())),
            Colors(*dynamic_cast<TBitmap*>(picture.Graphic())));

  Bytes unknown = form;
  // Index 11 is the T of TBitmap. Swapping one letter keeps every length right, so only the class
  // lookup can fail.
  unknown[11] = 'X';
  TPicture none;
  EXPECT_EQ(MessageOf<EReadError>([&] { ReadForm(unknown, none); }), "Klasse XBitmap nicht gefunden");
  EXPECT_EQ(KindOf([&] { ReadForm(unknown, none); }), FailureKind::ClassNotFound);
  EXPECT_EQ(none.Graphic(), nullptr);
}

TEST(FormData, DamagedFormsFailWithTheReadersMessages) {
  TBitmap bitmap;
  const struct {
    Bytes form;
    FailureKind kind;
    std::string message;
  } cases[] = {
      {BinaryProperty("Colour", {1, 2}, 2), FailureKind::UnknownProperty,
       "Eigenschaft Colour existiert nicht"},
      // A length far beyond the stream: refused before anything is allocated.
      {BinaryProperty("Data", {1, 2}, 0xFFFFFFF0u), FailureKind::InvalidPropertyValue,
       "Ungültiger Eigenschaftswert"},
      {{4, 'D', 'a', 't', 'a', 2, 0, 0, 0, 0, 0},
       FailureKind::InvalidPropertyValue,
       "Ungültiger Eigenschaftswert"},  // not binary
      {{4, 'D', 'a'}, FailureKind::StreamRead, "Stream-Lesefehler"},
  };
  // Each form is read twice, once for the kind and once for the message, into the same bitmap.
  for (const auto& c : cases) {
    EXPECT_EQ(KindOf([&] { ReadForm(c.form, bitmap); }), c.kind);
    EXPECT_EQ(MessageOf<EReadError>([&] { ReadForm(c.form, bitmap); }), c.message);
  }
}

TEST(ClipboardCopy, ABitmapIsPastedBackEqualWithItsPalette) {
  const auto bitmap = MakeBitmap(TPixelFormat::pf8bit, 2, 2, {test::kRed, test::kGreen, test::kBlue, 0});
  Clipboard().Assign(*bitmap);
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clipboard().HasFormat(CF_PALETTE));
  TPicture pasted;
  Clipboard().AssignTo(pasted);
  auto* copy = dynamic_cast<TBitmap*>(pasted.Graphic());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Colors(*copy), Colors(*bitmap));

  // The bitmap must go first, or AssignTo would still find a format it knows. The last Clear keeps
  // the odd format from later clipboard users.
  Clipboard().Clear();
  Clipboard().SetAsHandle(RegisterClipboardFormat("Nobody's Format"), std::make_shared<TMemoryBlock>(4));
  EXPECT_EQ(KindOf([&] { Clipboard().AssignTo(pasted); }), FailureKind::UnknownClipboardFormat);
  Clipboard().Clear();
}

}  // namespace
}  // namespace pixolo
