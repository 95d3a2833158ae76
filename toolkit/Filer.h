// Form data: the properties a persistent object stores in a form stream, as a
// window's pictures are kept inside the form that shows them.
//
// A form stream holds a list of properties, each its name (one length byte and
// up to 255 characters) followed by its value, and ends with an empty name.
// This toolkit knows binary values only: the type byte vaBinary, a 32-bit
// little-endian length and that many bytes. An object names its properties in
// DefineProperties; a TWriter then writes those that have data and a TReader
// hands each stored value back to the property of the same name.
//
//   TMemoryStream form;
//   TWriter(form).WriteProperties(picture);
//   form.SetPosition(0);
//   TReader(form).ReadProperties(copy);
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pixolo {

class TPersistent;
class TStream;

// The type byte of a binary value.
inline constexpr std::uint8_t vaBinary = 10;

using TStreamProc = std::function<void(TStream& stream)>;

// A name as form streams store it: one length byte, then up to 255 characters
// (a longer name is cut). Reading fails with EReadError at the end of the stream.
void WriteShortString(TStream& stream, const std::string& text);
std::string ReadShortString(TStream& stream);

class TFiler {
 public:
  TFiler() = default;
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;
  virtual ~TFiler() = default;

  // A property stored as bytes: a reader calls readData with a stream over
  // exactly the stored bytes, a writer calls writeData when hasData is true.
  virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                    const TStreamProc& writeData, bool hasData) = 0;
};

class TWriter final : public TFiler {
 public:
  explicit TWriter(TStream& stream) : stream_(stream) {}

  // Every property of the object that has data, then the end of the list.
  void WriteProperties(TPersistent& instance);

  void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                            const TStreamProc& writeData, bool hasData) override;

 private:
  TStream& stream_;
};

class TReader final : public TFiler {
 public:
  explicit TReader(TStream& stream) : stream_(stream) {}

  // Reads properties up to the end of the list. A name the object does not
  // define fails with EReadError "Eigenschaft NAME existiert nicht"; a value
  // that is not binary, or longer than the rest of the stream, with
  // EReadError "Ungültiger Eigenschaftswert".
  void ReadProperties(TPersistent& instance);

  void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                            const TStreamProc& writeData, bool hasData) override;

 private:
  TStream& stream_;
  // The property being read and its stored bytes.
  std::string propertyName_;
  TStream* propertyData_ = nullptr;
  bool propertyFound_ = false;
};

}  // namespace pixolo
