// Building GIF byte streams in tests, block by block, so that each fixture
// reads as the fields it is made of.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pixolo::test {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& out, std::initializer_list<int> values) {
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
}
inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}
inline void AppendText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}
inline void AppendWord(Bytes& out, int value) {
  Append(out, {value & 0xFF, (value >> 8) & 0xFF});
}

// "GIF89a" and a logical screen descriptor.
inline Bytes Header(int width, int height, int flags = 0, int background = 0, int aspect = 0,
                    const std::string& signature = "GIF89a") {
  Bytes out(signature.begin(), signature.end());
  AppendWord(out, width);
  AppendWord(out, height);
  Append(out, {flags, background, aspect});
  return out;
}

// n colour triples (r, g, b) = (i, 2i, 3i) mod 256.
inline Bytes ColorTable(int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) Append(out, {i & 0xFF, (2 * i) & 0xFF, (3 * i) & 0xFF});
  return out;
}

inline Bytes GraphicControl(int packed, int delay, int transparentIndex) {
  Bytes out{0x21, 0xF9, 0x04, static_cast<std::uint8_t>(packed)};
  AppendWord(out, delay);
  Append(out, {transparentIndex, 0x00});
  return out;
}

inline Bytes ImageDescriptor(int left, int top, int width, int height, int flags = 0) {
  Bytes out{0x2C};
  AppendWord(out, left);
  AppendWord(out, top);
  AppendWord(out, width);
  AppendWord(out, height);
  out.push_back(static_cast<std::uint8_t>(flags));
  return out;
}

// The codes packed least significant bit first, each at the width the
// decoder expects for it (tracked here the way the decoder grows it).
class FixtureCodes {
 public:
  explicit FixtureCodes(int minCodeSize)
      : minCodeSize_(minCodeSize), width_(minCodeSize + 1), clear_(1 << minCodeSize), next_(clear_ + 2) {}

  // Writes a code at the current width. grows: whether the decoder adds a
  // table entry for it (every code but the first after a clear, clears and ends).
  void Put(int code, bool grows) {
    bits_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += width_;
    while (count_ >= 8) {
      data_.push_back(static_cast<std::uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
    if (code == clear_) {
      width_ = minCodeSize_ + 1;
      next_ = clear_ + 2;
      limit_ = 2 * clear_;
    } else if (grows && next_ <= 4095) {
      ++next_;
      if (next_ >= limit_ && limit_ <= 4095) {
        limit_ *= 2;
        ++width_;
      }
    }
  }
  int Width() const { return width_; }
  Bytes Finish() {
    if (count_ > 0) data_.push_back(static_cast<std::uint8_t>(bits_ & 0xFF));
    count_ = 0;
    bits_ = 0;
    return data_;
  }

 private:
  int minCodeSize_;
  int width_;
  int clear_;
  int next_;
  int limit_ = 2 * clear_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
  Bytes data_;
};

// Minimum code size, the data cut into sub-blocks of at most blockSize, terminator.
inline Bytes ImageData(int minCodeSize, const Bytes& data, int blockSize = 255, bool terminator = true) {
  Bytes out{static_cast<std::uint8_t>(minCodeSize)};
  for (std::size_t at = 0; at < data.size(); at += static_cast<std::size_t>(blockSize)) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(blockSize), data.size() - at);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  if (terminator) out.push_back(0);
  return out;
}

// Image data that spells every pixel as a literal code after a clear, then end.
inline Bytes LiteralImageData(int minCodeSize, const Bytes& pixels) {
  FixtureCodes packer(minCodeSize);
  const int clear = 1 << minCodeSize;
  packer.Put(clear, false);
  bool first = true;
  for (std::uint8_t p : pixels) {
    packer.Put(p, !first);
    first = false;
  }
  packer.Put(clear + 1, false);
  return ImageData(minCodeSize, packer.Finish());
}

inline Bytes NetscapeLoop(int loopCount) {
  Bytes out{0x21, 0xFF, 0x0B};
  AppendText(out, "NETSCAPE2.0");
  Append(out, {0x03, 0x01});
  AppendWord(out, loopCount);
  out.push_back(0x00);
  return out;
}

}  // namespace pixolo::test
