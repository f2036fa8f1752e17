// Files the program keeps for the user under a bare name: in the user's
// state folder, never in whatever directory the program was started in.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "kernel/env_internal.h"
#include "kernel/runtime_internal.h"
#include "plat/crtfile.h"

namespace plat {

namespace {

std::string home_directory() {
  if (auto h = plat_getenv("HOME"); h && !h->empty() && (*h)[0] == '/') return *h;
  passwd pw;
  passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr && found->pw_dir != nullptr)
    return found->pw_dir;
  return "";
}

// Makes the folders from the first missing one down, mode 0700.
bool make_folders(const std::string& dir) {
  for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
    if (mkdir(dir.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string state_directory() {
  if (auto xdg = plat_getenv("XDG_STATE_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') return *xdg + "/zelvo";
  const std::string home = home_directory();
  return home.empty() ? std::string() : home + "/.local/state/zelvo";
}

std::string made_state_directory() {
  const std::string dir = state_directory();
  if (dir.empty()) {
    errno = ENOENT;
    return "";
  }
  if (!make_folders(dir)) return "";
  // The folder itself: ours, closed to others, and no link.
  if (!plat_make_private_dir(dir)) {
    if (errno == 0 || errno == EEXIST) errno = EACCES;
    return "";
  }
  return dir;
}

std::FILE* append_state_file(const char* name) {
  if (name == nullptr || name[0] == '\0' || std::string(name).find('/') != std::string::npos) {
    errno = EINVAL;
    return nullptr;
  }
  const std::string dir = made_state_directory();
  if (dir.empty()) return nullptr;
  const std::string path = dir + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                      0600);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    close(fd);
    errno = EACCES;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = fdopen(fd, "a");
  if (stream == nullptr) close(fd);
  return stream;
}

}  // namespace plat
