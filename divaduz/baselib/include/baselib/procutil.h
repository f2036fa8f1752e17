// Small operating-system services of the base library: the process
// operations table and its defaults, starting a child process, splitting and
// normalising command lines, the command interpreter, socket readiness,
// environment get and set, directory enumeration, file modification times,
// and the traceback file and its header.
//
// Time values are in baselib/timeval.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "baselib/btkstring.h"
#include "plat/types.h"
#include "rtlcore/wrappers.h"

// ---- process operations -----------------------------------------------------

/// The process object calls these through one table, so that a recording
/// or replaying sandbox can put its own versions in their place.
struct btk_process_ops {
  bool (*kill)(HANDLE process);                    // ends it with exit code 2
  bool (*open)(HANDLE* out, DWORD process_id);     // all access, inheritable
  void (*close)(HANDLE process);
  bool (*console_break)(DWORD process_group);      // the break signal to a group
  bool (*can_signal)(HANDLE process);              // always true
  /// Without `wait` only tests; false while it runs. Otherwise stores the
  /// exit code (when asked) and closes the handle (when `close`).
  bool (*wait)(HANDLE process, int* exit_code, bool wait, bool close);
  bool (*running)(HANDLE process);                 // a zero wait times out
  bool (*recorded)(HANDLE process);                // always false
  HANDLE (*current_process)();
  DWORD (*current_process_id)();
};

extern btk_process_ops btk_process_ops_table;

/// Puts the defaults into the table.
void btk_process_ops_init();

// Calls through the table (the table is filled on first use).
bool btk_process_kill(HANDLE process);
bool btk_process_open(HANDLE* out, DWORD process_id);
void btk_process_close(HANDLE process);
bool btk_process_console_break(DWORD process_group);
bool btk_process_waitable(HANDLE process);
bool btk_process_wait(HANDLE process, int* exit_code, bool wait, bool close);
bool btk_process_alive(HANDLE process);  // running and not recorded
bool btk_process_recorded(HANDLE process);
HANDLE btk_process_current();
DWORD btk_process_id();

// ---- starting a process -----------------------------------------------------

constexpr int BTK_SPAWN_HIDDEN = 1;       // hide the window
constexpr int BTK_SPAWN_NEW_GROUP = 2;    // a new process group
constexpr int BTK_SPAWN_SHELL = 4;        // through the command interpreter
constexpr int BTK_SPAWN_NO_INHERIT = 8;   // no inherited or standard handles

/// Starts the command (normalised first) with the standard handles given
/// (-1: this process's own) in directory (null or empty: the caller's).
/// With BTK_SPAWN_SHELL and no interpreter (btk_shell_command) the last
/// error is ERROR_BAD_ENVIRONMENT. True when the process started.
bool btk_process_spawn(HANDLE* process, DWORD* process_id, const char* command, const char* directory,
                       HANDLE std_in, HANDLE std_out, HANDLE std_err, int flags);
inline bool btk_process_create(HANDLE* process, DWORD* process_id, const char* command, const char* directory,
                               HANDLE std_in, HANDLE std_out, HANDLE std_err, int flags) {
  return btk_process_spawn(process, process_id, command, directory, std_in, std_out, std_err, flags);
}

/// White-space runs outside quotes become one blank, leading and trailing
/// white space goes; text from a quote (double or single) to the next equal
/// quote is kept as it is. Changes command in place.
void btk_command_line_normalize(char* command);
inline void btk_command_normalize(char* command) { btk_command_line_normalize(command); }

/// Splits command in place into arguments separated by white space; an
/// argument that begins with a quote runs to the next equal quote (the quotes
/// dropped, white space inside them made blanks). A new null-terminated
/// array (btk_alloc) of pointers into command; count gets the number.
char** btk_command_line_split(char* command, int* count);

/// The command line that runs command through the command interpreter: the
/// interpreter, its switch "-c" and the command as one argument (without
/// it for null), in a new block (btk_alloc). The interpreter is COMSPEC,
/// or /bin/sh when COMSPEC is not set; null when COMSPEC is set empty.
char* btk_shell_command(const char* command);
inline char* btk_command_via_comspec(const char* command) { return btk_shell_command(command); }

