// Defaults of the process functions: the exec and spawn families, system
// and the pipe streams, narrow and wide.
//
// _spawn* starts the child through platform/ from the argument vector (never
// through a shell): _P_WAIT waits and answers its exit code (128 + the
// signal number for a death by signal), _P_NOWAIT and _P_NOWAITO answer the
// child's process id, _P_OVERLAY replaces the calling process, _P_DETACH
// answers 0 and leaves the child alone. The "p" forms search PATH, the "e"
// forms pass the given environment. system and _popen run the command with
// /bin/sh -c, the command interpreter here.
#include <cerrno>
#include <string>
#include <vector>

#include "plat/file.h"
#include "plat/process.h"
#include "wrappers_internal.h"

namespace {

// A null-terminated vector as texts (none for null).
std::vector<std::string> texts_of(const char* const* v) {
  std::vector<std::string> out;
  for (; v != nullptr && *v != nullptr; ++v) out.emplace_back(*v);
  return out;
}

intptr_t exec_with(const char* path, const char* const* argv, const char* const* envp, bool search) {
  if (path == nullptr || argv == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const std::vector<std::string> env = texts_of(envp);
  return plat::replace_process({path, search, texts_of(argv), envp != nullptr ? &env : nullptr});
}

intptr_t spawn_with(int mode, const char* path, const char* const* argv, const char* const* envp,
                    bool search) {
  if (path == nullptr || argv == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (mode == _P_OVERLAY) return exec_with(path, argv, envp, search);
  if (mode != _P_WAIT && mode != _P_NOWAIT && mode != _P_NOWAITO && mode != _P_DETACH) {
    errno = EINVAL;
    return -1;
  }
  const std::vector<std::string> env = texts_of(envp);
  const long pid = plat::start_child({path, search, texts_of(argv), envp != nullptr ? &env : nullptr});
  if (pid < 0) return -1;
  if (mode == _P_NOWAIT || mode == _P_NOWAITO) return pid;
  if (mode == _P_DETACH) {
    plat::release_child(pid);
    return 0;
  }
  return plat::wait_child(pid);
}

// A wide vector as native strings, and a null-terminated pointer vector over them.
struct native_vector {
  std::vector<std::string> strings;
  std::vector<const char*> pointers;

  bool set(const WCHAR* const* v) {
    if (v == nullptr) return true;
    for (; *v != nullptr; ++v) {
      std::string s;
      if (!rtl_wrap::to_native(*v, s)) {
        errno = EILSEQ;
        return false;
      }
      strings.push_back(std::move(s));
    }
    for (const std::string& s : strings) pointers.push_back(s.c_str());
    pointers.push_back(nullptr);
    return true;
  }
  const char* const* get() const { return pointers.empty() ? nullptr : pointers.data(); }
};

bool native_text(const WCHAR* text, std::string& out) {
  if (text == nullptr) {
    errno = EINVAL;
    return false;
  }
  if (!rtl_wrap::to_native(text, out)) {
    errno = EILSEQ;
    return false;
  }
  return true;
}

intptr_t wide_call(const WCHAR* path, const WCHAR* const* argv, const WCHAR* const* envp,
                   intptr_t (*call)(const char*, const char* const*, const char* const*, int, bool),
                   int mode, bool search) {
  std::string p;
  native_vector a, e;
  if (!native_text(path, p) || argv == nullptr || !a.set(argv) || !e.set(envp)) {
    if (argv == nullptr) errno = EINVAL;
    return -1;
  }
  return call(p.c_str(), a.get(), e.get(), mode, search);
}

intptr_t exec_adapter(const char* p, const char* const* a, const char* const* e, int, bool search) {
  return exec_with(p, a, e, search);
}
intptr_t spawn_adapter(const char* p, const char* const* a, const char* const* e, int mode, bool search) {
  return spawn_with(mode, p, a, e, search);
}

}  // namespace

intptr_t btk_def_execv(const char* path, const char* const* argv) {
  return exec_with(path, argv, nullptr, false);
}
intptr_t btk_def_execvp(const char* path, const char* const* argv) {
  return exec_with(path, argv, nullptr, true);
}
intptr_t btk_def_execve(const char* path, const char* const* argv, const char* const* envp) {
  return exec_with(path, argv, envp, false);
}
intptr_t btk_def_execvpe(const char* path, const char* const* argv, const char* const* envp) {
  return exec_with(path, argv, envp, true);
}
intptr_t btk_def_spawnv(int mode, const char* path, const char* const* argv) {
  return spawn_with(mode, path, argv, nullptr, false);
}
intptr_t btk_def_spawnvp(int mode, const char* path, const char* const* argv) {
  return spawn_with(mode, path, argv, nullptr, true);
}
intptr_t btk_def_spawnve(int mode, const char* path, const char* const* argv, const char* const* envp) {
  return spawn_with(mode, path, argv, envp, false);
}
intptr_t btk_def_spawnvpe(int mode, const char* path, const char* const* argv, const char* const* envp) {
  return spawn_with(mode, path, argv, envp, true);
}

intptr_t btk_def_wexecv(const WCHAR* path, const WCHAR* const* argv) {
  return wide_call(path, argv, nullptr, exec_adapter, 0, false);
}
intptr_t btk_def_wexecvp(const WCHAR* path, const WCHAR* const* argv) {
  return wide_call(path, argv, nullptr, exec_adapter, 0, true);
}
intptr_t btk_def_wexecve(const WCHAR* path, const WCHAR* const* argv, const WCHAR* const* envp) {
  return wide_call(path, argv, envp, exec_adapter, 0, false);
}
intptr_t btk_def_wexecvpe(const WCHAR* path, const WCHAR* const* argv, const WCHAR* const* envp) {
  return wide_call(path, argv, envp, exec_adapter, 0, true);
}
intptr_t btk_def_wspawnv(int mode, const WCHAR* path, const WCHAR* const* argv) {
  return wide_call(path, argv, nullptr, spawn_adapter, mode, false);
}
intptr_t btk_def_wspawnvp(int mode, const WCHAR* path, const WCHAR* const* argv) {
  return wide_call(path, argv, nullptr, spawn_adapter, mode, true);
}
intptr_t btk_def_wspawnve(int mode, const WCHAR* path, const WCHAR* const* argv, const WCHAR* const* envp) {
  return wide_call(path, argv, envp, spawn_adapter, mode, false);
}
intptr_t btk_def_wspawnvpe(int mode, const WCHAR* path, const WCHAR* const* argv, const WCHAR* const* envp) {
  return wide_call(path, argv, envp, spawn_adapter, mode, true);
}

// The interpreter's exit code, as the Windows run time answers it (not a
// raw wait status); for no command, whether there is an interpreter.
int btk_def_system(const char* command) {
  if (command == nullptr) return GetFileAttributesA("/bin/sh") != INVALID_FILE_ATTRIBUTES ? 1 : 0;
  const long pid = plat::start_child({"/bin/sh", false, {"sh", "-c", command}, nullptr});
  return pid < 0 ? -1 : plat::wait_child(pid);
}
int btk_def_wsystem(const WCHAR* command) {
  if (command == nullptr) return btk_def_system(nullptr);
  std::string c;
  return native_text(command, c) ? btk_def_system(c.c_str()) : -1;
}

// pclose answers the raw wait status, as the C library's does.
FILE* btk_def_popen(const char* command, const char* mode) { return plat::open_command_stream(command, mode); }
int btk_def_pclose(FILE* stream) { return plat::close_command_stream(stream); }
FILE* btk_def_wpopen(const WCHAR* command, const WCHAR* mode) {
  std::string c, m;
  return native_text(command, c) && native_text(mode, m) ? plat::open_command_stream(c.c_str(), m.c_str())
                                                         : nullptr;
}
