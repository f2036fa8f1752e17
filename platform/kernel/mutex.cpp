// Named mutexes shared by the processes of one user.
//
// A name is a lock file in "<runtime directory>/mutex" (both mode 0700; see
// plat_runtime_directory), locked with open-file-description locks, which
// the kernel drops when the holder dies:
//   byte 0  owner: held exclusively while a thread of some process owns it;
//   byte 1  open:  held shared by every process with a handle on it, so the
//                  object exists exactly while some process holds one;
//   byte 2  guard: held exclusively around "does it exist" and "join it",
//                  and around the last close, which unlinks the file.
// The file's first data byte is '1' while owned: a new owner that finds '1'
// took the mutex from a process that died owning it (WAIT_ABANDONED). Each
// process reads and writes that byte through a shared mapping of the file
// (the page cache keeps what a dying owner wrote), so taking and giving
// back cost a lock call each and no reads or writes of the file.
// Within a process all handles on one name share one object, which counts
// the owning thread's recursion itself. A lock cannot be polled, so a wait
// on a taken mutex looks again every kRetryMs milliseconds through a timer.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "env_internal.h"
#include "kernel_internal.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/text.h"
#include "plat/thread.h"
#include "runtime_internal.h"

std::string plat_runtime_directory() {
  if (auto xdg = plat_getenv("XDG_RUNTIME_DIR"); xdg && !xdg->empty() && (*xdg)[0] == '/')
    return *xdg + "/zelvo";
  return "/tmp/zelvo-" + std::to_string(getuid());
}

