// What decoding one frame's image data gives, by the fast decoder and by the
// reference decoder, in a form two runs can be compared in: pixels, warnings
// in order, the stream position afterwards and the failure, if any.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "gif/model/GIFException.h"
#include "gif/model/LZWDecoder.h"
#include "tests/gif/model/ReferenceDecoder.h"
#include "tests/support/FailurePrinting.h"
#include "toolkit/Streams.h"

namespace pixolo::test {

struct Outcome {
  std::vector<std::uint8_t> Pixels;
  std::vector<std::string> Warnings;
  std::int64_t Position = 0;
  std::optional<FailureKind> Failure;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "position " << o.Position << ", failure ";
  if (o.Failure) {
    PrintTo(*o.Failure, &out);
  } else {
    out << "none";
  }
  out << ", warnings";
  for (const auto& w : o.Warnings) out << " '" << w << "'";
  out << ", " << o.Pixels.size() << " pixels";
  return out;
}

// The fast decoder over a Stream built from data. The frame starts as 0xEE,
// a value the decoder never writes unless the data says so.
template <class Stream = TCustomMemoryStream>
Outcome Decode(std::span<const std::uint8_t> data, int width, int height, bool interlaced = false,
               std::uint8_t fill = 0) {
  Stream stream(data);
  Outcome o;
  o.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xEE);
  try {
    TLZWDecoder::Decode(stream, o.Pixels.empty() ? nullptr : o.Pixels.data(), width, height, interlaced, fill,
                        [&](const char* m) { o.Warnings.emplace_back(m); });
  } catch (const GIFException& e) {
    o.Failure = e.Kind();
  }
  o.Position = stream.Position();
  return o;
}

inline Outcome DecodeReference(std::span<const std::uint8_t> data, int width, int height,
                               bool interlaced = false, std::uint8_t fill = 0) {
  TCustomMemoryStream stream(data);
  Outcome o;
  ReferenceDecoder decoder(stream, o.Warnings);
  try {
    decoder.Decode(o.Pixels, width, height, interlaced, fill);
  } catch (const GIFException& e) {
    o.Failure = e.Kind();
  }
  o.Position = stream.Position();
  return o;
}

}  // namespace pixolo::test
