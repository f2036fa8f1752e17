// Small wide-string helpers and _fullpath.
#include "rtlcore/wstr.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/sysinfo.h"
#include "rtlcore/rtlcore.h"

namespace {

size_t wlen(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

WCHAR* btk_wcsdup(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  size_t bytes = (wlen(text) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<WCHAR*>(btk_getmem_nonzero(bytes));
  if (copy != nullptr) std::memcpy(copy, text, bytes);
  return copy;
}

WCHAR* btk_wcsdup_pvtheap(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  size_t bytes = (wlen(text) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<WCHAR*>(btk_pvtheap_alloc(bytes));
  if (copy != nullptr) std::memcpy(copy, text, bytes);
  return copy;
}

WCHAR* wstr_nchr(const WCHAR* text, WCHAR c, int n) {
  if (text == nullptr) return nullptr;
  for (int i = 0; i < n && text[i] != 0; ++i)
    if (text[i] == c) return const_cast<WCHAR*>(text + i);
  return nullptr;
}

WCHAR* wstr_nrchr(const WCHAR* text, WCHAR c, int n) {
  if (text == nullptr) return nullptr;
  const WCHAR* found = nullptr;
  for (int i = 0; i < n && text[i] != 0; ++i)
    if (text[i] == c) found = text + i;
  return const_cast<WCHAR*>(found);
}

size_t btk_wcsnlen(const WCHAR* text, size_t n) {
  if (text == nullptr) return 0;
  size_t i = 0;
  while (i < n && text[i] != 0) ++i;
  return i;
}

char* btk_fullpath(char* buffer, const char* path, size_t size) {
  std::string joined;
  if (path == nullptr || path[0] != '/') {
    char cwd[4096];
    DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
    if (n == 0 || n >= sizeof cwd) {
      errno = ERANGE;
      return nullptr;
    }
    joined.assign(cwd, n);
    joined += '/';
  }
  if (path != nullptr) joined += path;

  // Fold ".", ".." and repeated separators; ".." at the root stays at the root.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < joined.size()) {
    size_t j = joined.find('/', i);
    if (j == std::string::npos) j = joined.size();
    std::string part = joined.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += '/' + part;
  if (result.empty()) result = "/";

  size_t needed = result.size() + 1;
  if (buffer == nullptr) {
    size_t capacity = needed > MAX_PATH ? needed : MAX_PATH;
    buffer = static_cast<char*>(std::malloc(capacity));
    if (buffer == nullptr) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (needed > size) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, result.c_str(), needed);
  return buffer;
}
