// The static start, in the order of the program's initialisers. What the
// initialisers make that belongs to a library not built yet, or that exists
// only because of Windows, is named where it would stand:
//
//   toolkit interface object   qsvUi(): null until the toolkit module is loaded for a dialog
//   storage-client maps, temporary-name registry and event   with the storage client (not built)
//   base-library containers, mutexes, guards and events      made by their owners on first use
//   poller threads, socket and message transports,
//   BTK_MTP_JUMBO_MSG_SIZE (default 4096)                     with the message transport (not built)
//   critical section with spin count 10                       no spin counts: pthread mutexes
//   CryptoAPI random source                                   disappears: the system's random source needs no context
//   new event kinds of the legacy dispatcher                  taken by the event classes that use them
//   WSAStartup / WSACleanup                                   disappears: BSD sockets need no start
//   process heap handle                                       disappears: the memory manager needs none
//   operating-system version flag                             read when asked (btk_get_version_ex)
//   KERNEL32 condition-variable and slim-lock lookups,
//   BTK_USE_NATIVE_SRWLCK                                      disappear: platform/ always has both
#include "launcher/qsvstatic.h"

#include <cstdlib>
#include <mutex>

#include "baselib/btklog.h"
#include "baselib/procutil.h"
#include "baselib/sandbox.h"
#include "baselib/sysinfo.h"
#include "coreservices/dbg.h"
#include "intl/i18n.h"
#include "launcher/qsvmain.h"
#include "rtlcore/rtlcore.h"

namespace {

void start() {
  // A use of the run time with the traceback hook; the fatal-signal reporter
  // is what writes a crash's report and stack trace here.
  btk_traceback_install();
  dbg_crash_reporter_install();
  // The older text layer's reports, messages and run mode go through the
  // core services; the base library's start below adds its statics guard.
  dbg_ctw_services_start();
  // The base library's module start: a use of the run time, the clock and
  // the "asyncore" notifications.
  asyncore_once();
  // ZEL_SANDBOX=true never reaches a child as true.
  btkSbUseSandbox();
  std::atexit(btk_sandbox_release);
  // Text conversion beyond ASCII (paths, arguments, messages).
  i18n_static_start();
  rtlcore_once();
  // The "event log" logger of area "zelvo" becomes the starting thread's
  // current logger. The log manager's exit clean-up drops that reference,
  // so none is kept here to drop again.
  btkLogger* event_log = btk_log_manager(nullptr)->GetLogger("zelvo", "event log", nullptr);
  if (btkLogger* previous = btk_log_set_current_logger(event_log)) previous->Release();
  if (event_log != nullptr) event_log->Release();
  // The load point's entry, empty until the command line is parsed.
  qsvKept();
}

}  // namespace

void qsvStaticStart() {
  static std::once_flag once;
  std::call_once(once, start);
}
