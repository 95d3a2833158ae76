/*
 * Maps extension labels and application signatures to the classes that read them. Each list fills
 * itself with the built-in classes in its constructor, and AddClass puts later ones behind them.
 * Both lists live in function-local slots, are made by the first accessor call and last until
 * FreeExtensionRegistries.
 */
#include "gif/model/ExtensionRegistry.h"

#include <memory>

#include "gif/model/GIFCommentExtension.h"
#include "gif/model/GIFGraphicControlExtension.h"
#include "gif/model/GIFTextExtension.h"

namespace pixolo {

namespace {

// A function-local static is constructed on the first call, so use during another file's static
// initialisation is well defined.
std::unique_ptr<TExtensionList>& ExtensionRegistrySlot() {
  static std::unique_ptr<TExtensionList> registry;
  return registry;
}

std::unique_ptr<TAppExtensionList>& AppExtensionRegistrySlot() {
  static std::unique_ptr<TAppExtensionList> registry;
  return registry;
}

}  // namespace

TExtensionList::TExtensionList() {
  AddClass(elPlainText, ExtensionClassOf<TGIFTextExtension>());
  AddClass(elGraphicControl, ExtensionClassOf<TGIFGraphicControlExtension>());
  AddClass(elComment, ExtensionClassOf<TGIFCommentExtension>());
  AddClass(elApplication, ExtensionClassOf<TGIFApplicationExtension>());
}

// Entries are appended without a duplicate check; the backward walk in ClassOf is what lets a new
// one override a built-in.
void TExtensionList::AddClass(std::uint8_t label, TGIFExtensionClass extensionClass) {
  entries_.push_back({extensionClass, label});
}

TGIFExtensionClass TExtensionList::ClassOf(std::uint8_t label) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->Label == label) return it->Class;
  return nullptr;
}

TAppExtensionList::TAppExtensionList() {
  AddClass(kNetscapeSignature, ExtensionClassOf<TGIFAppExtNSLoop>());
  AddClass(kAnimExtsSignature, ExtensionClassOf<TGIFAppExtNSLoop>());
}

void TAppExtensionList::AddClass(const TGIFAppSignature& signature, TGIFExtensionClass extensionClass) {
  entries_.push_back({extensionClass, signature});
}

TGIFExtensionClass TAppExtensionList::ClassOf(const TGIFAppSignature& signature) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->Signature == signature) return it->Class;
  return nullptr;
}

TExtensionList& ExtensionRegistry() {
  auto& slot = ExtensionRegistrySlot();
  if (!slot) slot = std::make_unique<TExtensionList>();
  return *slot;
}

TAppExtensionList& AppExtensionRegistry() {
  auto& slot = AppExtensionRegistrySlot();
  if (!slot) slot = std::make_unique<TAppExtensionList>();
  return *slot;
}

// References handed out earlier dangle after this. A later accessor call builds a fresh list
// holding just the built-in classes.
void FreeExtensionRegistries() {
  ExtensionRegistrySlot().reset();
  AppExtensionRegistrySlot().reset();
}

}  // namespace pixolo
