// The effective user's access over faccessat(AT_EACCESS).
#include "plat/access.h"

#include <fcntl.h>
#include <unistd.h>

#include "file_internal.h"
#include "plat/error.h"

namespace plat {

// AT_EACCESS checks with the effective user and group, where plain access() would use the real
// ones. FALSE also covers a path that cannot be converted.
BOOL effective_access(LPCWSTR path, bool write) {
  std::optional<std::string> p = plat_path_from_wide(path);
  if (!p) return FALSE;
  if (faccessat(AT_FDCWD, p->c_str(), write ? W_OK : R_OK, AT_EACCESS) != 0) return plat_fail_errno(*p);
  return TRUE;
}

}  // namespace plat
