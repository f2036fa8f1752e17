// Private to platform/: the per-logon runtime directory and named mutexes.
#pragma once

#include <string>

#include "plat/types.h"

/// "$XDG_RUNTIME_DIR/zelvo" when that variable names an absolute path, else
/// "/tmp/zelvo-<uid>" (read at every call). Not created here.
std::string plat_runtime_directory();
/// Creates dir (one level, mode 0700) unless it exists and checks that it
/// is a directory of this user that nobody else may enter; false otherwise.
bool plat_make_private_dir(const std::string& dir);

/// CreateMutex/OpenMutex with a name (UTF-8): the object of that name in the
/// user's namespace. Sets the last error (ERROR_ALREADY_EXISTS on a create
/// that opened an existing one, ERROR_SUCCESS on a new one).
HANDLE plat_named_mutex(const std::string& name, bool create, bool initial_owner);
/// ReleaseMutex on a named mutex: 1 released, 0 not the owner, -1 not a
/// named mutex handle.
int plat_named_mutex_release(HANDLE h);
