// Constructors of Zfa objects from narrow and wide paths.
#include <cstring>

#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "intl/conv.h"
#include "zfa_internal.h"

namespace {

// Allocates an object, parses path into it and frees it again if the parse fails, so the caller
// gets either a parsed object to free later or null.
Zfa* make(Zfa* reference, const char* path, int dir_mode) {
  if (path == nullptr) return nullptr;
  Zfa* z = nullptr;
  if (zfa_alloc_zel_file(&z) != ZFA_OK) return nullptr;
  if (zfa_put_name_low(z, reference, path, dir_mode) != ZFA_OK) {
    zfa_free_zel_file(&z);
    return nullptr;
  }
  return z;
}

bool narrow_of(const WCHAR* path, char* out) {
  if (path == nullptr) return false;
  int used = 0;
  return btk_wide_to_native(out, ZFA_NAME_SIZE, &used, path, -1) == 0;
}

// The path with a directory delimiter at its end.
bool with_delimiter(const char* path, char* out) {
  if (path == nullptr) return false;
  size_t len = std::strlen(path);
  // Leaves room for a delimiter and a terminator, whether or not the delimiter turns out to be
  // needed: were ZFA_NAME_SIZE 256, a 254-byte path would pass and a 255-byte one would be
  // refused.
  if (len + 2 > static_cast<size_t>(ZFA_NAME_SIZE)) return false;
  std::memcpy(out, path, len + 1);
  if (len == 0 || !zfa_is_sep(out[len - 1])) {
    out[len] = zfa_separator();
    out[len + 1] = '\0';
  }
  return true;
}

}  // namespace

Zfa* zfa_new_from_name(const char* path) { return make(nullptr, path, -1); }
Zfa* zfa_new_from_name_exact(const char* path) { return make(nullptr, path, 0); }

Zfa* zfa_new_from_wname(const WCHAR* path) {
  char narrow[ZFA_NAME_SIZE];
  return narrow_of(path, narrow) ? make(nullptr, narrow, -1) : nullptr;
}

Zfa* zfa_new_from_wname_exact(const WCHAR* path) {
  char narrow[ZFA_NAME_SIZE];
  // An empty path is refused before conversion; zfa_new_from_wname hands one on to the parser
  // instead.
  if (path == nullptr || path[0] == 0 || !narrow_of(path, narrow)) return nullptr;
  return make(nullptr, narrow, 0);
}

Zfa* zfa_new_from_wname_rel(Zfa* reference, const WCHAR* path) {
  char narrow[ZFA_NAME_SIZE];
  return narrow_of(path, narrow) ? make(reference, narrow, -1) : nullptr;
}

Zfa* zfa_new_from_wname_std(const WCHAR* path) {
  char narrow[ZFA_NAME_SIZE];
  if (!narrow_of(path, narrow)) return nullptr;
  Zfa* z = nullptr;
  if (zfa_alloc_zel_file(&z) != ZFA_OK) return nullptr;
  // Calls the parser directly, not through make, so that it can name ZfaStdFilesystem; the free on
  // failure is therefore repeated here.
  if (zfa_put_name_parse(narrow, 1, 0, 0, z, ZfaStdFilesystem) != ZFA_OK) {
    zfa_free_zel_file(&z);
    return nullptr;
  }
  return z;
}

Zfa* zfa_new_from_dir_name(const char* path) {
  char text[ZFA_NAME_SIZE];
  return with_delimiter(path, text) ? make(nullptr, text, 1) : nullptr;
}

Zfa* zfa_new_from_dir_wname(const WCHAR* path) {
  char narrow[ZFA_NAME_SIZE];
  return narrow_of(path, narrow) ? zfa_new_from_dir_name(narrow) : nullptr;
}

// *open_kind is read as well as written: only a 4 is resolved, and other values, or a failed
// construction, leave it unchanged. A name with a version turns 4 into 0; otherwise mode "wb"
// gives 2, and "rb" or null gives 1.
Zfa* zfa_new_for_mode(const char* path, const char* mode, int* open_kind) {
  Zfa* z = make(nullptr, path, -1);
  if (z == nullptr || open_kind == nullptr || *open_kind != 4) return z;
  if (z->version != 0) *open_kind = 0;
  else if (mode != nullptr && mode[0] == 'w') *open_kind = 2;
  else *open_kind = 1;
  return z;
}
