// The process operations and their defaults, starting a child, command
// lines and the command interpreter, and the environment.
#include <cstring>
#include <string>
#include <vector>

#include "baselib/procutil.h"
#include "intl/conv.h"
#include "plat/console.h"
#include "plat/error.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "plat/text.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"

namespace {

// ---- the defaults of the process operations ---------------------------------

bool def_kill(HANDLE process) { return TerminateProcess(process, 2) != 0; }

// Asks for full access and an inheritable handle. On failure *out is left alone; on success the
// caller owns the handle and gives it back through btk_process_close().
bool def_open(HANDLE* out, DWORD process_id) {
  HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, TRUE, process_id);
  if (h == nullptr) return false;
  *out = h;
  return true;
}

void def_close(HANDLE process) { btk_CloseHandle(process); }

bool def_console_break(DWORD group) { return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, group) != 0; }

bool def_can_signal(HANDLE) { return true; }

// With wait false this is a poll, and false then means either still running or failed. The handle
// is closed only on the way to returning true, so after false the caller still owns it. The exit
// code is read before the close because it needs the handle, and it is converted to signed:
// 0xFFFFFFFF arrives as -1.
bool def_wait(HANDLE process, int* exit_code, bool wait, bool close) {
  if (WaitForSingleObject(process, wait ? INFINITE : 0) != WAIT_OBJECT_0) return false;
  if (exit_code != nullptr) {
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code) == 0) return false;
    *exit_code = static_cast<int>(code);
  }
  if (close) btk_CloseHandle(process);
  return true;
}

