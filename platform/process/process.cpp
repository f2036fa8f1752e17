// Processes: posix_spawn from an argument vector, pidfd handles, waitid exit
// codes, and the Windows command-line rules that turn one text into argv.
#include "plat/process.h"

#include "plat/sysinfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// glibc 2.36 declares these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "detached_internal.h"
#include "kernel/env_internal.h"
#include "kernel/kernel_internal.h"
#include "plat/error.h"
#include "plat/handle.h"
#include "plat/text.h"
#include "plat/thread.h"

extern char** environ;

namespace {

// ---- Process objects --------------------------------------------------------

class ProcessObject : public PlatObject {
 public:
  ProcessObject(pid_t in_pid, int pidfd, bool child, std::string in_image)
      : pid(in_pid), image(std::move(in_image)), pidfd_(pidfd), child_(child) {}
  ~ProcessObject() override;
  int wait_fd() const override { return pidfd_; }
  int try_acquire() override { return ended() ? 1 : 0; }
  bool is_signalled() override { return ended(); }

  /// Whether the process has ended; a child of ours is reaped here.
  bool ended();
  /// The exit code once ended, when it can be known.
  bool exit_code(DWORD& code);
  /// SIGKILL; a child then reports exit_code.
  bool kill(UINT exit_code);

  const pid_t pid;
  const std::string image;  // UTF-8 path of the executable, "" when unknown

 private:
  int pidfd_;
  bool child_;
  std::mutex lock_;
  bool ended_ = false;
  bool code_known_ = false;
  DWORD code_ = 0;
  bool killed_ = false;
  UINT kill_code_ = 0;
};

// The main thread of a child: ends with it.
class ChildThreadObject : public PlatObject {
 public:
  explicit ChildThreadObject(std::shared_ptr<ProcessObject> p) : proc_(std::move(p)) {}
  int wait_fd() const override { return proc_->wait_fd(); }
  int try_acquire() override { return proc_->try_acquire(); }
  bool is_signalled() override { return proc_->is_signalled(); }
  DWORD thread_id() const override { return static_cast<DWORD>(proc_->pid); }

 private:
  std::shared_ptr<ProcessObject> proc_;
};

// Children we started, so that OpenProcess on one shares its state; and
// children whose every handle was closed while they ran, reaped later so
// that none stays a zombie.
std::mutex child_registry_lock;
std::map<pid_t, std::weak_ptr<ProcessObject>>& children() {
  static auto* m = new std::map<pid_t, std::weak_ptr<ProcessObject>>;
  return *m;
}
std::vector<int>& orphans() {
  static auto* v = new std::vector<int>;
  return *v;
}

// 1 reaped (si filled), 0 still running, -1 gone otherwise (reaped by
// someone else: ECHILD) or failed.
int reap(int pidfd, siginfo_t& si) {
  std::memset(&si, 0, sizeof si);
  if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &si, WEXITED | WNOHANG) != 0)
    return -1;
  return si.si_pid != 0 ? 1 : 0;
}

void sweep_orphans() {
  std::lock_guard<std::mutex> g(child_registry_lock);
  auto& v = orphans();
  for (size_t i = 0; i < v.size();) {
    siginfo_t si;
    if (reap(v[i], si) != 0) {
      close(v[i]);
      v[i] = v.back();
      v.pop_back();
    } else {
      ++i;
    }
  }
}

ProcessObject::~ProcessObject() {
  bool keep = false;
  if (child_) {
    std::lock_guard<std::mutex> g(lock_);
    siginfo_t si;
    keep = !ended_ && reap(pidfd_, si) == 0;
  }
  std::lock_guard<std::mutex> g(child_registry_lock);
  auto it = children().find(pid);
  if (it != children().end() && it->second.expired()) children().erase(it);
  if (keep)
    orphans().push_back(pidfd_);
  else
    close(pidfd_);
}

