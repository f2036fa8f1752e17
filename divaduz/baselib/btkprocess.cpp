// The process object: start, attach, alive test, waits, exit code, image name.
#include "baselib/btkprocess.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "plat/error.h"
#include "plat/process.h"
#include "plat/text.h"
#include "rtlcore/rtlcore.h"

btkProcess::DefaultStream btkProcess::StdStream;

btkProcess::IStream::~IStream() = default;
HANDLE btkProcess::IStream::InputHandle() const { return INVALID_HANDLE_VALUE; }
btkProcess::OStream::~OStream() = default;
HANDLE btkProcess::OStream::OutputHandle() const { return INVALID_HANDLE_VALUE; }

namespace {

// The base library's start (its ZEL_SANDBOX rule and the process services)
// must have run before the first child inherits our environment.
void start_base_library() {
  static std::once_flag once;
  std::call_once(once, [] { asyncore_once(); });
}

// Start flags to those of the process services, which swap 1 and 2.
int service_flags(int flags) {
  int mapped = flags & (BTK_PROC_SHELL | BTK_PROC_NO_INHERIT);
  if (flags & BTK_PROC_NEW_GROUP) mapped |= BTK_SPAWN_NEW_GROUP;
  if (flags & BTK_PROC_HIDDEN) mapped |= BTK_SPAWN_HIDDEN;
  return mapped;
}

// One command line that gives back exactly these arguments: every argument
// in double quotes, a quote inside written as two, backslashes doubled
// where a quote follows them. (The first argument knows no escapes, so a
// quote cannot be part of the program's name.) Quoting every argument this
// way keeps all of its text inside quoted runs, which the command-line
// normalisation of the process services leaves as they are.
bool quote_arguments(const std::vector<std::string>& args, std::string& line) {
  line.clear();
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& a = args[k];
    if (k > 0) line += ' ';
    line += '"';
    if (k == 0) {
      if (a.empty() || a.find('"') != std::string::npos) return false;
      line += a;
    } else {
      size_t slashes = 0;
      for (char c : a) {
        if (c == '\\') {
          ++slashes;
          continue;
        }
        if (c == '"') {
          line.append(slashes * 2, '\\');
          line += "\"\"";
        } else {
          line.append(slashes, '\\');
          line += c;
        }
        slashes = 0;
      }
      line.append(slashes * 2, '\\');
    }
    line += '"';
  }
  return !args.empty();
}

// The line must reach the child as exactly these arguments, byte for byte:
// also names that are not UTF-8 (they cross as plat::name_to_utf16 gives
// them). A line that would give anything else is refused.
bool line_keeps_arguments(const std::string& line, const std::vector<std::string>& args) {
  std::vector<std::u16string> split = plat::split_command_line(plat::name_to_utf16(line));
  if (split.size() != args.size()) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string back;
    if (!plat::name_to_bytes(split[i], back) || back != args[i]) return false;
  }
  std::vector<char> normalized(line.begin(), line.end());
  normalized.push_back(0);
  btk_command_normalize(normalized.data());
  return line == normalized.data();
}

// The interpreter of the flag-4 start: the first word of its command line.
bool interpreter_path(std::string& path) {
  char* text = btk_command_via_comspec(nullptr);
  if (text == nullptr) return false;
  std::vector<std::u16string> words = plat::split_command_line(plat::to_utf16(text));
  btk_free(text);
  if (words.empty() || words[0].empty()) return false;
  path = plat::to_utf8(words[0]);
  return true;
}

}  // namespace

// ---- starting ---------------------------------------------------------------

bool btkProcess::StreamHandles(IStream& in, OStream& out, OStream& err, HANDLE handles[3]) {
  handles[0] = handles[1] = handles[2] = INVALID_HANDLE_VALUE;
  if (&in != static_cast<IStream*>(&StdStream)) {
    handles[0] = in.InputHandle();
    if (handles[0] == INVALID_HANDLE_VALUE) {
      SetStatus(BTK_PROC_NO_INPUT_HANDLE);
      return false;
    }
  }
  if (&out != static_cast<OStream*>(&StdStream)) {
    handles[1] = out.OutputHandle();
    if (handles[1] == INVALID_HANDLE_VALUE) {
      SetStatus(BTK_PROC_NO_OUTPUT_HANDLE);
      return false;
    }
  }
  if (&err != static_cast<OStream*>(&StdStream)) {
    handles[2] = err.OutputHandle();
    if (handles[2] == INVALID_HANDLE_VALUE) {
      SetStatus(BTK_PROC_NO_ERROR_HANDLE);
      return false;
    }
  }
  return true;
}

bool btkProcess::Create(const char* line, const HANDLE handles[3], const char* directory, int flags) {
  start_base_library();
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD id = 0;
  if (!btk_process_create(&handle, &id, line, directory, handles[0], handles[1], handles[2],
                          service_flags(flags))) {
    SetStatus(BTK_PROC_NOT_STARTED);
    return false;
  }
  // A start over a held process lets that one run on but must not leak
  // its handle.
  if (active_) Close();
  handle_ = handle;
  process_id_ = id;
  exit_pending_ = 1;
  new_group_ = (flags & BTK_PROC_NEW_GROUP) ? 1 : 0;
  active_ = 1;
  return true;
}

bool btkProcess::Start(const char* command, IStream& in, OStream& out, OStream& err, const char* directory,
                       int flags) {
  HANDLE handles[3];
  if (!StreamHandles(in, out, err, handles)) return false;
  return Create(command, handles, directory, flags);
}

bool btkProcess::StartDefault(const char* command, const char* directory, int flags) {
  return Start(command, StdStream, StdStream, StdStream, directory, flags);
}

