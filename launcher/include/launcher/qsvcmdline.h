// The launcher's command line and installation directories.
//
// qsvParseCommandLine finds the launcher's own file and derives from it the
// bin directory (where the start-up configuration files lie), the load
// point (the installation root) and the application type; it sorts the
// arguments into the launcher's own input files and options and the
// arguments passed on to the CAD application, and builds the restart
// arguments. QSV_BIN_DIR, ZEL_DIRECTORY, ZORV_OPENWITH_FILE_PATH,
// ZORV_OPENWITH_IS_HND_FORMAT and R_QRUN_WAIT override the defaults; a
// variable counts as defined when the environment holds it, also empty.
#pragma once

#include "baselib/btkfsentry.h"
#include "baselib/btkstring.h"
#include "btkxarray.h"

/// Restart awareness: decided by the main flow, cleared by "-v",
/// "zel_wait", "-batch_mode" and R_QRUN_WAIT, and by the command runner.
extern bool qsvRestartAware;
/// Set by "-restart <directory>".
extern bool qsvRestarted;

/// The arguments passed on to the CAD application: the blank-separated text
/// that the log and the settings show (an argument with a blank in double
/// quotes), and each argument as it came, which is what a started command
/// receives, so that no argument is ever re-read as shell text.
struct qsvArguments {
  btkString text;
  btkClassXArray<btkString> list;
};

/// The outputs of qsvParseCommandLine, all owned by the caller.
struct qsvCommandLine {
  btkFSEntry loadPoint;    // installation root
  btkString applType;      // lower-cased file name of the launcher, no extension
  btkFSEntry binDir;       // the launcher's directory, or QSV_BIN_DIR
  btkFSEntry acfFile;      // the first ".kcf" argument naming an existing file
  btkFSEntry objFile;      // the first other existing file but ".txt"
  int wait = 0;            // 1 after "-v", "zel_wait" or R_QRUN_WAIT
  qsvArguments passedOn;   // for the CAD application
  btkFSEntry hndFile;      // the first ".hnd" argument naming an existing file, or the open-with file
  btkString url;           // the value after "-url"
  btkString restartArgs;   // every argument after the program, each followed by one blank
};

/// 1 on success; 0 when the launcher's own file cannot be located. That
/// file is argument 0 when it has a directory and names a file that is not
/// a link; otherwise (a start through PATH or a link) the running program's
/// file. Prints the usage and ends the process with 0 for "-h" or "-help".
int qsvParseCommandLine(int argc, char** argv, qsvCommandLine& out);
/// Prints the two usage lines to standard output.
void qsvUsage(const char* program);
/// Appends one argument (an empty one is ignored).
void qsvAppendArgument(qsvArguments& arguments, const char* argument);
/// Resolves a relative path: "~" against the home directory, leading "."
/// and ".." components against the current directory. With keep_relative
/// a path without such a component stays relative; without it, it is joined
/// to the current directory. An absolute path comes back unchanged.
btkFSEntry qsvMakeAbsolute(const char* path, bool keep_relative);
/// True when ZORV_OPENWITH_FILE_PATH is defined; the entry holds its value.
bool qsvGetOpenWithFile(btkFSEntry& entry);
/// True when ZORV_OPENWITH_IS_HND_FORMAT is defined.
bool qsvOpenWithIsHnd();