// A process handle becomes signalled when the process ends, so a timeout of a zero wait means it
// still runs. A failed wait also gives false.
bool def_running(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

bool def_recorded(HANDLE) { return false; }

// The entries are positional and must keep the order of the fields in btk_process_ops.
constexpr btk_process_ops kDefaults = {def_kill,    def_open,    def_close,   def_console_break,
                                       def_can_signal, def_wait, def_running, def_recorded,
                                       GetCurrentProcess, GetCurrentProcessId};

// A fixed list that does not depend on the locale. The splitter uses it byte by byte, while the
// normaliser uses the wide test below.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool is_wide_space(char16_t c) { return btk_iswspace(c) != 0; }

// The interpreter that stands where Windows has COMSPEC: the variable when
// set, else the system's shell, which (like COMSPEC on Windows) is always
// there. A variable set to nothing names no interpreter.
const char* interpreter() {
  const char* value = btk_getenv("COMSPEC");
  if (value == nullptr) return "/bin/sh";
  return value[0] != 0 ? value : nullptr;
}

// Copies the terminator too, hence the size plus one. The result is freed with btk_free(), and it
// is null when memory runs out.
char* dup_text(const std::string& s) {
  auto* p = static_cast<char*>(btk_alloc(s.size() + 1));
  if (p != nullptr) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

}  // namespace

// The btk_process_* functions below call through this table, so replacing an entry changes the
// operation for all their callers. The accesses take no lock.
btk_process_ops btk_process_ops_table = kDefaults;

// Puts the defaults back, dropping any replaced entries.
void btk_process_ops_init() { btk_process_ops_table = kDefaults; }

bool btk_process_kill(HANDLE process) { return btk_process_ops_table.kill(process); }
bool btk_process_open(HANDLE* out, DWORD process_id) { return btk_process_ops_table.open(out, process_id); }
void btk_process_close(HANDLE process) { btk_process_ops_table.close(process); }
bool btk_process_console_break(DWORD group) { return btk_process_ops_table.console_break(group); }
bool btk_process_waitable(HANDLE process) { return btk_process_ops_table.can_signal(process); }
bool btk_process_wait(HANDLE process, int* exit_code, bool wait, bool close) {
  return btk_process_ops_table.wait(process, exit_code, wait, close);
}
// A process counts as alive only if it runs and is not recorded. The default recorded operation
// answers false, so with the defaults the running test alone decides.
bool btk_process_alive(HANDLE process) {
  return btk_process_ops_table.running(process) && !btk_process_ops_table.recorded(process);
}
bool btk_process_recorded(HANDLE process) { return btk_process_ops_table.recorded(process); }
HANDLE btk_process_current() { return btk_process_ops_table.current_process(); }
DWORD btk_process_id() { return btk_process_ops_table.current_process_id(); }

// ---- command lines ----------------------------------------------------------

void btk_command_line_normalize(char* command) {
  if (command == nullptr || command[0] == 0) return;
  WCHAR* wide = nullptr;
  int length = 0;
  // When the conversion fails, the command is left exactly as it was.
  if (btk_native_to_wide_alloc(&wide, &length, command, -1) != 0 || wide == nullptr) {
    freemem(wide);
    return;
  }
  std::u16string out;
  const WCHAR* p = wide;
  while (*p != 0 && is_wide_space(*p)) ++p;
  // A run of white space is only remembered here and written as one blank before the next
  // character. Blanks at the end therefore vanish: "a   b  " becomes "a b".
  bool pending_blank = false;
  while (*p != 0) {
    if (is_wide_space(*p)) {
      pending_blank = true;
      ++p;
      continue;
    }
    if (pending_blank) out += u' ';
    pending_blank = false;
    // Quoted text is copied with its quotes and its inner spacing, so a  "b  c" becomes a "b  c".
    // Only the same kind of quote closes it, which lets one kind stand inside the other. An
    // unclosed quote runs to the end of the command.
    if (*p == u'"' || *p == u'\'') {
      WCHAR quote = *p;
      out += *p++;
      while (*p != 0 && *p != quote) out += *p++;
      if (*p == quote) out += *p++;
      continue;
    }
    out += *p++;
  }
  freemem(wide);
  // Only white space went, so the result fits where the command was.
  int capacity = static_cast<int>(std::strlen(command)) + 1;
  int used = 0;
  btk_wide_to_native_buf(command, capacity, &used, out.c_str(), static_cast<int>(out.size()));
}

// Splits in place: terminators are written into command and the array points into it, so command
// must be writable and outlive the array. The array itself is one block for btk_free(). It ends
// with a null pointer that *count leaves out: run "a b" c gives run, a b and c, with a count of 3.
// An empty command gives an array holding just the null, whereas a null command or a failed
// allocation gives null and a count of 0.
char** btk_command_line_split(char* command, int* count) {
  if (count != nullptr) *count = 0;
  if (command == nullptr) return nullptr;
  std::vector<char*> args;
  char* p = command;
  for (;;) {
    while (is_space(*p)) ++p;
    if (*p == 0) break;
    // The argument starts after the quote, so the quotes are not part of it, and an empty pair
    // yields an empty argument.
    if (*p == '"' || *p == '\'') {
      char quote = *p++;
      args.push_back(p);
      while (*p != 0 && *p != quote) {
        // Tabs and line breaks inside quotes become plain blanks; the length does not change.
        if (is_space(*p)) *p = ' ';
        ++p;
      }
      // The closing quote's place takes the terminator. At the end of the command the existing
      // terminator serves, and p must not step past it.
      if (*p == quote) *p++ = 0;
      continue;
    }
    args.push_back(p);
    while (*p != 0 && !is_space(*p)) ++p;
    if (*p != 0) *p++ = 0;
  }
  auto** array = static_cast<char**>(btk_alloc((args.size() + 1) * sizeof(char*)));
  if (array == nullptr) return nullptr;
  for (size_t i = 0; i < args.size(); ++i) array[i] = args[i];
  array[args.size()] = nullptr;
  if (count != nullptr) *count = static_cast<int>(args.size());
  return array;
}

// The command reaches the interpreter as the one argument after its switch,
// quoted so that the child's argument split gives it back unchanged.
char* btk_shell_command(const char* command) {
  const char* shell = interpreter();
  if (shell == nullptr) return nullptr;
  // The joining works on UTF-16 text, so the parts are converted on the way in and the finished
  // line is converted back to UTF-8. The caller frees the result with btk_free().
  std::vector<std::u16string> args = {plat::to_utf16(shell), u"-c"};
  if (command != nullptr) args.push_back(plat::to_utf16(command));
  return dup_text(plat::to_utf8(plat::join_command_line(args)));
}

// ---- starting a process -----------------------------------------------------

bool btk_process_spawn(HANDLE* process, DWORD* process_id, const char* command, const char* directory,
                       HANDLE std_in, HANDLE std_out, HANDLE std_err, int flags) {
  if (command == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The normaliser edits in place, so it needs a copy of the caller's constant text.
  char* line = btk_text_dup(command);
  if (line == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // This comes before the shell wrapping, so that it works on the command itself and not on the
  // quoting that btk_shell_command() adds around it.
  btk_command_line_normalize(line);
  if (flags & BTK_SPAWN_SHELL) {
    char* shell = btk_shell_command(line);
    btk_free(line);
    if (shell == nullptr) {
      SetLastError(ERROR_BAD_ENVIRONMENT);
      return false;
    }
    line = shell;
  }

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  const bool inherit = (flags & BTK_SPAWN_NO_INHERIT) == 0;
  // INVALID_HANDLE_VALUE marks a slot without a duplicate; the closing loop further down relies on
  // that.
  HANDLE prepared[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
  if (inherit) {
    const HANDLE given[3] = {std_in, std_out, std_err};
    const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
      // INVALID_HANDLE_VALUE from the caller means "use this process's own standard handle", while
      // null means the child gets none for that stream.
      HANDLE h = given[i] == INVALID_HANDLE_VALUE ? GetStdHandle(which[i]) : given[i];
      if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
      HANDLE dup = nullptr;
      // The child gets inheritable duplicates, so the caller's handles need not be inheritable and
      // their flags stay unchanged.
      if (DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &dup, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        prepared[i] = dup;
        any = true;
      }
    }
    // If nothing could be duplicated, the flag stays off and the three handle fields are not used.
    if (any) {
      startup.dwFlags |= STARTF_USESTDHANDLES;
      startup.hStdInput = prepared[0];
      startup.hStdOutput = prepared[1];
      startup.hStdError = prepared[2];
    }
  }
  if (flags & BTK_SPAWN_HIDDEN) {
    startup.dwFlags |= STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  // The new group's identifier is the child's process identifier, so *process_id can later be
  // passed to btk_process_console_break().
  DWORD creation = (flags & BTK_SPAWN_NEW_GROUP) ? CREATE_NEW_PROCESS_GROUP : 0;
  // An empty directory counts as none, and the child then starts in the current directory of this
  // process.
  const char* dir = directory != nullptr && directory[0] != 0 ? directory : nullptr;

  PROCESS_INFORMATION info{};
  // With no separate application name, the program is taken from the first part of line.
  BOOL ok = btk_CreateProcessA(nullptr, line, nullptr, nullptr, inherit ? TRUE : FALSE, creation, nullptr, dir,
                               &startup, &info);
  // Saved at once, because the freeing and closing below may overwrite the last error before it is
  // reported.
  DWORD error = GetLastError();
  btk_free(line);
  // The duplicates are closed whether or not the start worked. A write end of a pipe left open
  // here would keep its reader from ever seeing the end of the data.
  for (HANDLE h : prepared)
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!ok) {
    SetLastError(error);
    return false;
  }
  btk_CloseHandle(info.hThread);
  // The caller owns the handle it receives; without a place to put it, it is closed here and the
  // child runs on.
  if (process != nullptr) *process = info.hProcess;
  else btk_CloseHandle(info.hProcess);
  if (process_id != nullptr) *process_id = info.dwProcessId;
  return true;
}

// ---- pipes ------------------------------------------------------------------

bool btk_pipe_bytes_available(HANDLE pipe) {
  if (WaitForSingleObject(pipe, 0) != WAIT_OBJECT_0) return false;
  DWORD available = 0;
  // Peeking leaves the data in the pipe. A failed peek gives the same answer as an empty pipe.
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
  return available > 0;
}

// A terminal delivers nothing but keys: the window, mouse and focus events
// that Windows queues beside them and that would be read and dropped here
// do not exist, so input waiting on the handle is a key.
bool btk_console_read_key(HANDLE console) { return WaitForSingleObject(console, 0) == WAIT_OBJECT_0; }

// ---- environment ------------------------------------------------------------

bool btk_getenv_value(const char* name, const char** value) {
  // *value is written only when the variable is found, so a caller's default survives. The text is
  // not copied here and is not the caller's to free.
  if (name == nullptr) return false;
  const char* v = btk_getenv(name);
  if (v == nullptr) return false;
  if (value != nullptr) *value = v;
  return true;
}

bool btk_setenv_value(const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return false;
  size_t n = std::strlen(name), m = std::strlen(value);
  // The two extra bytes are for the equals sign and the terminator: name "A" with value "1" takes
  // 4 bytes.
  auto* block = static_cast<char*>(btk_alloc(n + m + 2));
  if (block == nullptr) return false;
  std::memcpy(block, name, n);
  block[n] = '=';
  std::memcpy(block + n + 1, value, m + 1);
  int result = btk_putenv(block);
  // The run time copies the assignment, so the block is not kept.
  btk_free(block);
  return result == 0;
}
