// The launcher's entry and main flow.
#include "launcher/qsvmain.h"

#include <cstdio>

#include "baselib/outchan.h"
#include "baselib/procutil.h"
#include "baselib/win32entry.h"
#include "launcher/acf_run.h"
#include "launcher/qsvchoose.h"
#include "launcher/qsvlog.h"
#include "launcher/qsvlogerr.h"
#include "launcher/qsvrestart.h"
#include "plat/sysinfo.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"

namespace {

// ---- the steps, in their order ----------------------------------------------

// Every later statement reaches the launcher log.
int qsvStartLog(qsvLaunch&) {
  btk_outchan_set_sink(0, qsvLogSink);
  qsvLogBanner();
  return QSV_GO_ON;
}

// Any value of VRQ_SUPPRESS_RESTART_AWARE, also an empty one, suppresses.
int qsvDecideRestartAwareness(qsvLaunch&) {
  const char* value = nullptr;
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  const bool major6 = btk_get_version_ex(&version) != 0 && version.dwMajorVersion >= 6;
  // The restart service must exist as well: Linux has none.
  qsvRestartAware =
      !btk_getenv_value("VRQ_SUPPRESS_RESTART_AWARE", &value) && major6 && qsvRestartServiceAvailable();
  return QSV_GO_ON;
}

int qsvLocateInstallation(qsvLaunch& run) {
  if (qsvParseCommandLine(run.argc, run.argv, run.cmd) != 0) return QSV_GO_ON;
  // The system's own box, which needs no toolkit; without a display its
  // caption and text go to standard error.
  btk_MessageBox(nullptr,
                 "Unable to determine the installation directory.\nPlease start the application using the "
                 "shortcut(s)\nprovided in the Start menu",
                 "Fatal Error", MB_ICONWARNING);
  return 1;
}

int qsvKeepForUiSetUp(qsvLaunch& run) {
  qsvProcessValues& kept = qsvKept();
  kept.argc = run.argc;
  kept.argv = run.argv;
  kept.loadPoint = run.cmd.loadPoint;
  qsvLog() << "Using Loadpoint: [" << run.cmd.loadPoint << "]";
  return QSV_GO_ON;
}

int qsvCheckBinDir(qsvLaunch& run) {
  if (!run.cmd.binDir.IsEmptyOrDrive()) return QSV_GO_ON;
  qsvLogError() << "Exiting because Bin dir is empty: " << run.cmd.binDir;
  return -1;
}

using qsvStep = int (*)(qsvLaunch& run);

constexpr qsvStep kSteps[] = {
    qsvStartLog,
    qsvDecideRestartAwareness,
    qsvLocateInstallation,
    qsvKeepForUiSetUp,
    qsvSetStartSettings,
    qsvCheckBinDir,
    qsvReadHandOverFile,
    qsvReadNamedConfiguration,
    qsvListConfigurations,
    qsvSetConnectSetting,
    qsvChooseByHandOver,
    qsvChooseSingle,
    qsvChooseNamed,
    qsvCheckUrl,
    qsvGiveLaunchSettings,
    qsvPreLaunchStep,
    qsvNoConfiguration,
    qsvChooseInDialog,
    qsvRestartWindowStep,
    qsvLaunchChosen,
    qsvWaitForApplicationStep,
};

}  // namespace

qsvProcessValues& qsvKept() {
  static qsvProcessValues kept;
  return kept;
}

int qsvMain(int argc, char** argv) {
  qsvLaunch run;
  run.argc = argc;
  run.argv = argv;
  qsvLogErrorsForget();
  for (qsvStep step : kSteps) {
    const int code = step(run);
    if (code == QSV_GO_ON) continue;
    // Without a log the reason would be lost.
    if (code != 0) qsvLogErrorsToStderr();
    qsvLogErrorsForget();
    return code;
  }
  qsvLogErrorsForget();
  qsvLog() << "Exiting with exit code = " << run.exitCode;
  return run.exitCode;
}

int qsvWinMain(HINSTANCE instance, HINSTANCE previous, int argc, char** argv) {
  btk_setvbuf(btk_stdout(), nullptr, _IONBF, 0);
  btk_setvbuf(btk_stderr(), nullptr, _IONBF, 0);
  qsvProcessValues& kept = qsvKept();
  kept.instance = instance;
  kept.previous = previous;
  // The vector is the one the system built for the process: splitting a
  // joined command line again would lose quotes inside arguments.
  return qsvMain(argc, argv);
}
