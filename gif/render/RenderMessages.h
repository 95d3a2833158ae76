// The progress text of a frame build. The render side's failure texts stand
// with the others in gif/model/GIFMessages.h, where RaiseGIFError finds them.
#pragma once

namespace pixolo::gifmsg {

inline constexpr const char* sRendering = "Rendering...";

}  // namespace pixolo::gifmsg
