#include "toolkit/Clipboard.h"

#include <algorithm>
#include <mutex>

namespace pixolo {

TClipboardFormat RegisterClipboardFormat(const std::string& name) {
  static std::mutex mutex;
  static std::vector<std::string> names;
  std::lock_guard lock(mutex);
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) it = names.insert(names.end(), name);
  return static_cast<TClipboardFormat>(0xC000 + (it - names.begin()));
}

void TClipboard::Clear() {
  items_.clear();
}

void TClipboard::SetAsHandle(TClipboardFormat format, THandle data) {
  for (auto& item : items_) {
    if (item.Format == format) {
      item.Data = std::move(data);
      return;
    }
  }
  items_.push_back({format, std::move(data)});
}

THandle TClipboard::GetAsHandle(TClipboardFormat format) const {
  for (const auto& item : items_)
    if (item.Format == format) return item.Data;
  return nullptr;
}

bool TClipboard::HasFormat(TClipboardFormat format) const {
  return GetAsHandle(format) != nullptr;
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace pixolo
