// The launcher's entry and main flow.
//
// qsvWinMain is the program's entry; qsvMain runs one start as a fixed
// sequence of steps, each reading what the earlier ones left in the start's
// state (qsvLaunch) and either letting the start go on or ending it with
// its exit code:
//
//   0   usage shown, work handed to a running session, normal end
//   1   the launcher's own location unknown, chooser cancelled
//   -1  bin directory empty, hidden restart window not made (255 here)
//   -2  widget toolkit not started (254)
//   -3  no configuration available (253)
//   the CAD application's exit code in wait mode
#pragma once

#include "baselib/btkfsentry.h"
#include "launcher/acf_file.h"
#include "launcher/ezprop.h"
#include "launcher/qsvcmdline.h"
#include "plat/types.h"

/// The state of one start.
struct qsvLaunch {
  int argc = 0;
  char** argv = nullptr;
  qsvCommandLine cmd;     // command line and installation directories
  int exitCode = 0;       // the launcher exit code of a normal end
  EzPropSet settings;     // handed to the pre-launch step: "Obj", "Lp", "hnd_file",
                          // "hnd_mode", "ZelvoConnect", "ApplType", "url"
  EzPropSet hndProps;     // the hand-over file's key=value contents
  int typeFromHnd = 0;    // 1 when the hand-over file's "hnd_type" set the application type
  ACF_FileList configurations;  // those of the bin directory named like the application type
  ACF_File* chosen = nullptr;   // one of configurations, or none
  btkString url;          // from "-url" or the hand-over file; emptied when illegal
  int launchApp = 1;      // cleared when the work was handed to a running session
};

/// A step's answer when the start goes on.
constexpr int QSV_GO_ON = -0x7fffffff;

/// The program's entry: standard output and error unbuffered, the instance
/// handles kept, then qsvMain with the argument vector the system gave the
/// process. The result is the process exit code.
int qsvWinMain(HINSTANCE instance, HINSTANCE previous, int argc, char** argv);
/// One start; the exit code.
int qsvMain(int argc, char** argv);

/// What the start keeps for the launcher's UI set-up: the argument count
/// and vector, the load point and the two instance handles.
struct qsvProcessValues {
  int argc = 0;
  char** argv = nullptr;
  btkFSEntry loadPoint;
  HINSTANCE instance = nullptr;
  HINSTANCE previous = nullptr;
};
qsvProcessValues& qsvKept();
