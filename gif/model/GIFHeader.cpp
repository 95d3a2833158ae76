/*
 * Reads, holds and writes the start of a GIF: signature, screen descriptor and global colour
 * table. The descriptor bytes are the only store for size, flags and background index. On loading,
 * the flags tell how many colours follow. They can fall behind when the tables change later, so
 * SaveToStream has ComposeFlags rebuild them before writing.
 */
#include "gif/model/GIFHeader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gif/model/GIFException.h"
#include "gif/model/GIFImage.h"
#include "gif/model/GIFMessages.h"
#include "toolkit/Streams.h"

namespace pixolo {

namespace {

// Some files carry 4 bytes of something else in front of the signature.
constexpr int kSignatureSlack = 4;

// Compares the letters only; the three version bytes after them are read but not checked.
bool IsSignature(const std::array<std::uint8_t, 6>& bytes) {
  return std::toupper(bytes[0]) == 'G' && std::toupper(bytes[1]) == 'I' && std::toupper(bytes[2]) == 'F';
}

}  // namespace

TGIFHeader::TGIFHeader(TGIFImage* ownerImage)
    : TGIFItem(ownerImage), globalColors_(std::make_unique<TGIFGlobalColorMap>(this)) {
  ResetHeader();
}

TGIFHeader::~TGIFHeader() {
  globalColors_.reset();
}

void TGIFHeader::ResetHeader() {
  globalColors_->ResetColors();
  descriptor_.fill(0);
}

void TGIFHeader::Assign(const TPersistent* source) {
  if (const auto* header = dynamic_cast<const TGIFHeader*>(source)) {
    if (header == this) return;
    globalColors_->Assign(&header->GlobalColors());
    descriptor_ = header->descriptor_;
  } else if (const auto* colors = dynamic_cast<const TGIFColorMap*>(source)) {
    // A bare colour table brings no screen data, so size, flags and background index go back to 0.
    ResetHeader();
    globalColors_->Assign(colors);
  } else {
    TGIFItem::Assign(source);
  }
}

void TGIFHeader::SetLogicalWidth(int value) {
  descriptor_[0] = static_cast<std::uint8_t>(value & 0xFF);
  descriptor_[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void TGIFHeader::SetLogicalHeight(int value) {
  descriptor_[2] = static_cast<std::uint8_t>(value & 0xFF);
  descriptor_[3] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

TColor TGIFHeader::BackdropColor() {
  return globalColors_->ColorAt(BackgroundIndex());
}

void TGIFHeader::LoadFromStream(TStream& stream) {
  const std::int64_t start = stream.Position();
  std::array<std::uint8_t, 6> signature{};
  ReadExact(stream, signature.data(), 6);
  if (!IsSignature(signature)) {
    // The second try counts from start, not from where the first read stopped, so it looks at
    // bytes 4 to 9.
    stream.SetPosition(start);
    stream.Seek(kSignatureSlack, TSeekOrigin::soCurrent);
    ReadExact(stream, signature.data(), 6);
    if (!IsSignature(signature)) RaiseGIFError(FailureKind::GIFBadSignature);
  }
  ReadExact(stream, descriptor_.data(), static_cast<std::int64_t>(descriptor_.size()));
  if ((ScreenFlags() & kScreenFlagGlobalColors) != 0) {
    // The low three flag bits hold the table's bit count less one: 0 gives 2 entries, 7 gives 256.
    globalColors_->ReadEntries(stream, 2 << (ScreenFlags() & 7));
  } else {
    globalColors_->ResetColors();
  }
}

void TGIFHeader::ComposeFlags() {
  TGIFImage* image = OwnerImage();
  const int maxResolution = image != nullptr ? image->MaxResolutionBits() : ResolutionBits();
  const int maxIndex = image != nullptr ? image->MaxIndexBits() : IndexBits();
  std::uint8_t flags = 0;
  const bool hasGlobal = globalColors_->EntryCount() > 0;
  if (hasGlobal) {
    flags |= kScreenFlagGlobalColors;
    if (globalColors_->SortedMark()) flags |= kScreenFlagSorted;
  }
  flags |= static_cast<std::uint8_t>((maxResolution & 7) << 4);
  // Stores the bit count less one, which LoadFromStream expands again. An unsorted global table
  // with IndexBits() of 8 and a maximum resolution of 7 gives 0x80 | 0x70 | 0x07 = 0xF7.
  flags |= static_cast<std::uint8_t>(((hasGlobal ? IndexBits() : maxIndex) - 1) & 7);
  SetScreenFlags(flags);
}

void TGIFHeader::SaveToStream(TStream& stream) {
  const TGIFVersion version = OwnerImage() != nullptr ? OwnerImage()->RequiredVersion() : VersionUnknown;
  // Checked before the first byte goes out, so a header without a picture, or a picture without
  // frames, fails with nothing written.
  if (version == VersionUnknown) RaiseGIFError(FailureKind::GIFUnsupportedVersion);
  std::array<char, 6> signature{'G', 'I', 'F'};
  std::memcpy(signature.data() + 3, GIFVersionText(version), 3);
  stream.WriteBuffer(signature.data(), 6);
  // Must come before the descriptor is written and the flag tested, so that the written flag and
  // the presence of the table agree.
  ComposeFlags();
  stream.WriteBuffer(descriptor_.data(), static_cast<std::int64_t>(descriptor_.size()));
  if ((ScreenFlags() & kScreenFlagGlobalColors) != 0) globalColors_->WriteEntries(stream);
}

}  // namespace pixolo