bool ProcessObject::ended() {
  std::lock_guard<std::mutex> g(lock_);
  if (ended_) return true;
  if (!plat_fd_readable(pidfd_)) return false;
  if (child_) {
    siginfo_t si;
    int r = reap(pidfd_, si);
    if (r == 1) {
      code_known_ = true;
      if (si.si_code == CLD_EXITED)
        code_ = static_cast<DWORD>(si.si_status);
      else if (killed_ && si.si_status == SIGKILL)
        code_ = kill_code_;
      else
        code_ = 128 + static_cast<DWORD>(si.si_status);
    } else if (r == 0) {
      return false;  // readable a moment before it can be reaped
    }
  }
  ended_ = true;
  return true;
}

bool ProcessObject::exit_code(DWORD& code) {
  if (!ended()) {
    code = STILL_ACTIVE;
    return true;
  }
  std::lock_guard<std::mutex> g(lock_);
  code = code_;
  return code_known_;
}

bool ProcessObject::kill(UINT exit_code) {
  if (ended()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::lock_guard<std::mutex> g(lock_);
  if (pidfd_send_signal(pidfd_, SIGKILL, nullptr, 0) != 0) {
    SetLastError(errno == ESRCH ? ERROR_ACCESS_DENIED : plat_error_from_errno(errno));
    return false;
  }
  killed_ = true;
  kill_code_ = exit_code;
  return true;
}

// ---- Starting a child -------------------------------------------------------

bool is_file_executable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string cwd_or_empty() {
  char buf[4096];
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

// The program's path as the parent sees it: relative names against the
// parent's directory (not the child's), bare names through PATH when
// search_path. 0, or the errno of the failure (ENOENT, EACCES).
int find_program(const std::string& name, bool search_path, std::string& out) {
  if (name.empty()) return ENOENT;
  if (!search_path || name.find('/') != std::string::npos) {
    out = name[0] == '/' ? name : cwd_or_empty() + "/" + name;
    if (is_file_executable(out)) return 0;
    struct stat st;
    return stat(out.c_str(), &st) == 0 ? EACCES : ENOENT;
  }
  std::string path = plat_getenv("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  size_t start = 0;
  for (;;) {
    size_t end = path.find(':', start);
    std::string dir = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (is_file_executable(candidate)) {
      out = candidate[0] == '/' ? candidate : cwd_or_empty() + "/" + candidate;
      return 0;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return ENOENT;
}

// As find_program, failing with the Win32 error; an application name is not
// looked up in PATH, as on Windows.
bool resolve_program(const std::string& name, bool search_path, std::string& out) {
  const int err = find_program(name, search_path, out);
  if (err != 0)
    SetLastError(plat_error_noting_errno(err == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND, err));
  return err == 0;
}

// A null-terminated vector of pointers into texts that outlive it.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// The spawn attributes every child gets: default signal handling and
// nothing blocked, as a Windows child knows nothing of its parent's
// handlers; a process group of its own when asked.
class ChildAttributes {
 public:
  explicit ChildAttributes(bool new_group) {
    posix_spawnattr_init(&attr_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setsigmask(&attr_, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (new_group) {
      flags |= POSIX_SPAWN_SETPGROUP;
      posix_spawnattr_setpgroup(&attr_, 0);
    }
    posix_spawnattr_setflags(&attr_, flags);
  }
  ~ChildAttributes() { posix_spawnattr_destroy(&attr_); }
  ChildAttributes(const ChildAttributes&) = delete;
  ChildAttributes& operator=(const ChildAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&fa_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&fa_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &fa_; }

 private:
  posix_spawn_file_actions_t fa_;
};

// The one place a child is started. A null envp passes our environment,
// which is read under the environment lock. 0 or the errno of the failure.
int spawn_at(pid_t& pid, const std::string& path, FileActions& fa, const ChildAttributes& attr,
             std::vector<char*>& argv, std::vector<char*>* envp) {
  auto env_guard = plat_env_guard();
  return posix_spawn(&pid, path.c_str(), fa.get(), attr.get(), argv.data(),
                     envp != nullptr ? envp->data() : environ);
}

// Texts of an environment block, up to the empty one.
template <class Ch>
std::vector<std::string> environment_block(const Ch* block) {
  std::vector<std::string> out;
  while (*block != 0) {
    size_t n = 0;
    while (block[n] != 0) ++n;
    if constexpr (sizeof(Ch) == 1)
      out.emplace_back(reinterpret_cast<const char*>(block), n);
    else
      out.push_back(plat::to_utf8(std::u16string_view(block, n)));
    block += n + 1;
  }
  return out;
}

struct SpawnRequest {
  std::string program;  // as named, resolved below
  bool search_path = true;  // false for an application name, as on Windows
  std::vector<std::string> args;
  DWORD flags = 0;
  const void* environment = nullptr;
  std::string directory;  // "" for the caller's
  bool std_handles = false;
  HANDLE std[3] = {};
};

DWORD spawn_error(int err) {
  switch (err) {
    case ENOENT: return plat_error_noting_errno(ERROR_FILE_NOT_FOUND, err);
    case ENOEXEC: return plat_error_noting_errno(ERROR_BAD_EXE_FORMAT, err);
    case E2BIG: return plat_error_noting_errno(ERROR_BAD_ENVIRONMENT, err);
    default: return plat_error_from_errno(err);
  }
}

BOOL process_handles(pid_t pid, int pidfd, bool child, const std::string& path, LPPROCESS_INFORMATION info);

// A detached child is no child of ours: init reaps it, so it is never a
// zombie, and only its end (not its exit code) can be known. Standard input
// is /dev/null unless a handle is given; output and error stay ours.
BOOL spawn_detached(SpawnRequest& req, const std::string& path, LPPROCESS_INFORMATION info) {
  int fds[3] = {-1, STDOUT_FILENO, STDERR_FILENO};
  std::vector<PlatRef> held;
  if (req.std_handles) {
    for (int i = 0; i < 3; ++i) {
      HANDLE h = req.std[i];
      fds[i] = -1;
      if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
      PlatRef obj = plat_handle_get(h);
      if (!obj || obj->io_fd() < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
      }
      fds[i] = obj->io_fd();
      held.push_back(std::move(obj));
    }
  }
  std::vector<char*> argv = pointers_to(req.args);
  std::vector<std::string> env_texts;
  std::vector<char*> envp;
  if (req.environment != nullptr) {
    env_texts = (req.flags & CREATE_UNICODE_ENVIRONMENT)
                    ? environment_block(static_cast<const char16_t*>(req.environment))
                    : environment_block(static_cast<const char*>(req.environment));
    envp = pointers_to(env_texts);
  }
  int pid = -1, pidfd = -1;
  const int rc = plat_spawn_detached(pid, pidfd, path, argv, req.environment != nullptr ? &envp : nullptr,
                                     req.directory, fds);
  if (rc != 0) {
    SetLastError(spawn_error(rc));
    return FALSE;
  }
  return process_handles(pid, pidfd, false, path, info);
}

BOOL spawn(SpawnRequest& req, LPPROCESS_INFORMATION info) {
  sweep_orphans();
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (req.flags & (CREATE_SUSPENDED | DEBUG_PROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  std::string path;
  if (!resolve_program(req.program, req.search_path, path)) return FALSE;
  if (!req.directory.empty()) {
    struct stat st;
    if (stat(req.directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }
  if (req.args.empty()) req.args.push_back(req.program);

  if (req.flags & DETACHED_PROCESS) return spawn_detached(req, path, info);

  FileActions fa;
  std::vector<PlatRef> held;  // keeps the standard handles' objects open across the spawn
  if (req.std_handles) {
    for (int i = 0; i < 3; ++i) {
      HANDLE h = req.std[i];
      if (h == nullptr || h == INVALID_HANDLE_VALUE) {
        posix_spawn_file_actions_addopen(fa.get(), i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
        continue;
      }
      PlatRef obj = plat_handle_get(h);
      if (!obj || obj->io_fd() < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
      }
      posix_spawn_file_actions_adddup2(fa.get(), obj->io_fd(), i);
      held.push_back(std::move(obj));
    }
  }
  if (!req.directory.empty()) posix_spawn_file_actions_addchdir_np(fa.get(), req.directory.c_str());
  const ChildAttributes attr((req.flags & CREATE_NEW_PROCESS_GROUP) != 0);

  std::vector<char*> argv = pointers_to(req.args);
  std::vector<std::string> env_texts;
  std::vector<char*> envp;
  if (req.environment != nullptr) {
    env_texts = (req.flags & CREATE_UNICODE_ENVIRONMENT)
                    ? environment_block(static_cast<const char16_t*>(req.environment))
                    : environment_block(static_cast<const char*>(req.environment));
    envp = pointers_to(env_texts);
  }

  pid_t pid;
  const int rc = spawn_at(pid, path, fa, attr, argv, req.environment != nullptr ? &envp : nullptr);
  if (rc != 0) {
    SetLastError(spawn_error(rc));
    return FALSE;
  }
  // The child cannot be reaped by anyone else before this, so the pid names it.
  int pidfd = pidfd_open(pid, 0);
  if (pidfd < 0) {
    DWORD err = plat_error_from_errno(errno);
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    SetLastError(err);
    return FALSE;
  }
  return process_handles(pid, pidfd, true, path, info);
}

BOOL process_handles(pid_t pid, int pidfd, bool child, const std::string& path, LPPROCESS_INFORMATION info) {
  char real[PATH_MAX];
  std::string image = realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
  auto proc = std::make_shared<ProcessObject>(pid, pidfd, child, std::move(image));
  if (child) {
    std::lock_guard<std::mutex> g(child_registry_lock);
    children()[pid] = proc;
  }
  HANDLE hp = plat_handle_open(proc);
  HANDLE ht = hp != nullptr ? plat_handle_open(std::make_shared<ChildThreadObject>(proc)) : nullptr;
  if (ht == nullptr) {
    // The child runs on; only its handles could not be made.
    if (hp != nullptr) CloseHandle(hp);
    return FALSE;
  }
  info->hProcess = hp;
  info->hThread = ht;
  info->dwProcessId = static_cast<DWORD>(pid);
  info->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

std::shared_ptr<ProcessObject> process_or_error(HANDLE h) {
  auto p = plat_handle_as<ProcessObject>(h);
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

std::string read_link(const std::string& path) {
  char buf[PATH_MAX];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf);
  return n > 0 && static_cast<size_t>(n) < sizeof buf ? std::string(buf, static_cast<size_t>(n))
                                                        : std::string();
}

}  // namespace

// ---- Command lines ----------------------------------------------------------

namespace plat {

std::vector<std::u16string> split_command_line(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0, n = line.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (i < n && blank(line[i])) ++i;
  if (i >= n) return args;
  // The program name: quotes group, backslashes are ordinary.
  std::u16string first;
  bool quoted = false;
  for (; i < n && (quoted || !blank(line[i])); ++i) {
    if (line[i] == u'"')
      quoted = !quoted;
    else
      first.push_back(line[i]);
  }
  args.push_back(std::move(first));
  for (;;) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n) break;
    std::u16string arg;
    quoted = false;
    while (i < n && (quoted || !blank(line[i]))) {
      size_t slashes = 0;
      while (i < n && line[i] == u'\\') {
        ++slashes;
        ++i;
      }
      if (i < n && line[i] == u'"') {
        arg.append(slashes / 2, u'\\');
        if (slashes % 2 == 1) {
          arg.push_back(u'"');
          ++i;
        } else if (quoted && i + 1 < n && line[i + 1] == u'"') {
          arg.push_back(u'"');  // "" inside quotes
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.append(slashes, u'\\');
        if (i < n && (quoted || !blank(line[i]))) arg.push_back(line[i++]);
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::u16string join_command_line(const std::vector<std::u16string>& args) {
  std::u16string out;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::u16string& a = args[k];
    if (k > 0) out.push_back(u' ');
    bool plain = !a.empty() && a.find_first_of(u" \t\"") == std::u16string::npos;
    if (k == 0) {
      // The program name knows no escapes; a quote in it cannot be kept.
      std::u16string name;
      for (char16_t c : a)
        if (c != u'"') name.push_back(c);
      bool needs = name.empty() || name.find_first_of(u" \t") != std::u16string::npos;
      if (needs) out.push_back(u'"');
      out += name;
      if (needs) out.push_back(u'"');
      continue;
    }
    if (plain) {
      out += a;
      continue;
    }
    out.push_back(u'"');
    size_t slashes = 0;
    for (char16_t c : a) {
      if (c == u'\\') {
        ++slashes;
        continue;
      }
      if (c == u'"') {
        out.append(slashes * 2 + 1, u'\\');
      } else {
        out.append(slashes, u'\\');
      }
      slashes = 0;
      out.push_back(c);
    }
    out.append(slashes * 2, u'\\');
    out.push_back(u'"');
  }
  return out;
}

}  // namespace plat

// ---- Win32 entry points -----------------------------------------------------

BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID environment,
                    LPCWSTR current_directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info) {
  SpawnRequest req;
  // Names and arguments travel as bytes (plat::name_to_bytes).
  auto bytes = [](std::u16string_view text) {
    std::string out;
    plat::name_to_bytes(text, out);
    return out;
  };
  for (auto& a : plat::split_command_line(command_line != nullptr ? command_line : u""))
    req.args.push_back(bytes(a));
  req.search_path = application == nullptr;
  if (application != nullptr)
    req.program = bytes(application);
  else if (!req.args.empty())
    req.program = req.args[0];
  else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  req.flags = flags;
  req.environment = environment;
  if (current_directory != nullptr) req.directory = bytes(current_directory);
  if (startup != nullptr && (startup->dwFlags & STARTF_USESTDHANDLES)) {
    req.std_handles = true;
    req.std[0] = startup->hStdInput;
    req.std[1] = startup->hStdOutput;
    req.std[2] = startup->hStdError;
  }
  return spawn(req, info);
}

BOOL CreateProcessA(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID environment,
                    LPCSTR current_directory, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION info) {
  SpawnRequest req;
  for (auto& a : plat::split_command_line(plat::name_to_utf16(command_line != nullptr ? command_line : ""))) {
    req.args.emplace_back();
    plat::name_to_bytes(a, req.args.back());
  }
  req.search_path = application == nullptr;
  if (application != nullptr)
    req.program = application;
  else if (!req.args.empty())
    req.program = req.args[0];
  else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  req.flags = flags;
  req.environment = environment;
  if (current_directory != nullptr) req.directory = current_directory;
  if (startup != nullptr && (startup->dwFlags & STARTF_USESTDHANDLES)) {
    req.std_handles = true;
    req.std[0] = startup->hStdInput;
    req.std[1] = startup->hStdOutput;
    req.std[2] = startup->hStdError;
  }
  return spawn(req, info);
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
  if (exit_code == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process == plat_current_process_pseudo()) {
    *exit_code = STILL_ACTIVE;
    return TRUE;
  }
  auto p = process_or_error(process);
  if (!p) return FALSE;
  DWORD code;
  if (!p->exit_code(code)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  *exit_code = code;
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exit_code) {
  if (process == plat_current_process_pseudo()) _exit(static_cast<int>(exit_code & 0xFF));
  auto p = process_or_error(process);
  if (!p) return FALSE;
  return p->kill(exit_code) ? TRUE : FALSE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD process_id) {
  sweep_orphans();
  pid_t pid = static_cast<pid_t>(process_id);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<ProcessObject> known;
  {
    std::lock_guard<std::mutex> g(child_registry_lock);
    auto it = children().find(pid);
    if (it != children().end()) known = it->second.lock();
  }
  if (known) return plat_handle_open(std::move(known));  // outside the lock: may drop the last reference
  int fd = pidfd_open(pid, 0);
  if (fd < 0) {
    SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : plat_error_from_errno(errno));
    return nullptr;
  }
  std::string image = read_link("/proc/" + std::to_string(pid) + "/exe");
  return plat_handle_open(std::make_shared<ProcessObject>(pid, fd, false, std::move(image)));
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(plat_current_pid()); }

BOOL IsWow64Process(HANDLE process, BOOL* wow64) {
  if (wow64 == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process != plat_current_process_pseudo() && !process_or_error(process)) return FALSE;
  *wow64 = FALSE;
  return TRUE;
}

HANDLE GetCurrentProcess() { return plat_current_process_pseudo(); }

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD, LPWSTR name, PDWORD size) {
  if (name == nullptr || size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string image;
  if (process == plat_current_process_pseudo()) {
    image = read_link("/proc/self/exe");
  } else {
    auto p = process_or_error(process);
    if (!p) return FALSE;
    image = p->image;
  }
  if (image.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::u16string wide = plat::name_to_utf16(image);
  if (*size < wide.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(name, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  *size = static_cast<DWORD>(wide.size());
  return TRUE;
}

BOOL GenerateConsoleCtrlEvent(DWORD ctrl_event, DWORD process_group_id) {
  if (ctrl_event != CTRL_C_EVENT && ctrl_event != CTRL_BREAK_EVENT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pid_t target = process_group_id == 0 ? 0 : -static_cast<pid_t>(process_group_id);
  if (::kill(target, SIGINT) != 0) {
    SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

namespace {

struct CommandLines {
  std::u16string wide;
  std::string narrow;
};

CommandLines& command_lines() {
  // Made once and kept for the process: callers hold the pointers.
  static CommandLines* lines = [] {
    auto* l = new CommandLines;
    std::vector<std::u16string> args;
    if (FILE* f = fopen("/proc/self/cmdline", "re")) {
      std::string all;
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
      fclose(f);
      size_t start = 0;
      while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(plat::name_to_utf16(std::string_view(all).substr(start, end - start)));
        start = end + 1;
      }
    }
    l->wide = plat::join_command_line(args);
    plat::name_to_bytes(l->wide, l->narrow);
    return l;
  }();
  return *lines;
}

}  // namespace

LPWSTR GetCommandLineW() { return command_lines().wide.data(); }

LPSTR GetCommandLineA() { return command_lines().narrow.data(); }

// ---------------------------------------------------------------------------
// The C run time's children: process ids rather than handles

namespace {

std::mutex streams_lock;
std::map<FILE*, pid_t>& command_streams() {
  static auto* m = new std::map<FILE*, pid_t>;
  return *m;
}

// start_child, with `fd` (when >= 0) as the child's descriptor `slot`, and
// the descriptors `kept` inherited under their own numbers.
long start_with(const plat::ChildStart& start, int fd, int slot, const std::vector<int>* kept = nullptr) {
  sweep_orphans();
  if (start.args.empty()) {
    errno = EINVAL;
    return -1;
  }
  std::string path;
  if (const int err = find_program(start.program, start.search_path, path); err != 0) {
    errno = err;
    return -1;
  }
  FileActions fa;
  if (fd >= 0) posix_spawn_file_actions_adddup2(fa.get(), fd, slot);
  if (kept != nullptr) {
    for (const int k : *kept) {
      if (k < 0 || fcntl(k, F_GETFD) < 0) {
        errno = EBADF;
        return -1;
      }
      // A dup2 onto itself clears close-on-exec in the child (glibc 2.29 on).
      posix_spawn_file_actions_adddup2(fa.get(), k, k);
    }
  }
  const ChildAttributes attr(false);
  std::vector<std::string> args = start.args;
  std::vector<char*> argv = pointers_to(args);
  std::vector<std::string> env_texts;
  std::vector<char*> envp;
  if (start.environment != nullptr) {
    env_texts = *start.environment;
    envp = pointers_to(env_texts);
  }
  pid_t pid;
  const int rc = spawn_at(pid, path, fa, attr, argv, start.environment != nullptr ? &envp : nullptr);
  if (rc != 0) {
    errno = rc;
    return -1;
  }
  return pid;
}

}  // namespace

namespace plat {

long start_child(const ChildStart& start) { return start_with(start, -1, -1); }

long start_child_inheriting(const ChildStart& start, const std::vector<int>& descriptors) {
  return start_with(start, -1, -1, &descriptors);
}

ChildrenUsage reaped_children_usage() {
  rusage usage{};
  if (getrusage(RUSAGE_CHILDREN, &usage) != 0) return {};
  auto microseconds = [](const timeval& t) { return int64_t{t.tv_sec} * 1000000 + t.tv_usec; };
  return {microseconds(usage.ru_utime) + microseconds(usage.ru_stime),
          static_cast<int64_t>(usage.ru_minflt) + static_cast<int64_t>(usage.ru_majflt)};
}

std::vector<long> running_processes() {
  std::vector<long> found;
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return found;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid > 0 && *end == '\0') found.push_back(pid);
  }
  closedir(dir);
  return found;
}

std::vector<std::string> process_arguments(long pid) {
  std::vector<std::string> args;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/cmdline", pid);
  FILE* f = std::fopen(path, "re");
  if (f == nullptr) return args;
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  std::fclose(f);
  // Each argument ends in a null character.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\0', at);
    args.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return args;
}

int64_t process_write_calls(long pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/io", pid);
  FILE* f = std::fopen(path, "re");
  if (f == nullptr) return -1;
  char line[128];
  long long calls = -1;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "syscw: %lld", &calls) == 1) break;
  std::fclose(f);
  return calls;
}

ProcessSwitches process_switches(long pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/task", pid);
  DIR* tasks = opendir(path);
  if (tasks == nullptr) return {};
  ProcessSwitches sum{0, 0};
  bool read_one = false;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const std::string status = std::string(path) + "/" + entry->d_name + "/status";
    FILE* f = std::fopen(status.c_str(), "re");
    if (f == nullptr) continue;  // a thread that ended meanwhile
    char line[128];
    long long count = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &count) == 1) sum.waits += count;
      else if (std::sscanf(line, "nonvoluntary_ctxt_switches: %lld", &count) == 1) sum.preempted += count;
    }
    std::fclose(f);
    read_one = true;
  }
  closedir(tasks);
  return read_one ? sum : ProcessSwitches{};
}

int wait_child(long pid) {
  int status = 0;
  while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void release_child(long pid) {
  const int fd = pidfd_open(static_cast<pid_t>(pid), 0);
  if (fd < 0) return;  // already reaped by someone else
  std::lock_guard<std::mutex> g(child_registry_lock);
  orphans().push_back(fd);
}

int replace_process(const ChildStart& start) {
  if (start.args.empty()) {
    errno = EINVAL;
    return -1;
  }
  std::string path;
  if (const int err = find_program(start.program, start.search_path, path); err != 0) {
    errno = err;
    return -1;
  }
  std::vector<std::string> args = start.args;
  std::vector<char*> argv = pointers_to(args);
  std::vector<std::string> env_texts;
  if (start.environment != nullptr) {
    env_texts = *start.environment;
  } else {
    auto env_guard = plat_env_guard();
    for (char** e = environ; *e != nullptr; ++e) env_texts.emplace_back(*e);
  }
  std::vector<char*> envp = pointers_to(env_texts);
  execve(path.c_str(), argv.data(), envp.data());
  return -1;
}

FILE* open_command_stream(const char* command, const char* mode) {
  if (command == nullptr || mode == nullptr || (mode[0] != 'r' && mode[0] != 'w')) {
    errno = EINVAL;
    return nullptr;
  }
  const bool reading = mode[0] == 'r';
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
  const int ours = reading ? fds[0] : fds[1], theirs = reading ? fds[1] : fds[0];
  const long pid = start_with({"/bin/sh", false, {"sh", "-c", command}, nullptr}, theirs, reading ? 1 : 0);
  const int saved = errno;
  close(theirs);
  FILE* stream = pid > 0 ? fdopen(ours, reading ? "r" : "w") : nullptr;
  if (stream == nullptr) {
    const int err = pid > 0 ? errno : saved;
    close(ours);
    if (pid > 0) wait_child(pid);
    errno = err;
    return nullptr;
  }
  std::lock_guard<std::mutex> g(streams_lock);
  command_streams()[stream] = static_cast<pid_t>(pid);
  return stream;
}

int close_command_stream(FILE* stream) {
  pid_t pid;
  {
    std::lock_guard<std::mutex> g(streams_lock);
    auto it = command_streams().find(stream);
    if (it == command_streams().end()) {
      errno = ECHILD;
      return -1;
    }
    pid = it->second;
    command_streams().erase(it);
  }
  fclose(stream);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace plat
