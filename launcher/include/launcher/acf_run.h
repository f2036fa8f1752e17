// The command runner: starts a configuration's RUN commands, the user
// commands first and then the vendor commands, the last of which is
// normally the CAD application ("qrun").
//
// A command runs through the command interpreter as
//
//   /bin/sh -c 'COMMAND "$@"' sh ARGUMENT...
//
// COMMAND is the RUN text the installation wrote, so it is shell text. What
// comes from outside never is: the passed-on arguments (a model file from a
// download, a URL) and the launcher's own " -ppid <id>" and " -restart"
// arrive as arguments of their own, byte for byte. The values of the
// references a RUN text holds ("%NAME%", "{$NAME}") are handed over the same
// way and read back as quoted shell variables: they split into words at
// blanks where the reference stands outside quotes, as the text would, but
// a ';', '&', quote or "$(...)" in a value stays text.
//
// The log shows each command as the launcher's line: the expanded RUN text,
// a blank, the passed-on arguments, " -ppid <id>" (and " -restart") for the
// CAD application when restart-aware, and " &" when the launcher does not
// wait for it. A RUN text ending in '&' is never waited for; its '&' moves
// to the end of the logged line and the launcher, not the shell, leaves the
// process running.
#pragma once

#include "baselib/btkprocess.h"
#include "baselib/btkstring.h"
#include "btkxarray.h"
#include "launcher/acf_env.h"
#include "launcher/qsvcmdline.h"

struct qsvLaunch;

/// Recognises the CAD application anywhere in a command line.
constexpr const char* QSV_CAD_PATTERN = "*qrun*";

/// The interpreter script of an expanded command and the values its
/// references stand for, which go before the other arguments.
struct qsvShellCommand {
  btkString script;
  btkClassXArray<btkString> values;
};

/// The script for an expanded RUN text (see the file comment); a trailing
/// '&' is not part of it.
void qsvShellScript(const qsvExpansion& command, qsvShellCommand& out);

/// Runs one expanded command with the passed-on arguments
/// (ACF_File::RunCommand). 1 when it was skipped (its program does not
/// exist) or started without waiting; 0 when it failed to start or was
/// waited for. A waited-for last command ends the process with its exit
/// code. A command that fails to start is logged with the system's reason
/// ("ERROR: Unable to start the command: "); when it was to be waited for,
/// "ExitCode = -1" follows and, as the last command, it ends the process
/// with -1. A restart-aware start of the CAD application leaves its process
/// id in process_id and its process in qsvCadProcess.
int qsvRunCommand(const qsvExpansion& command, const qsvArguments& arguments, bool last, int wait,
                  int& process_id);

/// The CAD application started while restart-aware, held from its start
/// so that the main flow's wait watches this very child; not active when
/// none was started.
btkProcess& qsvCadProcess();

/// The launch step of the main flow: applies the chosen configuration, if
/// any, with its load point, wait flag and passed-on arguments.
int qsvLaunchChosen(qsvLaunch& run);
