// Child processes, process handles and the process's own identity.
//
// A child is started with posix_spawn from an argument vector: the command
// line is split by the Windows C run-time's rules and never passes through a
// shell. Each process handle holds a pidfd, so it is waited on like any other
// object; a child that ends is reaped at once and keeps its exit code, which
// is 128 + signal number for a death by signal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "plat/show_window.h"
#include "plat/types.h"

constexpr DWORD STILL_ACTIVE = 259;

constexpr DWORD DEBUG_PROCESS = 0x00000001;
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

constexpr DWORD CTRL_C_EVENT = 0;
constexpr DWORD CTRL_BREAK_EVENT = 1;

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // the child's main thread: signalled when the child ends
  DWORD dwProcessId;
  DWORD dwThreadId;  // equal to the process id, as Linux numbers main threads
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

/// Starts a child. The program is `application` when given (a path, taken
/// against the caller's directory when relative), else the first argument of
/// `command_line` (a name without '/' is looked up in PATH); no ".exe" is added.
/// With STARTF_USESTDHANDLES, each standard handle is the given handle's
/// descriptor, or /dev/null for a null handle; otherwise the child shares the
/// caller's. CREATE_NEW_PROCESS_GROUP makes the child lead a process group of
/// its own. DETACHED_PROCESS leaves the child to init in a session of its
/// own (never a zombie of ours; its exit code cannot be known), standard
/// input /dev/null unless handles are given. `environment` is a block of "name=value" texts ending with an
/// empty one (UTF-16 with CREATE_UNICODE_ENVIRONMENT, else UTF-8).
/// Does not: create consoles or windows, start suspended (ERROR_NOT_SUPPORTED),
/// pass handles other than the three standard ones (inherit_handles is ignored).
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_sa,
                    LPSECURITY_ATTRIBUTES thread_sa, BOOL inherit_handles, DWORD flags,
                    LPVOID environment, LPCWSTR current_directory, LPSTARTUPINFOW startup,
                    LPPROCESS_INFORMATION info);
/// As CreateProcessW with texts of bytes: arguments, program and directory
/// reach the child byte for byte (the W form takes bytes that are not UTF-8
/// as plat::name_to_utf16 gives them).
BOOL CreateProcessA(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES process_sa,
                    LPSECURITY_ATTRIBUTES thread_sa, BOOL inherit_handles, DWORD flags,
                    LPVOID environment, LPCSTR current_directory, LPSTARTUPINFOA startup,
                    LPPROCESS_INFORMATION info);

/// STILL_ACTIVE while the process runs, then its exit code. For a process
/// that is not our child the code cannot be known once it has ended:
/// FALSE with ERROR_NOT_SUPPORTED.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
/// Kills the process (SIGKILL, or _exit for the current process); a child
/// killed this way reports exit_code. FALSE with ERROR_ACCESS_DENIED when it
/// has already ended.
BOOL TerminateProcess(HANDLE process, UINT exit_code);
/// A handle on a running process; access rights and inheritance are not
/// enforced. A child of ours yields its one shared state (exit code
/// included). FALSE-like null with ERROR_INVALID_PARAMETER for no such process.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD process_id);
/// The kernel's process id.
DWORD GetCurrentProcessId();
/// The pseudo handle (HANDLE)-1; needs no closing and cannot be waited on here.
HANDLE GetCurrentProcess();
/// The full path of the process's executable, recorded when the handle was
/// made (so it stays known after the process ends). size is in units with
/// the terminator on input, without it on output. Flags are ignored.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR name, PDWORD size);
/// Sends SIGINT to every process of the group (0: our own group). Windows'
/// break and Ctrl+C events have no separate Linux meaning.
BOOL GenerateConsoleCtrlEvent(DWORD ctrl_event, DWORD process_group_id);

/// The process's arguments joined into one Windows command line (see
/// plat::join_command_line); the same pointer on every call.
LPWSTR GetCommandLineW();
LPSTR GetCommandLineA();

namespace plat {

/// Splits a command line as the Windows C run-time does: blanks and tabs
/// separate; in the first argument only quotes matter; elsewhere 2n
/// backslashes before a quote give n and toggle quoting, 2n+1 give n and a
/// literal quote, and "" inside quotes is a literal quote.
std::vector<std::u16string> split_command_line(std::u16string_view line);
/// Quotes arguments so that split_command_line gives them back unchanged.
std::u16string join_command_line(const std::vector<std::u16string>& args);

/// A child as the C run time's spawn and exec families start it: exactly
/// this argument vector, no command line in between.
struct ChildStart {
  std::string program;  // a name without '/' is looked up in PATH when search_path
  bool search_path = false;
  std::vector<std::string> args;
  const std::vector<std::string>* environment = nullptr;  // "name=value" texts; null: ours
};
/// Starts the child with our standard streams and default signal handling;
/// answers its process id, which the caller reaps (wait_child or
/// release_child). -1 with errno (ENOENT, EACCES, E2BIG ...) when it cannot
/// start. Does not fall back to /bin/sh for a file without a format.
long start_child(const ChildStart& start);
/// As start_child, and the child keeps the given descriptors of ours open
/// under the same numbers (they alone lose close-on-exec, in the child
/// only). -1 with EBADF when one is not open.
long start_child_inheriting(const ChildStart& start, const std::vector<int>& descriptors);
/// Waits for a child from start_child and answers its exit code (128 + the
/// signal number for a death by signal); -1 with errno. Does not return early.
int wait_child(long pid);
/// Leaves a child from start_child to be reaped once it ends, by this
/// layer, so that it never stays a zombie. Does not wait.
void release_child(long pid);
/// Runs the program in place of this process, with the environment read
/// under the environment lock when none is given; returns only on failure:
/// -1 with errno. Does not start a new process, as Windows does.
int replace_process(const ChildStart& start);
/// Starts "/bin/sh -c command" with a pipe to its standard input (mode "w")
/// or from its standard output (mode "r"). Null with errno on failure.
/// Does not take the C library's other mode letters.
FILE* open_command_stream(const char* command, const char* mode);
/// Closes a stream from open_command_stream and waits for its shell: the
/// raw wait status; -1 with ECHILD for any other stream (left open).
int close_command_stream(FILE* stream);

/// What the children this process has reaped used between them since it
/// started: processor time (user and system) and page faults (minor and
/// major). A child counts once it has been waited for.
struct ChildrenUsage {
  int64_t cpu_microseconds = 0;
  int64_t page_faults = 0;
};
ChildrenUsage reaped_children_usage();

/// The ids of the processes running on this machine.
std::vector<long> running_processes();
/// The argument vector the process was started with; empty when it has
/// ended or is not ours to look at.
std::vector<std::string> process_arguments(long pid);
/// The write calls (write, writev and their kin; sends on a socket are not
/// among them) the process has made since it started; -1 when that cannot
/// be told (no such process, or not ours to look at).
int64_t process_write_calls(long pid);
/// How often the threads of the process have given up the processor since
/// they started, summed over its threads: `waits` to wait for something
/// (each one a wake-up later), `preempted` while they could still run.
/// Both -1 when that cannot be told (no such process, or not ours).
struct ProcessSwitches {
  int64_t waits = -1;
  int64_t preempted = -1;
};
ProcessSwitches process_switches(long pid);

}  // namespace plat
