// The comment extension: one line per data sub-block.
#pragma once

#include "gif/model/GIFExtension.h"

namespace pixolo {

// Holds the lines of one comment block between loading and saving. The non-const Lines gives
// direct access, so edits made through it go into the next save.
class TGIFCommentExtension : public TGIFExtension {
 public:
  explicit TGIFCommentExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}

  TExtensionLabel ExtensionLabel() const override { return elComment; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  TGIFLines& Lines() { return lines_; }
  const TGIFLines& Lines() const { return lines_; }

 private:
  TGIFLines lines_;
};

}  // namespace pixolo
