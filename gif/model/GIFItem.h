// TGIFItem: the common base of everything a GIF is made of. An item knows the
// picture it belongs to, so that its warnings reach the picture's handler.
#pragma once

#include <string>

#include "gif/model/GIFVersion.h"
#include "toolkit/Classes.h"

namespace pixolo {

class TGIFImage;
class TStream;

class TGIFItem : public TPersistent {
 public:
  explicit TGIFItem(TGIFImage* ownerImage) : ownerImage_(ownerImage) {}

  TGIFImage* OwnerImage() const { return ownerImage_; }

  // 87a unless the item uses something that only 89a knows.
  virtual TGIFVersion RequiredVersion() const { return Version87a; }
  // Hands a non-fatal problem to the owner image, this item as sender.
  virtual void ReportWarning(int severity, const std::string& message);
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  void WriteToFile(const std::string& fileName);
  void ReadFromFile(const std::string& fileName);

 private:
  TGIFImage* ownerImage_;
};

// Every warning of the GIF classes has this severity.
inline constexpr int kWarningSeverity = 1;

}  // namespace pixolo
