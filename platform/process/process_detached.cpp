// Detached children: fork twice so that the child is left to init and can
// never stay a zombie of ours, with a session of its own (no terminal).
// Between the forks only async-signal-safe calls are made.
#include "detached_internal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>
#include <cstring>

#include "kernel/env_internal.h"

extern char** environ;

namespace {

bool write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// 1 read in full, 0 end of file first, -1 error.
int read_all(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 0;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 1;
}

[[noreturn]] void fail_child(int report, int err) {
  write_all(report, &err, sizeof err);
  _exit(127);
}

// In the grandchild: standard descriptors, directory, signals, program.
[[noreturn]] void become_program(int report, const char* path, char* const* argv, char* const* envp,
                                 const char* directory, const int std_fds[3]) {
  int moved[3];
  for (int i = 0; i < 3; ++i) {
    // Out of the way first, as a source may itself be 0, 1 or 2.
    moved[i] = std_fds[i] >= 0 ? fcntl(std_fds[i], F_DUPFD_CLOEXEC, 3)
                               : open("/dev/null", (i == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    if (moved[i] < 0) fail_child(report, errno);
  }
  for (int i = 0; i < 3; ++i)
    if (dup2(moved[i], i) < 0) fail_child(report, errno);
  if (directory[0] != 0 && chdir(directory) != 0) fail_child(report, errno);
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);  // refused for KILL and STOP
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(path, argv, envp);
  fail_child(report, errno);
}

}  // namespace

int plat_spawn_detached(int& pid, int& pidfd, const std::string& path, const std::vector<char*>& argv,
                        const std::vector<char*>* envp, const std::string& directory, const int std_fds[3]) {
  pid = -1;
  pidfd = -1;
  // Our environment is copied before forking: its lock cannot be taken after.
  std::vector<std::string> env_copy;
  std::vector<char*> env_ptrs;
  if (envp == nullptr) {
    auto guard = plat_env_guard();
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) env_copy.emplace_back(*e);
  }
  for (auto& e : env_copy) env_ptrs.push_back(e.data());
  env_ptrs.push_back(nullptr);
  char* const* env = envp != nullptr ? envp->data() : env_ptrs.data();

  int report[2];  // grandchild's pid, then an errno if the start fails
  int go[2];      // closed by us once the grandchild has a pidfd
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  if (pipe2(go, O_CLOEXEC) != 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    return err;
  }
  pid_t middle = fork();
  if (middle < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    close(go[0]);
    close(go[1]);
    return err;
  }
  if (middle == 0) {
    close(report[0]);
    close(go[1]);
    // Failures before the grandchild exists are told as a negative errno.
    if (setsid() < 0) fail_child(report[1], -errno);
    pid_t child = fork();
    if (child < 0) fail_child(report[1], -errno);
    if (child == 0) {
      close(go[0]);
      become_program(report[1], path.c_str(), argv.data(), env, directory.c_str(), std_fds);
    }
    int id = static_cast<int>(child);
    write_all(report[1], &id, sizeof id);
    // Until our parent holds a pidfd the grandchild must stay unreaped.
    char c;
    while (read(go[0], &c, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(report[1]);
  close(go[0]);
  int id = -1;
  int got = read_all(report[0], &id, sizeof id);
  int err = 0;
  if (got != 1) {
    err = got == 0 ? ECHILD : errno;
  } else if (id <= 0) {
    err = id < 0 ? -id : ECHILD;
  }
  if (err == 0) {
    pidfd = pidfd_open(id, 0);
    if (pidfd < 0) err = errno;
  }
  close(go[1]);
  if (err == 0) {
    // The descriptor closes at the grandchild's exec; anything read first
    // is the errno of its failed start.
    int child_err = 0;
    if (read_all(report[0], &child_err, sizeof child_err) == 1) err = child_err != 0 ? child_err : ECHILD;
  }
  close(report[0]);
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (err != 0) {
    if (pidfd >= 0) close(pidfd);
    pidfd = -1;
    return err;
  }
  pid = id;
  return 0;
}
