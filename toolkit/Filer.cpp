/*
 * Stores an object's named binary properties in a stream and hands them back. Both directions run
 * through the object's own DefineProperties: the writer calls it once and appends a record for
 * each property that has data, while the reader calls it again for every stored record and lets
 * only the property of that name take the bytes. An empty name closes the list and stops the
 * reading loop.
 */
#include "toolkit/Filer.h"

#include <algorithm>
#include <array>

#include "toolkit/Classes.h"
#include "toolkit/Messages.h"
#include "toolkit/Streams.h"

namespace pixolo {

namespace {

constexpr std::size_t kMaxNameLength = 255;

void WriteLength(TStream& stream, std::uint32_t length) {
  // Lowest byte first: a length of 258 is stored as 02 01 00 00.
  const std::array<std::uint8_t, 4> bytes{
      static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
      static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
  stream.WriteBuffer(bytes.data(), 4);
}

std::uint32_t ReadLength(TStream& stream) {
  std::array<std::uint8_t, 4> bytes{};
  stream.ReadBuffer(bytes.data(), 4);
  // The top byte is widened before its shift, because from 0x80 up it would reach the sign bit of
  // an int.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

void WriteShortString(TStream& stream, const std::string& text) {
  // The cut comes before the narrowing: a name of 300 characters is stored with length 255, where
  // a bare cast would wrap to 44.
  const auto length = static_cast<std::uint8_t>(std::min(text.size(), kMaxNameLength));
  stream.WriteBuffer(&length, 1);
  stream.WriteBuffer(text.data(), length);
}

std::string ReadShortString(TStream& stream) {
  std::uint8_t length = 0;
  stream.ReadBuffer(&length, 1);
  std::string text(length, '\0');
  stream.ReadBuffer(text.data(), length);
  return text;
}

// --- TWriter --------------------------------------------------------------------------

void TWriter::WriteProperties(TPersistent& instance) {
  instance.DefineProperties(*this);
  // The empty name becomes a single zero byte, which ReadProperties takes as the end of the list.
  WriteShortString(stream_, {});
}

// A name must have 1 to 255 characters: an empty one would read as the end of the list, and a
// longer one is cut and then no longer matches on reading.
void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  // A property without data leaves no record at all, so a later read never calls its readData.
  if (!hasData || !writeData) return;
  // The length comes before the bytes, so they are gathered first.
  TMemoryStream data;
  writeData(data);
  // The length field has 32 bits, so a larger size would lose its upper part in the cast below.
  if (data.Size() > static_cast<std::int64_t>(UINT32_MAX)) throw EWriteError(msg::SWriteError);
  WriteShortString(stream_, name);
  stream_.WriteBuffer(&vaBinary, 1);
  WriteLength(stream_, static_cast<std::uint32_t>(data.Size()));
  stream_.WriteBuffer(data.Memory(), data.Size());
}

// --- TReader --------------------------------------------------------------------------

void TReader::ReadProperties(TPersistent& instance) {
  for (std::string name = ReadShortString(stream_); !name.empty(); name = ReadShortString(stream_)) {
    std::uint8_t type = 0;
    stream_.ReadBuffer(&type, 1);
    if (type != vaBinary) throw EReadError(FailureKind::InvalidPropertyValue, msg::SInvalidPropertyValue);
    const std::uint32_t length = ReadLength(stream_);
    // A damaged length must not make the reader ask for gigabytes.
    if (length > stream_.Size() - stream_.Position())
      throw EReadError(FailureKind::InvalidPropertyValue, msg::SInvalidPropertyValue);
    TMemoryStream data;
    // The memory is sized first because the read below writes straight into it.
    data.SetSize(length);
    stream_.ReadBuffer(data.Memory(), length);
    propertyName_ = name;
    propertyData_ = &data;
    // Reset for every record, so that a match from the record before cannot hide an unknown name.
    propertyFound_ = false;
    instance.DefineProperties(*this);
    propertyData_ = nullptr;
    if (!propertyFound_)
      throw EReadError(FailureKind::UnknownProperty, Format(msg::SUnknownProperty, name.c_str()));
  }
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&,
                                   bool) {
  // The object offers all its properties for every record, so offers under other names are passed
  // over. After the first match, further offers of the same name are ignored too.
  if (propertyData_ == nullptr || propertyFound_ || name != propertyName_ || !readData) return;
  propertyFound_ = true;
  // readData starts at the first stored byte, wherever filling the buffer left the position.
  propertyData_->SetPosition(0);
  readData(*propertyData_);
}

}  // namespace pixolo
