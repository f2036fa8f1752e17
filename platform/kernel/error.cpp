// Last-error slot of the calling thread and the errno translation.
#include "plat/error.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "kernel_internal.h"

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
// The errno behind the error number noted last on this thread. Any other
// number set since forgets it, so a text never belongs to another failure.
thread_local DWORD noted_error = ERROR_SUCCESS;
thread_local int noted_errno = 0;
}

DWORD GetLastError() { return last_error; }

void SetLastError(DWORD error) {
  if (error != noted_error) noted_errno = 0;
  last_error = error;
}

DWORD plat_error_noting_errno(DWORD error, int err) {
  noted_error = error;
  noted_errno = err;
  return error;
}

std::string plat::error_text(DWORD error) {
  if (error != noted_error || noted_errno == 0) return "error " + std::to_string(error);
  char buffer[256];
  // The GNU form: the text may be the library's own rather than the buffer.
  return strerror_r(noted_errno, buffer, sizeof buffer);
}

namespace {

DWORD of_errno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EILSEQ: return ERROR_NO_UNICODE_TRANSLATION;
    case EISDIR: return ERROR_DIRECTORY;
    default: return ERROR_INVALID_PARAMETER;
  }
}

}  // namespace

DWORD plat_error_from_errno(int err) { return plat_error_noting_errno(of_errno(err), err); }