// ---- sockets ----------------------------------------------------------------

/// select through the run time with a socket count of 64; a null time-out
/// waits without limit.
int btk_select_sockets(btk_socket_set* read, btk_socket_set* write, btk_socket_set* error,
                       const TIMEVAL* timeout);
void btk_fdset_add(btk_sock s, btk_socket_set* set);
void btk_fdset_clear(btk_socket_set* set);

bool btk_socket_readable(btk_sock s);
bool btk_socket_writable(btk_sock s);
/// Forever (2,147,483,647 seconds) waits without limit.
bool btk_socket_wait_readable(btk_sock s, int32_t seconds, int32_t microseconds);
bool btk_socket_recv(btk_sock s, char* buffer, int length, int* count, bool out_of_band);
bool btk_socket_send(btk_sock s, const char* buffer, int length, int* count, bool out_of_band);

// ---- pipes ------------------------------------------------------------------

/// Whether bytes wait in the pipe: false when a zero wait on it does not
/// succeed or the pipe cannot be looked into.
bool btk_pipe_bytes_available(HANDLE pipe);
/// Whether a key waits on the console input handle (it stays unread).
bool btk_console_read_key(HANDLE console);

// ---- environment ------------------------------------------------------------

/// False when unset; else value points at the run time's text.
bool btk_getenv_value(const char* name, const char** value);
/// Hands "name=value" in a new block to the run time's putenv, which keeps it.
bool btk_setenv_value(const char* name, const char* value);

// ---- directories and files --------------------------------------------------

/// A directory search through the run time's find functions.
struct btk_dir_state {
  intptr_t handle;     // -1 when nothing was found or the search is closed
  int pending;         // 1 while the first match waits to be handed out
  btk_finddata64_t data;
};

/// Starts the search of "<path>/*"; false for an empty path or a failure
/// other than "nothing found".
bool btk_dir_open(btk_dir_state* dir, const char* path);
/// 0 entry available, 2 no more entries, 1 error.
int btk_dir_next(btk_dir_state* dir);
const char* btk_dir_entry_name(btk_dir_state* dir);
void btk_dir_close(btk_dir_state* dir);
BOOL btk_handle_close(HANDLE handle);

/// Seconds since 1970 of the file's last change; false when it cannot be read.
bool btk_file_mtime(const char* path, int64_t* seconds);
/// The run time's 64-bit stat with the modification time from btk_file_mtime.
bool btk_stat_mtime(const char* path, btk_stat64_t* data);
/// A file time as seconds since 1970: UTC, or with local set through the
/// calendar and the C library's local time. -1 and false on failure.
bool btk_filetime_to_seconds(const FILETIME* time, int64_t* seconds, bool local);

// ---- crash reporting --------------------------------------------------------

/// The exception information handed to the traceback hook on this system:
/// a code in the Windows numbering (0xE06D7363 for an exception thrown by
/// the program, 0xC00000FD for a stack overflow) and a description.
struct btk_exception_info {
  DWORD code;
  const char* description;
};
constexpr DWORD BTK_EXCEPTION_CXX = 0xE06D7363u;
constexpr DWORD BTK_EXCEPTION_STACK_OVERFLOW = 0xC00000FDu;

/// The traceback file: "<cwd>/traceback.log", or with VRQ_TRACELOG_OPT=1
/// "<cwd>/traceback_%y_%m_%d_%H_%M.log"; built on first use.
const char* btk_traceback_file_name();
/// Hands the information to the traceback writer (btk_write_traceback, with
/// the stacks) with the file name and the calling thread's id; the run-time
/// core's traceback hook.
int btk_traceback_current_thread(void* info);
/// Installs btk_traceback_current_thread as the run-time core's traceback hook.
void btk_traceback_install();
/// Writes the header lines; missing texts print "NA" (the type "CRASH").
void btk_traceback_header(FILE* stream, const char* build_timestamp, const char* traceback_type,
                          const char* datecode, const char* machine_type, const char* process_id,
                          const char* release, const char* external_datecode, const char* product_title);
