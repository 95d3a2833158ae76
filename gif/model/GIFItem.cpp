/*
 * Gives every GIF item its route for warnings to the owning picture, and file reading and writing
 * built on the stream methods that derived classes supply.
 */
#include "gif/model/GIFItem.h"

#include "gif/model/GIFImage.h"
#include "toolkit/Streams.h"

namespace pixolo {

void TGIFItem::ReportWarning(int severity, const std::string& message) {
  // An item without an owner drops the warning silently.
  if (ownerImage_ != nullptr) ownerImage_->ReportWarning(this, severity, message);
}

void TGIFItem::WriteToFile(const std::string& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TGIFItem::ReadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

}  // namespace pixolo
