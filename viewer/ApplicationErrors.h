// The application's error handling: how a failure that leaves a handler is
// shown. The window catches at each handler's boundary and goes on.
#pragma once

#include <functional>
#include <string>

namespace pixolo {

// The text of the error box: the message, with a full stop added when its last
// character sorts after the full stop (so "...(.)" and "Vorgang abgebrochen."
// stay as they are, "Datei x kann nicht geöffnet werden" gets one).
std::string ErrorBoxText(std::string message);

// Runs body. A failure (a pixolo::Exception, any std::exception) is handed to
// show as the error box's text; EAbort is silent. Running out of memory shows
// the toolkit's out-of-memory text.
void RunGuarded(const std::function<void()>& body, const std::function<void(const std::string&)>& show);

}  // namespace pixolo