bool btkProcess::CreateFromArgs(const char* const* args, int count, const HANDLE handles[3], const char* directory,
                                int flags) {
  std::vector<std::string> argv;
  if (args == nullptr || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetStatus(BTK_PROC_NOT_STARTED);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (args[i] == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      SetStatus(BTK_PROC_NOT_STARTED);
      return false;
    }
    argv.emplace_back(args[i]);
  }
  std::string line;
  if (!quote_arguments(argv, line) || !line_keeps_arguments(line, argv)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetStatus(BTK_PROC_NOT_STARTED);
    return false;
  }
  return Create(line.c_str(), handles, directory, flags & ~BTK_PROC_SHELL);
}

bool btkProcess::StartArgs(const char* const* args, int count, IStream& in, OStream& out, OStream& err,
                           const char* directory, int flags) {
  HANDLE handles[3];
  if (!StreamHandles(in, out, err, handles)) return false;
  return CreateFromArgs(args, count, handles, directory, flags);
}

bool btkProcess::StartArgsDefault(const char* const* args, int count, const char* directory, int flags) {
  return StartArgs(args, count, StdStream, StdStream, StdStream, directory, flags);
}

bool btkProcess::StartShellArgs(const char* command, const char* const* args, int count, IStream& in,
                                OStream& out, OStream& err, const char* directory, int flags) {
  HANDLE handles[3];
  if (!StreamHandles(in, out, err, handles)) return false;
  if (command == nullptr || count < 0 || (count > 0 && args == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    SetStatus(BTK_PROC_NOT_STARTED);
    return false;
  }
  std::string shell;
  if (!interpreter_path(shell)) {
    SetLastError(ERROR_BAD_ENVIRONMENT);
    SetStatus(BTK_PROC_NOT_STARTED);
    return false;
  }
  // sh -c 'command "$@"' sh arg...: the arguments become $1, $2, ... and
  // the script refers to them only as quoted expansions.
  std::string script = std::string(command) + " \"$@\"";
  std::vector<const char*> argv = {shell.c_str(), "-c", script.c_str(), "sh"};
  for (int i = 0; i < count; ++i) argv.push_back(args[i]);
  return CreateFromArgs(argv.data(), static_cast<int>(argv.size()), handles, directory, flags);
}

bool btkProcess::StartShellArgsDefault(const char* command, const char* const* args, int count,
                                       const char* directory, int flags) {
  return StartShellArgs(command, args, count, StdStream, StdStream, StdStream, directory, flags);
}

// ---- attach, tests and waits ------------------------------------------------

bool btkProcess::Attach(DWORD process_id) {
  if (active_) {
    SetStatus(BTK_PROC_BUSY);
    return false;
  }
  start_base_library();
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!btk_process_open(&handle, process_id)) {
    SetStatus(BTK_PROC_NOT_STARTED);
    return false;
  }
  handle_ = handle;
  process_id_ = process_id;
  new_group_ = 0;
  active_ = 1;
  exit_pending_ = btk_process_waitable(handle) ? 1 : 0;
  return true;
}

bool btkProcess::IsRunning() { return active_ && btk_process_alive(handle_); }

bool btkProcess::Wait(int& exit_code) {
  if (!active_) {
    SetStatus(BTK_PROC_NOT_ACTIVE);
    return false;
  }
  if (!exit_pending_) {
    SetStatus(BTK_PROC_NOT_PENDING);
    return false;
  }
  int code = 0;
  if (!btk_process_wait(handle_, &code, false, true)) {
    SetStatus(BTK_PROC_BUSY);
    return false;
  }
  // The wait closed the handle.
  handle_ = INVALID_HANDLE_VALUE;
  exit_code_ = code;
  exit_code = code;
  exit_pending_ = 0;
  active_ = 0;
  return true;
}

bool btkProcess::WaitTimeout(int seconds, int microseconds) {
  ExitEvent event(this);
  return btkEvent::WaitOne(event, seconds, microseconds);
}

int btkProcess::GetImageName(btkString& name) {
  // Without a process the handle field may hold -1, which the system
  // reads as this process.
  if (!active_) return 1;
  WCHAR buffer[260];
  DWORD size = 260;
  if (!QueryFullProcessImageNameW(handle_, 0, buffer, &size)) return 1;
  name.AssignConverted(buffer);
  return size > 0 && name.Length() == 0 ? 1 : 0;
}

void btkProcess::Close() {
  if (active_) {
    int code = 0;
    if (exit_pending_ && btk_process_wait(handle_, &code, false, true))
      exit_code_ = code;  // it had ended; the wait closed the handle
    else
      btk_process_close(handle_);
  }
  // Without its handle the object holds no process any more.
  active_ = 0;
  exit_pending_ = 0;
  handle_ = nullptr;
  process_id_ = 0;
}

btkProcess::~btkProcess() {
  if (active_) btkProcess::Close();
  active_ = 0;
  handle_ = INVALID_HANDLE_VALUE;
}

// ---- the exit event ---------------------------------------------------------

void btkProcess::ExitEvent::Bind(btkProcess* process) {
  process_ = process;
  if (process == nullptr || !process->IsActive() || !process->ExitPending()) {
    handle_ = INVALID_HANDLE_VALUE;
    SetBase(nullptr);
    return;
  }
  handle_ = process->Handle();
  SetBase(new btkPROCESSEvent(handle_));
}

bool btkProcess::ExitEvent::Confirm() { return true; }

void btkProcess::ExitEvent::Prepare() {
  if (process_ != nullptr && process_->Handle() != handle_) Bind(process_);
}
