// TGIFExtension: the base of the GIF 89a extension blocks that may precede a
// frame, and the class detection through which the reader picks the class
// that reads a block.
//
// An extension belongs to one frame and sits in that frame's ExtensionBlocks,
// which owns it. Classes are values here (TGIFExtensionClass) because the
// registries map label bytes and application signatures to classes, and a
// class may refine itself by looking further into the block.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "gif/model/GIFItem.h"

namespace pixolo {

class TGIFExtension;
class TGIFSubImage;
class TStream;

// The byte after the extension introducer.
enum TExtensionLabel : std::uint8_t {
  elPlainText = 0x01,
  elGraphicControl = 0xF9,
  elComment = 0xFE,
  elApplication = 0xFF,
};

inline constexpr std::uint8_t kExtensionIntroducer = 0x21;

struct TGIFExtensionClassInfo;
using TGIFExtensionClass = const TGIFExtensionClassInfo*;

// A class as a value: how to make an instance for a frame (none for the
// abstract application class) and the class-level RefineClass.
struct TGIFExtensionClassInfo {
  std::unique_ptr<TGIFExtension> (*Create)(TGIFSubImage* frame);
  TGIFExtensionClass (*RefineClass)(TGIFExtensionClass self, TStream& stream);
};

template <class T>
TGIFExtensionClass ExtensionClassOf() {
  static const TGIFExtensionClassInfo info{[](TGIFSubImage* frame) -> std::unique_ptr<TGIFExtension> {
                                             if constexpr (std::is_abstract_v<T>) {
                                               (void)frame;
                                               return nullptr;
                                             } else {
                                               return std::make_unique<T>(frame);
                                             }
                                           },
                                           &T::RefineClass};
  return &info;
}

class TGIFExtension : public TGIFItem {
 public:
  explicit TGIFExtension(TGIFSubImage* frame);
  // Takes itself out of its frame's ExtensionBlocks.
  ~TGIFExtension() override;

  TGIFSubImage* Frame() const { return frame_; }

  // Every extension block needs 89a.
  TGIFVersion RequiredVersion() const override { return Version89a; }
  virtual TExtensionLabel ExtensionLabel() const = 0;

  // Class-level: the class that is to read the block, looking further into
  // the stream if need be. The base answers itself and reads nothing.
  static TGIFExtensionClass RefineClass(TGIFExtensionClass self, TStream& stream);
  // The stream stands on the label byte and is left there. None when no
  // registered class reads the block.
  static TGIFExtensionClass DetectExtensionClass(TStream& stream);

  // The common head every kind reads and writes first: introducer and label.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  TGIFSubImage* frame_;
};

using TGIFLines = std::vector<std::string>;

// Data sub-blocks as lines: one line per sub-block, cut at a zero byte.
void ReadSubBlocksAsLines(TStream& stream, TGIFLines& lines);
// Each line as sub-blocks of at most 255 bytes, then the terminator.
void WriteLinesAsSubBlocks(TStream& stream, const TGIFLines& lines);

}  // namespace pixolo
