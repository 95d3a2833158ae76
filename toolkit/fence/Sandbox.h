// The fence the SVG drawing helper puts up around itself before it reads a
// byte of the document: kernel limits on CPU time and address space, no files
// written or cores dumped, no file descriptors but its own, and (where the
// machine has libseccomp) a system-call filter that refuses network, program
// starts, signals to others and every way of changing the file system.
// What the library would print goes nowhere; its warnings leave as
// `warning: MESSAGE` lines.
#pragma once

#include <cstdint>

namespace pixolo::fence {

struct TSandboxLimits {
  int CpuSeconds = 0;
  std::int64_t AddressSpaceBytes = 0;
};

// Call first thing in main, with standard input and output the toolkit's
// socket and standard error the toolkit's own. False when a limit could not be
// set: the helper must then not go on.
bool EnterSandbox(const TSandboxLimits& limits);

}  // namespace pixolo::fence
