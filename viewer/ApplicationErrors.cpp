#include "viewer/ApplicationErrors.h"

#include <exception>
#include <new>

#include "toolkit/Exceptions.h"
#include "toolkit/Messages.h"

namespace pixolo {

std::string ErrorBoxText(std::string message) {
  // Compared as bytes without sign: the last byte of a multi-byte character
  // (an umlaut) sorts after the full stop, as the character itself does.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
    message += '.';
  return message;
}

void RunGuarded(const std::function<void()>& body, const std::function<void(const std::string&)>& show) {
  try {
    body();
  } catch (const EAbort&) {
  } catch (const Exception& failure) {
    show(ErrorBoxText(failure.Message()));
  } catch (const std::bad_alloc&) {
    show(ErrorBoxText(msg::SOutOfMemory));
  } catch (const std::exception& failure) {
    show(ErrorBoxText(failure.what()));
  }
}

}  // namespace pixolo