bool plat_make_private_dir(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // Someone else's directory in a shared place would let them see or
  // replace our objects.
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

namespace {

constexpr long kRetryMs = 2;

constexpr off_t kOwnerByte = 0, kOpenByte = 1, kGuardByte = 2;

bool lock_byte(int fd, off_t byte, short type, int cmd) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  while (fcntl(fd, cmd, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether another open file description holds a lock on the byte.
bool locked_elsewhere(int fd, off_t byte) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // be safe: assume it is in use
  return fl.l_type != F_UNLCK;
}

bool same_file(int fd, const std::string& path) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void set_marker(int fd, char c) { [[maybe_unused]] ssize_t n = pwrite(fd, &c, 1, 0); }

// The marker byte through a shared mapping of the lock file, which holds the
// byte already; null when it cannot be mapped (the file is used instead).
char* map_marker(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < 1) return nullptr;  // a byte past the end would fault
  void* page = mmap(nullptr, 1, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return page == MAP_FAILED ? nullptr : static_cast<char*>(page);
}

// The file name of a mutex name: letters, digits, '_' and '-' stay, every
// other byte of its UTF-8 becomes %XX.
std::string encode(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

class NamedMutex : public PlatObject {
 public:
  NamedMutex(std::string path, int fd, int timer)
      : path_(std::move(path)), fd_(fd), timer_(timer), marker_(map_marker(fd)) {}
  ~NamedMutex() override {
    if (marker_ != nullptr) munmap(marker_, 1);
    // A forked child shares the parent's lock file description: it only
    // lets go of its descriptors, or it would drop the parent's locks.
    if (pid != plat_current_pid()) {
      close(fd_);
      close(timer_);
      return;
    }
    // The last process to close removes the file, under the guard so that
    // no opener joins the unlinked file meanwhile.
    if (lock_byte(fd_, kGuardByte, F_WRLCK, F_OFD_SETLKW)) {
      lock_byte(fd_, kOpenByte, F_UNLCK, F_OFD_SETLK);
      if (!locked_elsewhere(fd_, kOpenByte) && same_file(fd_, path_)) unlink(path_.c_str());
    }
    close(fd_);  // drops every lock still held, the ownership among them
    close(timer_);
  }
  int wait_fd() const override { return timer_; }
  int try_acquire() override {
    std::lock_guard<std::mutex> g(lock_);
    // The timer is read only when it was armed: a read of an unarmed one
    // is known to fail.
    uint64_t ticks;
    if (armed_ && read(timer_, &ticks, sizeof ticks) == static_cast<ssize_t>(sizeof ticks)) armed_ = false;
    if (pid != plat_current_pid()) return 0;  // see the destructor
    const DWORD self = GetCurrentThreadId();
    if (owner_ == self) {
      ++depth_;
      return 1;
    }
    if (owner_ != 0 || !lock_byte(fd_, kOwnerByte, F_WRLCK, F_OFD_SETLK)) {
      retry_soon();
      return 0;
    }
    const bool abandoned = read_marker() == '1';
    write_marker('1');
    owner_ = self;
    depth_ = 1;
    return abandoned ? 2 : 1;
  }
  bool is_signalled() override {
    std::lock_guard<std::mutex> g(lock_);
    if (pid != plat_current_pid()) return false;
    if (owner_ == GetCurrentThreadId() || (owner_ == 0 && !locked_elsewhere(fd_, kOwnerByte))) return true;
    retry_soon();
    return false;
  }
  void give_back() override { release(); }
  bool release() {
    std::lock_guard<std::mutex> g(lock_);
    if (pid != plat_current_pid() || owner_ != GetCurrentThreadId()) return false;
    if (--depth_ == 0) {
      write_marker('0');
      lock_byte(fd_, kOwnerByte, F_UNLCK, F_OFD_SETLK);
      owner_ = 0;
    }
    return true;
  }
  // Ownership of a mutex just created with initial_owner (nobody can hold it).
  bool take_initial() {
    if (!lock_byte(fd_, kOwnerByte, F_WRLCK, F_OFD_SETLK)) return false;
    write_marker('1');
    owner_ = GetCurrentThreadId();
    depth_ = 1;
    return true;
  }
  const pid_t pid = plat_current_pid();

 private:
  // The marker, read and written while owning byte 0: the lock calls order
  // these with the other processes' accesses.
  char read_marker() const {
    if (marker_ != nullptr) return __atomic_load_n(marker_, __ATOMIC_RELAXED);
    char marker = '0';
    return pread(fd_, &marker, 1, 0) == 1 ? marker : '0';
  }
  void write_marker(char c) {
    if (marker_ != nullptr)
      __atomic_store_n(marker_, c, __ATOMIC_RELAXED);
    else
      set_marker(fd_, c);
  }
  // Called under lock_.
  void retry_soon() {
    itimerspec t{};
    t.it_value.tv_nsec = kRetryMs * 1000000L;
    if (timerfd_settime(timer_, 0, &t, nullptr) == 0) armed_ = true;
  }
  const std::string path_;
  const int fd_;
  const int timer_;
  char* const marker_;
  std::mutex lock_;
  DWORD owner_ = 0;  // thread of this process that owns it, 0 for none here
  DWORD depth_ = 0;
  bool armed_ = false;  // the retry timer is set and not yet read
};

std::mutex registry_lock;
std::map<std::string, std::weak_ptr<NamedMutex>>& by_name() {
  static auto* m = new std::map<std::string, std::weak_ptr<NamedMutex>>;
  return *m;
}

HANDLE fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

HANDLE plat_named_mutex(const std::string& name, bool create, bool initial_owner) {
  const std::string file = encode(name);
  if (file.size() > 250) return fail(ERROR_FILENAME_EXCED_RANGE);
  const std::string root = plat_runtime_directory();
  const std::string dir = root + "/mutex";
  if (!plat_make_private_dir(root) || !plat_make_private_dir(dir)) return fail(ERROR_ACCESS_DENIED);
  const std::string path = dir + "/" + file;

  std::lock_guard<std::mutex> g(registry_lock);
  // A forked child has the parent's objects in memory but not its locks.
  auto& names = by_name();
  if (auto it = names.find(name); it != names.end()) {
    if (auto obj = it->second.lock(); obj && obj->pid == plat_current_pid()) {
      HANDLE h = plat_handle_open(obj);
      if (h != nullptr) SetLastError(create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
      return h;
    }
  }
  int fd = -1;
  for (;;) {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    if (fd < 0) return fail(errno == ENOENT && !create ? ERROR_FILE_NOT_FOUND : plat_error_from_errno(errno));
    if (!lock_byte(fd, kGuardByte, F_WRLCK, F_OFD_SETLKW)) {
      close(fd);
      return fail(ERROR_ACCESS_DENIED);
    }
    if (same_file(fd, path)) break;
    close(fd);  // the last holder unlinked it meanwhile
    if (!create) return fail(ERROR_FILE_NOT_FOUND);
  }
  const bool existed = locked_elsewhere(fd, kOpenByte);
  if (!existed && !create) {
    close(fd);  // a file left by a process that died; not an object
    return fail(ERROR_FILE_NOT_FOUND);
  }
  const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (timer < 0 || !lock_byte(fd, kOpenByte, F_RDLCK, F_OFD_SETLK)) {
    const DWORD e = plat_error_from_errno(errno);
    if (timer >= 0) close(timer);
    close(fd);
    return fail(e);
  }
  if (!existed) set_marker(fd, '0');  // a fresh object, whatever an earlier one left behind
  auto obj = std::make_shared<NamedMutex>(path, fd, timer);
  if (!existed && initial_owner) obj->take_initial();
  lock_byte(fd, kGuardByte, F_UNLCK, F_OFD_SETLK);
  HANDLE h = plat_handle_open(obj);
  if (h == nullptr) return nullptr;
  for (auto it = names.begin(); it != names.end();) it = it->second.expired() ? names.erase(it) : std::next(it);
  names[name] = obj;
  SetLastError(existed && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

int plat_named_mutex_release(HANDLE h) {
  auto m = plat_handle_as<NamedMutex>(h);
  if (!m) return -1;
  return m->release() ? 1 : 0;
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  if (name == nullptr) return fail(ERROR_INVALID_PARAMETER);
  return plat_named_mutex(plat::to_utf8(name), false, false);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (name == nullptr) return fail(ERROR_INVALID_PARAMETER);
  return plat_named_mutex(name, false, false);
}
