// The two unit-wide registries through which the reader picks the class of an
// extension block: by its label byte, and for application blocks by their
// 11-byte signature. A later registration of the same key wins.
#pragma once

#include <cstdint>
#include <vector>

#include "gif/model/GIFApplicationExtension.h"
#include "gif/model/GIFExtension.h"

namespace pixolo {

class TExtensionList {
 public:
  // Text, graphic control, comment and application, in this order.
  TExtensionList();

  void AddClass(std::uint8_t label, TGIFExtensionClass extensionClass);
  // Searches from the last entry to the first; none when nothing matches.
  TGIFExtensionClass ClassOf(std::uint8_t label) const;

 private:
  struct Entry {
    TGIFExtensionClass Class;
    std::uint8_t Label;
  };
  std::vector<Entry> entries_;
};

class TAppExtensionList {
 public:
  // "NETSCAPE2.0" and "ANIMEXTS1.0", both read as the looping extension.
  TAppExtensionList();

  void AddClass(const TGIFAppSignature& signature, TGIFExtensionClass extensionClass);
  TGIFExtensionClass ClassOf(const TGIFAppSignature& signature) const;

 private:
  struct Entry {
    TGIFExtensionClass Class;
    TGIFAppSignature Signature;
  };
  std::vector<Entry> entries_;
};

// The unit-wide instances, made on first use and freed at the unit's end.
TExtensionList& ExtensionRegistry();
TAppExtensionList& AppExtensionRegistry();
void FreeExtensionRegistries();

}  // namespace pixolo
