// The launcher log: the sink of output channel 0, the opening banner and
// the statement helper.
#include "launcher/qsvlog.h"

#include <cstring>

#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "coreservices/buildinfo.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"

namespace {

// Fixed by the first message for the rest of the process.
struct LogState {
  bool first = true;
  bool logging = false;
  bool echo = false;
  btkString path;
};

LogState& state() {
  static LogState s;
  return s;
}

bool defined(const char* name, const char** value = nullptr) {
  const char* v = nullptr;
  const bool is = btk_getenv_value(name, &v);
  if (value != nullptr) *value = is ? v : nullptr;
  return is;
}

void to_stderr(const char* what, const btkString& path) {
  btk_fprintf(btk_stderr(), "%s%s\n", what, path.Text());
}

constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The directory part of QSV_LOG, made when missing; a bare file name lies
// in the current directory, which exists.
bool log_directory_ready(const char* value) {
  btkFSEntry file(value);
  if (file.IsEmpty()) return false;
  btkFSEntry directory = file.GetParent();
  if (directory.IsEmpty() || directory.IsDirectory()) return true;
  return directory.CreateDirectory(true) || directory.IsDirectory();
}

btkString default_path() {
  btkFSEntry home;
  if (!btk_home_dir(&home) || home.IsEmpty()) return btkString();
  return btkFSEntry::MakeChild(home, "hovelmark.log").GetPath();
}

// The first message: reads the environment and starts a new log.
void start(LogState& s) {
  s.first = false;
  s.path = default_path();
  const char* value = nullptr;
  if (defined("QSV_LOG", &value)) {
    s.logging = true;
    if (log_directory_ready(value)) s.path = value;
  } else if (defined("QSV_DEBUG") || defined("HOVELMARK_LOG")) {
    s.logging = true;
  }
  if (defined("QSV_COUTHOOK")) s.echo = true;
  if (!s.logging) return;

  const btkWString wide(s.path);
  // Removes a file or a link, never a directory: an old log that cannot be
  // removed is not ours to write.
  bool removed = true;
  if (!DeleteFileW(wide.Text())) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      removed = false;
      to_stderr(" ERROR: Unable to initialize logfile: ", s.path);
    }
  }
  // Created exclusively: a link put at the name since is not followed.
  HANDLE file = INVALID_HANDLE_VALUE;
  if (removed && !s.path.IsEmpty()) {
    file = CreateFileW(wide.Text(), FILE_APPEND_DATA, kShare, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) {
    s.logging = false;
    to_stderr(" ERROR: Unable to write to: ", s.path);
    return;
  }
  CloseHandle(file);
  btk_fprintf(btk_stdout(), "%s LogFile: %s\n", QSV_PROGRAM_TITLE, s.path.Text());
}

void append(const btkString& path, const char* text) {
  const btkWString wide(path);
  HANDLE file = CreateFileW(wide.Text(), FILE_APPEND_DATA, kShare, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;  // the message is lost
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

void qsvLogSink(const char* text) {
  LogState& s = state();
  if (s.first) start(s);
  if (text == nullptr) return;
  if (s.echo) {
    btk_fputs(text, btk_stdout());
    btk_fflush(btk_stdout());
  }
  if (s.logging) append(s.path, text);
}

bool qsvLogIsOpen() { return !state().first && state().logging; }

void qsvLogBanner() {
  static constexpr char kDashes[] = " -------------------------------------------- ";
  static constexpr char kWelcome[] = " |     Welcome to VRQ Zelvo (Hovelmark)     | ";
  static_assert(sizeof kDashes - 1 == 46 && sizeof kWelcome - 1 == 46);

  qsvLog();
  qsvLog() << kDashes;
  qsvLog() << kWelcome;
  qsvLog() << kDashes;

  btkString now;
  btkTime::Format(btkTime::Now(), now, nullptr, false);
  qsvLog() << " Time: " << now;

  char host[256] = {};
  if (btk_gethostname(host, sizeof host - 1) != 0) {
    qsvLog() << " Could not get HostName ";
  } else {
    // The host's own name; the domain comes from the resolver.
    if (char* dot = std::strchr(host, '.')) *dot = 0;
    btkString domain;
    if (!btk_dns_domain(domain) || domain.IsEmpty()) {
      qsvLog() << " Could not get DomainName " << " Host: " << host;
    } else {
      qsvLog() << " Host: " << host << "." << domain;
    }
  }

  btkString user;
  if (btk_user_name(user) && !user.IsEmpty()) {
    qsvLog() << " User: " << user;
  } else {
    qsvLog() << " User: Could not get UserName ";
  }

  btkFSEntry current;
  current.SetToCurrentDirectory();
  qsvLog() << " CurDir: " << current;
  qsvLog() << " Hovelmark build info: " << __DATE__ << " " << __TIME__;
  qsvLog() << " get_internal_version(): " << get_internal_version();
  qsvLog() << " --------------------------------------------";
  qsvLog();
}

qsvLog::~qsvLog() {
  btk_outchan_apply(channel_, btk_endl);
  btk_outchan_call(channel_, btk_outchan_flush);
}

qsvLog& qsvLog::operator<<(const char* text) {
  btk_outchan_write(channel_, text);
  return *this;
}

qsvLog& qsvLog::operator<<(int value) {
  btk_outchan_write_number(channel_, value);
  return *this;
}
