// The launcher log: the sink of output channel 0, the opening banner and
// the statement helper.
#include "launcher/qsvlog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "coreservices/buildinfo.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"
#include "qsv_env.h"

namespace {

// Fixed by the first message for the rest of the process.
struct LogState {
  bool first = true;
  bool logging = false;
  bool echo = false;
  btkString path;
  HANDLE file = INVALID_HANDLE_VALUE;  // open for the whole run
};

LogState& state() {
  static LogState s;
  return s;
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

// Another launcher writing the log holds it shared; one that starts alone
// takes it exclusively for a moment and empties it. Where the file system
// keeps no locks, every start empties it. The shared lock is waited for a
// little only: another program holding the log is no reason to stop.
void begin_run(HANDLE file) {
  const bool alone = plat::lock_file(file, plat::FileLock::exclusive, false);
  if (alone || GetLastError() != ERROR_LOCK_VIOLATION) {
    LARGE_INTEGER start{};
    if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) SetEndOfFile(file);
    if (alone) plat::lock_file(file, plat::FileLock::shared, true);
    return;
  }
  for (int attempt = 0; attempt < 200 && !plat::lock_file(file, plat::FileLock::shared, false); ++attempt) Sleep(10);
}

// The log for the whole run: one descriptor, so that whatever is put at its
// name later never receives its lines. A link at the name is neither
// followed nor removed, nor is anything else that is not a plain file (a
// directory, a device, a FIFO, a socket): the run goes on without a log.
HANDLE open_log(const btkString& path) {
  if (path.IsEmpty()) return INVALID_HANDLE_VALUE;
  const btkWString wide(path);
  // The log lists the environment it sets up: a new one is the user's alone.
  HANDLE file = plat::create_owner_file(wide.Text(), FILE_READ_DATA | FILE_APPEND_DATA, kShare, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK) {
    begin_run(file);
    return file;
  }
  const bool opened = file != INVALID_HANDLE_VALUE;
  if (opened) CloseHandle(file);
  const DWORD attributes = GetFileAttributesW(wide.Text());
  // Nothing there: the directory refuses a new file.
  if (attributes == INVALID_FILE_ATTRIBUTES) return INVALID_HANDLE_VALUE;
  to_stderr(" ERROR: Unable to initialize logfile: ", path);
  if (!opened && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    to_stderr(" ERROR: The log file is a symbolic link; a link is not followed: ", path);
  return INVALID_HANDLE_VALUE;
}

// The first message: reads the environment and starts a new log.
void start(LogState& s) {
  s.first = false;
  s.path = default_path();
  const char* value = nullptr;
  if (qsv_env_defined("QSV_LOG", &value)) {
    s.logging = true;
    if (log_directory_ready(value)) s.path = value;
  } else if (qsv_env_defined("QSV_DEBUG") || qsv_env_defined("HOVELMARK_LOG")) {
    s.logging = true;
  }
  if (qsv_env_defined("QSV_COUTHOOK")) s.echo = true;
  if (!s.logging) return;

  s.file = open_log(s.path);
  if (s.file == INVALID_HANDLE_VALUE) {
    s.logging = false;
    to_stderr(" ERROR: Unable to write to: ", s.path);
    return;
  }
  btk_fprintf(btk_stdout(), "%s LogFile: %s\n", QSV_PROGRAM_TITLE, s.path.Text());
}

void append(HANDLE file, const char* text) {
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);  // else the message is lost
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
  if (s.logging) append(s.file, text);
}

bool qsvLogIsOpen() { return !state().first && state().logging; }

void qsvLogBanner() {
  static constexpr char kDashes[] = " -------------------------------------------- ";
  static constexpr char kWelcome[] = " |     Welcome to VRQ Zelvo (Hovelmark)     | ";
  static_assert(sizeof kDashes - 1 == 46 && sizeof kWelcome - 1 == 46);

  qsvLog();
  // The first message has read the switches. The facts below ask the clock,
  // the resolver's files and the user database: only a log that is written
  // or echoed is worth that at every start.
  const LogState& s = state();
  if (!s.first && !s.logging && !s.echo) return;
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

std::string qsvLogSpelled(const char* text) {
  std::string spelled;
  for (const char* p = text; p != nullptr && *p != 0; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      spelled += code;
    } else {
      spelled += static_cast<char>(c);
    }
  }
  return spelled;
}

qsvLog& qsvLog::operator<<(const char* text) {
  // Control characters of a text from outside are spelled out, so that no
  // argument, file name or value can begin a line of its own choosing.
  const char* p = text;
  while (p != nullptr && *p != 0 && static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7F) ++p;
  if (p == nullptr || *p == 0) {
    btk_outchan_write(channel_, text);
  } else {
    btk_outchan_write(channel_, qsvLogSpelled(text).c_str());
  }
  return *this;
}

qsvLog& qsvLog::operator<<(int value) {
  btk_outchan_write_number(channel_, value);
  return *this;
}
