// Detached background commands, started and forgotten.
//
// The shell form runs "/bin/sh -c" with the format's own text; every string
// value of the format reaches the shell as a positional parameter ("$1",
// "$2", ...), never as shell syntax. The direct form splits its line by the
// Windows rules, each string value staying whole inside its argument, and
// starts the program in TMP when that is a writable directory. Children get
// a session of their own and are never waited for.
#pragma once

/// Formats (printf style, 2,048 bytes at most) and runs the command through
/// /bin/sh. Nonzero when the process was created; 0 for a bad format
/// (reported "bad format %s") or a failed start.
int zel_exec_background_shell(const char* format, ...);
/// The same formatting, then a direct start (standard streams /dev/null).
int zel_start_background_process(const char* format, ...);
/// The common start of a ready command: shell syntax when through_shell,
/// else a Windows command line. Nonzero when created.
int zel_exec_background(const char* command, bool through_shell, bool in_temp_dir);
/// The command with its program path quoted when that holds a blank (see
/// zel_quote_path); *out is from getmem, the caller frees it. 0, or 2 for a
/// null argument or no memory.
int zel_quote_command(const char* command, char** out);
/// A path with a blank and no double quote wrapped in double quotes, any
/// other copied. 0, or 2 when out is null or no memory is left.
int zel_quote_path(const char* path, char** out);
/// The path names an existing file, not a directory, that may be run.
bool zel_is_runnable_file(const char* path);
