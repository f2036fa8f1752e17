// Narrow-string helpers the C library lacks or names differently.
#include "rtlcore/strutil.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "rtlcalls.h"

// Copies, duplicates and splits null-terminated narrow strings. The two copy functions return the
// end of the text in the destination, so a caller can append there without measuring again.
char* btk_stpcpy(char* dst, const char* src) {
  std::size_t n = std::strlen(src);
  std::memcpy(dst, src, n + 1);
  return dst + n;
}

char* btk_stpncpy(char* dst, const char* src, std::size_t n) {
  std::size_t len = strnlen(src, n);
  std::memcpy(dst, src, len);
  // No terminator is written here: "abcd" with n = 3 leaves just "abc".
  if (len == n) return dst + n;
  std::memset(dst + len, 0, n - len);
  return dst + len;
}

char* btk_strdup(const char* text) {
  if (text == nullptr) return nullptr;
  std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(rtlcall::alloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

// "/a/b.tar.gz" gives dir "/a/", name "b.tar" and ext ".gz". A null output is skipped, and its
// length is not checked.
int btk_splitpath(const char* path, char* drive, char* dir, char* name, char* ext) {
  auto clear = [&] {
    for (char* out : {drive, dir, name, ext})
      if (out != nullptr) *out = 0;
  };
  if (path == nullptr) {
    clear();
    return EINVAL;
  }
  std::size_t len = std::strlen(path);
  const char* slash = std::strrchr(path, '/');
  std::size_t dir_len = slash != nullptr ? static_cast<std::size_t>(slash - path) + 1 : 0;
  const char* base = path + dir_len;
  // Searching from base ignores dots in directories: "/a.d/b" has no extension.
  const char* dot = std::strrchr(base, '.');
  std::size_t name_len = dot != nullptr ? static_cast<std::size_t>(dot - base) : len - dir_len;
  std::size_t ext_len = len - dir_len - name_len;
  // Checked before any copy, so a failure leaves every output empty; 255 characters plus the
  // terminator is the longest part accepted.
  if ((dir != nullptr && dir_len >= 256) || (name != nullptr && name_len >= 256) ||
      (ext != nullptr && ext_len >= 256)) {
    clear();
    return ERANGE;
  }
  if (drive != nullptr) *drive = 0;
  auto copy = [](char* out, const char* src, std::size_t n) {
    if (out == nullptr) return;
    std::memcpy(out, src, n);
    out[n] = 0;
  };
  copy(dir, path, dir_len);
  copy(name, base, name_len);
  copy(ext, base + name_len, ext_len);
  return 0;
}
