/*
 * Supplies the behaviour a concrete picture inherits unless it overrides it. Form data, files and
 * comparison all lead to LoadFromStream and SaveToStream, which each concrete class must provide.
 * Form storage and Equals go through ReadData and WriteData, so overriding WriteData also changes
 * what counts as equal. Edits are reported through Changed, which marks the picture modified and
 * notifies its owner.
 */
#include "toolkit/Graphic.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Filer.h"
#include "toolkit/Messages.h"
#include "toolkit/Streams.h"

namespace pixolo {

void TGraphic::Changed(TObject*) {
  // Set before the handler runs, so a handler sees Modified() as true and may clear it again.
  modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty(
      "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); },
      !Empty());
}

bool TGraphic::Equals(const TGraphic* graphic) const {
  if (graphic == this) return true;
  if (graphic == nullptr || typeid(*graphic) != typeid(*this)) return false;
  // Two empty pictures of one class are equal, and an empty one never equals a filled one; neither
  // case saves anything.
  if (GetEmpty() || graphic->GetEmpty()) return GetEmpty() && graphic->GetEmpty();
  // Same class and both non-empty: compare the saved forms.
  TMemoryStream mine;
  TMemoryStream theirs;
  const_cast<TGraphic*>(this)->WriteData(mine);
  const_cast<TGraphic*>(graphic)->WriteData(theirs);
  // The sizes must be compared first: std::equal reads as many bytes from theirs as mine holds.
  return mine.Size() == theirs.Size() &&
         std::equal(mine.Bytes().begin(), mine.Bytes().end(), theirs.Bytes().begin());
}

HPALETTE TGraphic::GetPalette() {
  return nullptr;
}

void TGraphic::ReadData(TStream& stream) {
  LoadFromStream(stream);
}

void TGraphic::SetPalette(HPALETTE) {}

void TGraphic::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Changed(this);
}

void TGraphic::WriteData(TStream& stream) {
  SaveToStream(stream);
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  // Most readers hold the file's bytes in memory while they decode them (a
  // GIF's reads through a buffer), so a file larger than the largest picture
  // the budget allows is refused before a byte is read.
  if (stream.Size() > TBitmap::MaxPixelBytes()) throw EOutOfMemory();
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TGraphic::LoadFromClipboardFormat(TClipboardFormat, THandle, HPALETTE) {
  throw EInvalidGraphic(FailureKind::UnknownClipboardFormat, msg::SUnknownClipboardFormat);
}

void TGraphic::SaveToClipboardFormat(TClipboardFormat&, THandle&, HPALETTE&) {
  throw EInvalidGraphic(FailureKind::UnknownClipboardFormat, msg::SUnknownClipboardFormat);
}

void TGraphic::SetModified(bool value) {
  // Setting true fires OnChange even when the flag is already set; clearing it notifies nobody.
  if (value) {
    Changed(this);
  } else {
    modified_ = false;
  }
}

void TGraphic::Progress(TObject* sender, TProgressStage stage, std::uint8_t percentDone, bool redrawNow,
                        const TRect& r, const std::string& msg) {
  if (OnProgress) OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}

}  // namespace pixolo
