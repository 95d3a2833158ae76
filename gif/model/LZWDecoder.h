// The GIF LZW decoder, usable on its own: it reads one frame's image data (the
// minimum code size byte, the data sub-blocks and their terminator) and writes
// the colour indexes into a frame buffer.
//
// Its outcome is that of the classic decoder, which produces one pixel at a
// time through a pixel stack: the same pixels, warnings, failure and stream
// position. Where that differs from the plain algorithm, or where it gets
// there another way, it keeps these rules; each names the test that shows it
// (tests/gif/LZWDecoderTest.cpp).
//
// The classic decoder's rules, kept:
//  1. Codes are taken from a bit buffer that holds one sub-block at a time
//     (and the last two bytes of the one before). The next sub-block is read
//     when a code reaches the end of the buffered bits, and not before, so
//     the data behind the frame's last request stays unread.
//     LZWDecoder.SurplusDataIsLeftUnread
//  2. A code that ends exactly where the buffered bits end reaches it too:
//     the reader fetches the next sub-block first, though it has all the
//     code's bits.
//     LZWDecoder.ACodeEndingWithItsSubBlockFetchesTheNextOneFirst
//  3. The code right after a clear code is stored as a pixel as it stands,
//     even when it is no literal.
//     LZWDecoder.CodeAfterClearIsStoredAsItStands
//  4. Clears may come late (once the table is full, codes go on at 12 bits
//     without new entries) or at any time.
//     LZWDecoder.DeferredClearDecodesLikeImmediateClear
//  5. Pixels the data never reaches keep the fill value.
//     LZWDecoder.RowsTheDataDoesNotReachKeepTheFillValue
//  6. After the frame one more code is requested and thrown away; normally it
//     is the end code, which skips to behind the terminator.
//     LZWDecoder.OnePixelFrameStopsBehindTerminator
//  7. When the last string did not fit the frame, that request takes its next
//     pixel instead, and reads nothing.
//     LZWDecoder.TheExtraRequestTakesWhatIsLeftOfTheLastString
//
// Faults the classic decoder leaves open, closed:
//  8. A minimum code size above 11 is refused with "Invalid GIF data" (the
//     tables hold 12-bit codes only); the frame keeps the fill value.
//     LZWDecoder.MinimumCodeSizeAboveElevenIsRefused
//  9. A chain of entries that loops fails with "Circular decoder table entry"
//     and never writes past the pixel stack.
//     LZWDecoder.DamagedTablesFail
// 10. Once an end code has skipped to behind the terminator, the extra request
//     reads nothing more.
//     LZWDecoder.EndedDataIsNotReadPastItsTerminator
//
// The same outcome, got faster:
// 11. Strings are copied whole from where they were written earlier in the
//     frame buffer (every table entry is an earlier string plus one byte). A
//     short string is moved as 16 bytes, past its end; the next string, or
//     the fill value at the end, writes over what lands there.
//     LZWDecoder.CopiedStringsLeaveTheFillBehindTheData
// 12. Interlaced frames are decoded in stream order, and their rows moved into
//     place at the end.
//     LZWDecoder.InterlacedRowsArriveInPassOrder
// 13. The image data is read through a 64 KB buffer, or straight from memory
//     where the stream answers a view of it (TStream::ContiguousBytes), and
//     the stream is set back to exactly where the classic reader would have
//     left it.
//     LZWDecoder.ImageDataIsReadAChunkAtATimeOrStraightFromMemory
// 14. Tables whose entries refer forward or to themselves, which only damaged
//     data makes, are walked the classic way, through the pixel stack, until
//     the next clear.
//     LZWDecoder.TablesThatReferForwardAreWalkedTheClassicWay
//
// LZWDecoder.AgreesWithTheReferenceOnGeneratedData and
// LZWDecoder.AgreesWithTheReferenceOnRandomBytes hold the decoder to all of
// them against tests/gif/ReferenceDecoder.h, the classic decoder as written
// down (with rules 8 to 10), on ordinary, damaged and random data.
#pragma once

#include <cstdint>
#include <functional>

namespace pixolo {

class TStream;

class TLZWDecoder {
 public:
  // Receives the warnings "Premature end of data" and "Decoder bit buffer
  // under-run" as they arise; it may throw to stop decoding.
  using TWarningSink = std::function<void(const char* message)>;

  // pixels has room for width x height bytes (nullptr when that is 0); the
  // pixels the data does not reach get fill. pixelsAreZero says the buffer
  // arrives all zero (fresh from calloc): with a fill of 0 the part the data
  // never reaches is then left untouched. The stream stands on the minimum
  // code size byte. Errors raise GIFException; the stream is left where
  // reading stopped.
  static void Decode(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced,
                     std::uint8_t fill, const TWarningSink& warn, bool pixelsAreZero = false);

  // The largest minimum code size the decoder accepts.
  static constexpr int kMaxMinCodeSize = 11;
};

}  // namespace pixolo
