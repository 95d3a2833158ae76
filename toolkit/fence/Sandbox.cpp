#include "toolkit/fence/Sandbox.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#ifdef PIXOLO_HAVE_SECCOMP
#include <seccomp.h>
#endif

namespace pixolo::fence {

namespace {

// Where `warning:` lines go: the toolkit's standard error, kept aside before
// descriptor 2 is sent to /dev/null (panic texts and raw library output).
constexpr int kWarningsDescriptor = 3;

// A limit can only be lowered: under a tighter one the program was started
// with (ulimit -v, a test's bounded run), that one stays.
bool SetLimit(int resource, rlim_t soft, rlim_t hard) {
  rlimit current{};
  if (::getrlimit(resource, &current) != 0) return false;
  const rlimit limit{std::min(soft, current.rlim_max), std::min(hard, current.rlim_max)};
  return ::setrlimit(resource, &limit) == 0;
}

bool SetLimit(int resource, rlim_t value) {
  return SetLimit(resource, value, value);
}

bool SetCpuLimit(int seconds) {
  // The soft limit sends SIGXCPU, which ends the helper; the hard one a second
  // later kills it should anything catch that.
  return SetLimit(RLIMIT_CPU, static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds) + 1);
}

bool QuietStandardError() {
  if (::dup2(2, kWarningsDescriptor) != kWarningsDescriptor) return false;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0 || ::dup2(null, 2) != 2) return false;
  ::close(null);
  return true;
}

// Descriptors the program that started us left open are none of our business.
void CloseInheritedDescriptors() {
  ::syscall(SYS_close_range, kWarningsDescriptor + 1, ~0U, 0);
}

GLogWriterOutput WriteWarning(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) == 0)
    return G_LOG_WRITER_HANDLED;
  std::string line = "warning: ";
  for (gsize i = 0; i < count; ++i)
    if (std::string_view(fields[i].key) == "MESSAGE")
      line += fields[i].length < 0 ? std::string(static_cast<const char*>(fields[i].value))
                                   : std::string(static_cast<const char*>(fields[i].value),
                                                 static_cast<std::size_t>(fields[i].length));
  line += '\n';
  [[maybe_unused]] const ssize_t written = ::write(kWarningsDescriptor, line.data(), line.size());
  return G_LOG_WRITER_HANDLED;
}

#ifdef PIXOLO_HAVE_SECCOMP
// Refused with EPERM rather than killed: fontconfig, for one, tries to write
// its cache and goes on without it.
constexpr std::array kRefusedCalls{
    "socket",
    "socketpair",
    "connect",
    "bind",
    "listen",
    "accept",
    "accept4",
    "execve",
    "execveat",
    "fork",
    "vfork",
    "ptrace",
    "kill",
    "process_vm_readv",
    "process_vm_writev",
    "creat",
    "mkdir",
    "mkdirat",
    "unlink",
    "unlinkat",
    "rename",
    "renameat",
    "renameat2",
    "rmdir",
    "link",
    "linkat",
    "symlink",
    "symlinkat",
    "chmod",
    "fchmod",
    "fchmodat",
    "chown",
    "fchown",
    "lchown",
    "fchownat",
    "truncate",
    "ftruncate",
    "mount",
    "umount2",
    "setuid",
    "setgid",
    "setreuid",
    "setregid",
    "bpf",
    "perf_event_open",
    "io_uring_setup",
    "keyctl",
    "add_key",
    "request_key",
    "init_module",
    "finit_module",
    "reboot",
    "swapon",
    "pivot_root",
    "chroot",
    "unshare",
    "setns",
    "memfd_create",
    "name_to_handle_at",
    "open_by_handle_at",
};

bool AddRefusal(scmp_filter_ctx filter, const char* name) {
  const int call = seccomp_syscall_resolve_name(name);
  if (call == __NR_SCMP_ERROR) return true;  // not on this architecture
  return seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0) == 0;
}

// Opening for writing, creating or truncating: refused whatever the path.
bool RefuseWritingOpens(scmp_filter_ctx filter) {
  for (const unsigned flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC}) {
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 1,
                         SCMP_A2(SCMP_CMP_MASKED_EQ, flag, flag)) != 0)
      return false;
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(open), 1,
                         SCMP_A1(SCMP_CMP_MASKED_EQ, flag, flag)) != 0)
      return false;
  }
  return true;
}

bool InstallCallFilter() {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr) return false;
  bool ok = RefuseWritingOpens(filter);
  for (const char* name : kRefusedCalls) ok = ok && AddRefusal(filter, name);
  // seccomp_load sets no_new_privs first, which it needs without privileges.
  ok = ok && seccomp_load(filter) == 0;
  seccomp_release(filter);
  return ok;
}
#else
bool InstallCallFilter() {
  return true;
}
#endif

}  // namespace

bool EnterSandbox(const TSandboxLimits& limits) {
  if (!QuietStandardError()) return false;
  CloseInheritedDescriptors();
  g_log_set_writer_func(WriteWarning, nullptr, nullptr);
  const bool limited = SetCpuLimit(limits.CpuSeconds) &&
                       SetLimit(RLIMIT_AS, static_cast<rlim_t>(limits.AddressSpaceBytes)) &&
                       SetLimit(RLIMIT_FSIZE, 0) && SetLimit(RLIMIT_CORE, 0) && SetLimit(RLIMIT_NOFILE, 256);
  return limited && InstallCallFilter();
}

}  // namespace pixolo::fence
