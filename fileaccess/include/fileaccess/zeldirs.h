// Keyed directory lists and the error log file.
//
// Seven numbered lists (keys 1 to 7) of directories in which text files of
// one kind are looked for (the API runtime registers the application's
// text, menu, help and resource directories under keys 1, 2, 4 and 7), and
// "msgerror.txt" in the current directory, to which the message catalogs
// append the errors they meet while loading.
#pragma once

#include <cstdio>

#include "plat/types.h"

/// Keys run from 1 to this.
constexpr int ZEL_DIRS_KEYS = 7;

/// Appends the path (at most 259 units) to the list of key unless an equal
/// path is there. 1; 0 for a key outside 1 to 7 or a null or overlong path.
int zel_dirs_add(int key, const WCHAR* path);
/// Removes the equal path from the list of key. 1 when one was removed.
int zel_dirs_remove(int key, const WCHAR* path);
/// Looks for name (may be null or empty: the directory itself) in the
/// directories of key, in list order; a candidate counts when its status
/// can be read or the any-case existence test finds it. The first found
/// full name goes to out (260 units, may be null). 1 when found.
int zel_dirs_find(const WCHAR* name, int key, WCHAR* out);
/// Opens name for reading (zel_fopen_wide "r"), else the file zel_dirs_find
/// finds under key. Nothing opened and report set: "Could not find file"
/// is printed and appended to the error log, which is then closed.
FILE* zel_dirs_fopen(const WCHAR* name, int key, int report);

/// Sets the errors-written flag and appends text to "msgerror.txt" in the
/// user's state folder (opened on first use, kept open; a new file mode
/// 0600, never through a link: plat::append_state_file). 1, or 0 when the
/// file cannot be opened.
int msg_append_error(const WCHAR* text);
/// Closes the error log; the next append opens it again.
void msg_close_error_log();
/// The errors-written flag, and its reset.
int msg_errors_written();
void msg_clear_errors_written();
