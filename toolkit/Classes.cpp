/*
 * Derives printable class names and settles assignments between objects by asking both sides.
 * Assign calls the source's AssignTo, whose base version turns back to the destination's
 * AssignError, which throws; a class that can copy overrides one of the two.
 */
#include "toolkit/Classes.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace pixolo {

std::string TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  // If demangling fails, the mangled name is used rather than raising a second error.
  std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void TPersistent::Assign(const TPersistent* source) {
  if (source != nullptr) {
    source->AssignTo(this);
  } else {
    AssignError(nullptr);
  }
}

void TPersistent::DefineProperties(TFiler&) {}

void TPersistent::AssignTo(TPersistent* dest) const {
  if (dest == nullptr) RaiseAssignError(ClassName(), "nil");
  dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* source) const {
  RaiseAssignError(source != nullptr ? source->ClassName() : "nil", ClassName());
}

}  // namespace pixolo
