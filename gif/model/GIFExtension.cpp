/*
 * Picks the class that reads an extension block, handles the two-byte head the kinds share, and
 * turns data sub-blocks into lines and back. DetectExtensionClass looks the label up in the
 * registry, lets each class found hand over to another, then puts the stream back on the label.
 * LoadFromStream starts one byte earlier, at the introducer, so a caller must step back between
 * the two.
 */
#include "gif/model/GIFExtension.h"

#include <algorithm>
#include <cstring>

#include "gif/model/ExtensionRegistry.h"
#include "gif/model/GIFException.h"
#include "gif/model/GIFMessages.h"
#include "gif/model/GIFStreamIO.h"
#include "gif/model/GIFSubImage.h"
#include "toolkit/Streams.h"

namespace pixolo {

TGIFExtension::TGIFExtension(TGIFSubImage* frame)
    : TGIFItem(frame != nullptr ? frame->OwnerImage() : nullptr), frame_(frame) {}

// The frame is not owned but is used here, so it must outlive the extension.
TGIFExtension::~TGIFExtension() {
  if (frame_ != nullptr) frame_->ExtensionBlocks().Detach(this);
}

TGIFExtensionClass TGIFExtension::RefineClass(TGIFExtensionClass self, TStream&) {
  return self;
}

TGIFExtensionClass TGIFExtension::DetectExtensionClass(TStream& stream) {
  const std::int64_t start = stream.Position();
  TGIFExtensionClass answer = nullptr;
  std::uint8_t label = 0;
  if (ReadByte(stream, label)) {
    TGIFExtensionClass candidate = ExtensionRegistry().ClassOf(label);
    // Each pass reads on from where the previous one stopped; a pass that does
    // not answer its own class has read at least one byte, so this ends.
    while (candidate != nullptr) {
      const TGIFExtensionClass refined = candidate->RefineClass(candidate, stream);
      if (refined == candidate) break;
      candidate = refined;
    }
    answer = candidate;
  }
  stream.SetPosition(start);
  return answer;
}

void TGIFExtension::LoadFromStream(TStream& stream) {
  std::array<std::uint8_t, 2> head{};
  ReadExact(stream, head.data(), 2);
  if (head[0] != kExtensionIntroducer) RaiseGIFError(FailureKind::GIFBadExtensionIntroducer);
  if (head[1] != ExtensionLabel()) RaiseGIFError(FailureKind::GIFExtensionLabelMismatch);
}

void TGIFExtension::SaveToStream(TStream& stream) {
  WriteByte(stream, kExtensionIntroducer);
  WriteByte(stream, ExtensionLabel());
}

void ReadSubBlocksAsLines(TStream& stream, TGIFLines& lines) {
  lines.clear();
  std::array<char, 255> block{};
  std::uint8_t size = 0;
  // A stream that ends where a size byte is due ends the list quietly; one that ends inside a
  // block raises through ReadExact.
  while (ReadByte(stream, size) && size != 0) {
    ReadExact(stream, block.data(), size);
    lines.emplace_back(block.data(), ::strnlen(block.data(), size));
  }
}

void WriteLinesAsSubBlocks(TStream& stream, const TGIFLines& lines) {
  for (const std::string& line : lines) {
    std::size_t done = 0;
    // An empty line writes nothing, since a size of 0 would end the list early. A line of 300
    // bytes goes out as blocks of 255 and 45 and is read back as two lines.
    while (done < line.size()) {
      const std::size_t count = std::min<std::size_t>(line.size() - done, 255);
      WriteByte(stream, static_cast<std::uint8_t>(count));
      stream.WriteBuffer(line.data() + done, static_cast<std::int64_t>(count));
      done += count;
    }
  }
  WriteByte(stream, 0);
}

}  // namespace pixolo
