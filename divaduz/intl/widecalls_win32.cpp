// The Win32 wrappers of Unicode mode: each narrow text argument duplicated
// as UTF-16 (its bytes that are not UTF-8 as U+DC80-U+DCFF; null only
// without memory, so the wide call fails with the system's error), the W
// function through the wrapper table, the copies freed with the wide call's
// last error kept.
#include <cstring>
#include <type_traits>

#include "intl/utf8.h"
#include "intl/widecalls.h"
#include "intl_rt.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "widecalls_common.h"

namespace {

constexpr DWORD kRegSz = 1;
constexpr DWORD kRegExpandSz = 2;
constexpr DWORD kRegMultiSz = 7;
constexpr DWORD kMaxPath = 260;

bool string_type(DWORD type) { return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz; }

// Wide copies of narrow arguments, freed together.
class Dups {
 public:
  WCHAR* operator()(const char* s) {
    WCHAR* w = s ? widecalls::name_to_wide_dup(s) : nullptr;
    if (n_ < kMax) p_[n_++] = w;
    return w;
  }
  /// Frees the copies; the last error survives when the call failed.
  void Done(bool failed) {
    const DWORD e = failed ? GetLastError() : 0;
    for (int i = 0; i < n_; ++i) freemem(p_[i]);
    n_ = 0;
    if (failed) SetLastError(e);
  }
  ~Dups() { Done(false); }

 private:
  static constexpr int kMax = 8;
  WCHAR* p_[kMax] = {};
  int n_ = 0;
};

// A narrow text argument as a wide copy kept in d; any other as it is.
template <class T>
auto widen(Dups& d, T arg) {
  if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    return d(arg);
  } else {
    return arg;
  }
}

// The W function called with the narrow texts among the arguments copied
// wide; the copies are freed, keeping the last error when failed(result).
template <class W, class Failed, class... A>
auto call_wide(W wide, Failed failed, A... args) {
  Dups d;
  const auto r = wide(widen(d, args)...);
  d.Done(failed(r));
  return r;
}

bool bool_failed(BOOL r) { return !r; }
bool status_failed(LSTATUS r) { return r != ERROR_SUCCESS; }
bool handle_failed(HANDLE h) { return h == INVALID_HANDLE_VALUE; }
bool attributes_failed(DWORD attributes) { return attributes == 0xFFFFFFFFu; }

// Native text of a wide name (memory manager), or null.
char* native_of(const WCHAR* w, int* len) {
  char* text = nullptr;
  if (widecalls::name_to_native_alloc(&text, len, w) != 0) {
    freemem(text);
    return nullptr;
  }
  return text;
}

// Wide text into a narrow buffer of size bytes when the native text and its
// terminator fit; *size becomes the native length. ERROR_MORE_DATA else.
LSTATUS copy_name(const WCHAR* w, LPSTR out, LPDWORD size) {
  int len = 0;
  char* text = native_of(w, &len);
  if (text == nullptr) return ERROR_INVALID_DATA;
  LSTATUS r = ERROR_SUCCESS;
  if (out == nullptr || *size < static_cast<DWORD>(len) + 1) {
    r = ERROR_MORE_DATA;
  } else {
    std::memcpy(out, text, static_cast<size_t>(len) + 1);
  }
  *size = static_cast<DWORD>(len);
  freemem(text);
  return r;
}

// Registry string data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) from UTF-16
// to native text, every string with its terminator; null without memory.
char* native_strings(const BYTE* wide_data, DWORD wide_bytes, DWORD type, DWORD* out_bytes) {
  const auto* w = reinterpret_cast<const WCHAR*>(wide_data);
  const size_t units = wide_bytes / sizeof(WCHAR);
  size_t total = 0;
  // Measure, then write: each string up to its terminator (or the data's end).
  for (int pass = 0; pass < 2; ++pass) {
    char* out = nullptr;
    if (pass == 1) {
      out = static_cast<char*>(getmem_null(total + 1));
      if (out == nullptr) return nullptr;
    }
    size_t pos = 0, i = 0;
    do {
      size_t k = i;
      while (k < units && w[k] != 0) ++k;
      int len = 0;
      if (k > i) {
        if (pass == 0) {
          btk_wide_to_native(nullptr, 0, &len, w + i, static_cast<int>(k - i));
        } else {
          btk_wide_to_native(out + pos, static_cast<int>(total + 1 - pos), &len, w + i,
                             static_cast<int>(k - i));
        }
      }
      pos += static_cast<size_t>(len);
      if (pass == 1) out[pos] = 0;
      ++pos;  // the terminator
      i = k + 1;
    } while (type == kRegMultiSz && i < units);
    if (pass == 0) {
      total = pos;
    } else {
      *out_bytes = static_cast<DWORD>(pos);
      return out;
    }
  }
  return nullptr;
}

// Native string data to UTF-16 for RegSetValueExW; types 1 and 2 one
// string, type 7 string by string with a final empty string.
WCHAR* wide_strings(const BYTE* data, DWORD bytes, DWORD type, DWORD* out_bytes) {
  const auto* s = reinterpret_cast<const char*>(data);
  size_t units = 0;
  WCHAR* out = nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      out = static_cast<WCHAR*>(getmem_null((units + 1) * sizeof(WCHAR)));
      if (out == nullptr) return nullptr;
    }
    size_t pos = 0, i = 0;
    for (;;) {
      size_t k = i;
      while (k < bytes && s[k] != 0) ++k;
      if (type == kRegMultiSz && k == i) break;  // the final empty string
      int len = 0;
      if (k > i) {
        if (pass == 0)
          btk_native_to_wide(nullptr, 0, &len, s + i, static_cast<int>(k - i));
        else
          btk_native_to_wide(out + pos, static_cast<int>(units + 1 - pos), &len, s + i,
                             static_cast<int>(k - i));
      }
      pos += static_cast<size_t>(len);
      if (pass == 1) out[pos] = 0;
      ++pos;
      i = k + 1;
      if (type != kRegMultiSz || i >= bytes) break;
    }
    if (type == kRegMultiSz) {
      if (pass == 1) out[pos] = 0;
      ++pos;
    }
    if (pass == 0) {
      units = pos;
    } else {
      *out_bytes = static_cast<DWORD>(pos * sizeof(WCHAR));
      return out;
    }
  }
  return nullptr;
}

}  // namespace

// ---- names in ---------------------------------------------------------------

BOOL btk_u_CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists) {
  return call_wide(btk_CopyFileW, bool_failed, from, to, fail_if_exists);
}

BOOL btk_u_CopyFileExA(LPCSTR from, LPCSTR to, LPPROGRESS_ROUTINE progress, LPVOID data,
                       LPBOOL cancel, DWORD flags) {
  return call_wide(btk_CopyFileExW, bool_failed, from, to, progress, data, cancel, flags);
}

BOOL btk_u_CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES sa) {
  return call_wide(btk_CreateDirectoryW, bool_failed, path, sa);
}

BOOL btk_u_CreateDirectoryExA(LPCSTR templ, LPCSTR path, LPSECURITY_ATTRIBUTES sa) {
  return call_wide(btk_CreateDirectoryExW, bool_failed, templ, path, sa);
}

HANDLE btk_u_CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                         DWORD disposition, DWORD flags, HANDLE templ) {
  return call_wide(btk_CreateFileW, handle_failed, path, access, share, sa, disposition, flags,
                   templ);
}

BOOL btk_u_CreateProcessA(LPCSTR application, LPSTR command_line,
                          LPSECURITY_ATTRIBUTES process_sa, LPSECURITY_ATTRIBUTES thread_sa,
                          BOOL inherit_handles, DWORD flags, LPVOID environment,
                          LPCSTR directory, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION info) {
  Dups d;
  STARTUPINFOW sw{};
  LPSTARTUPINFOW psw = nullptr;
  if (startup) {
    // The record copied, its two texts replaced.
    sw.cb = sizeof sw;
    sw.lpReserved = nullptr;
    sw.lpDesktop = d(startup->lpDesktop);
    sw.lpTitle = d(startup->lpTitle);
    sw.dwX = startup->dwX;
    sw.dwY = startup->dwY;
    sw.dwXSize = startup->dwXSize;
    sw.dwYSize = startup->dwYSize;
    sw.dwXCountChars = startup->dwXCountChars;
    sw.dwYCountChars = startup->dwYCountChars;
    sw.dwFillAttribute = startup->dwFillAttribute;
    sw.dwFlags = startup->dwFlags;
    sw.wShowWindow = startup->wShowWindow;
    sw.cbReserved2 = startup->cbReserved2;
    sw.lpReserved2 = startup->lpReserved2;
    sw.hStdInput = startup->hStdInput;
    sw.hStdOutput = startup->hStdOutput;
    sw.hStdError = startup->hStdError;
    psw = &sw;
  }
  WCHAR* app = d(application);
  WCHAR* cmd = d(command_line);
  WCHAR* dir = d(directory);
  const BOOL r = btk_CreateProcessW(app, cmd, process_sa, thread_sa, inherit_handles, flags,
                                    environment, dir, psw, info);
  d.Done(!r);
  return r;
}

BOOL btk_u_DeleteFileA(LPCSTR path) {
  return call_wide(btk_DeleteFileW, bool_failed, path);
}

DWORD btk_u_GetFileAttributesA(LPCSTR path) {
  return call_wide(btk_GetFileAttributesW, attributes_failed, path);
}

BOOL btk_u_MoveFileA(LPCSTR from, LPCSTR to) {
  return call_wide(btk_MoveFileW, bool_failed, from, to);
}

BOOL btk_u_MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  return call_wide(btk_MoveFileExW, bool_failed, from, to, flags);
}

BOOL btk_u_RemoveDirectoryA(LPCSTR path) {
  return call_wide(btk_RemoveDirectoryW, bool_failed, path);
}

BOOL btk_u_SetCurrentDirectoryA(LPCSTR path) {
  return call_wide(btk_SetCurrentDirectoryW, bool_failed, path);
}

BOOL btk_u_SetFileAttributesA(LPCSTR path, DWORD attributes) {
  return call_wide(btk_SetFileAttributesW, bool_failed, path, attributes);
}

BOOL btk_u_SetVolumeLabelA(LPCSTR root, LPCSTR label) {
  return call_wide(btk_SetVolumeLabelW, bool_failed, root, label);
}

LSTATUS btk_u_RegConnectRegistryA(LPCSTR machine, HKEY key, PHKEY result) {
  return call_wide(btk_RegConnectRegistryW, status_failed, machine, key, result);
}

LSTATUS btk_u_RegCreateKeyExA(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR klass,
                              DWORD options, REGSAM sam, LPSECURITY_ATTRIBUTES sa, PHKEY result,
                              LPDWORD disposition) {
  return call_wide(btk_RegCreateKeyExW, status_failed, key, subkey, reserved, klass, options, sam,
                   sa, result, disposition);
}

LSTATUS btk_u_RegDeleteKeyA(HKEY key, LPCSTR subkey) {
  return call_wide(btk_RegDeleteKeyW, status_failed, key, subkey);
}

LSTATUS btk_u_RegDeleteValueA(HKEY key, LPCSTR value) {
  return call_wide(btk_RegDeleteValueW, status_failed, key, value);
}

LSTATUS btk_u_RegOpenKeyA(HKEY key, LPCSTR subkey, PHKEY result) {
  return call_wide(btk_RegOpenKeyW, status_failed, key, subkey, result);
}

LSTATUS btk_u_RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD options, REGSAM sam, PHKEY result) {
  return call_wide(btk_RegOpenKeyExW, status_failed, key, subkey, options, sam, result);
}

// ---- names and data out -----------------------------------------------------

namespace {

// A wide name into a narrow field: cut at a character boundary, terminated.
void name_into(const WCHAR* w, char* field, int size) {
  field[0] = 0;
  if (btk_wide_to_native(field, size, nullptr, w, -1) != BTK_E_INVALID_CHAR_SEQUENCE) return;
  char* bytes = nullptr;
  int len = 0;
  if (widecalls::name_to_native_alloc(&bytes, &len, w) == 0 && len < size) std::memcpy(field, bytes, len + 1u);
  freemem(bytes);
}

void find_data_out(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
  a->dwFileAttributes = w.dwFileAttributes;
  a->ftCreationTime = w.ftCreationTime;
  a->ftLastAccessTime = w.ftLastAccessTime;
  a->ftLastWriteTime = w.ftLastWriteTime;
  a->nFileSizeHigh = w.nFileSizeHigh;
  a->nFileSizeLow = w.nFileSizeLow;
  a->dwReserved0 = w.dwReserved0;
  a->dwReserved1 = w.dwReserved1;
  name_into(w.cFileName, a->cFileName, static_cast<int>(sizeof a->cFileName));
  name_into(w.cAlternateFileName, a->cAlternateFileName,
            static_cast<int>(sizeof a->cAlternateFileName));
}

}  // namespace

HANDLE btk_u_FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  Dups d;
  WIN32_FIND_DATAW wd{};
  const HANDLE h = btk_FindFirstFileW(d(pattern), &wd);
  d.Done(h == INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE && data) find_data_out(wd, data);
  return h;
}

BOOL btk_u_FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
  WIN32_FIND_DATAW wd{};
  const BOOL r = btk_FindNextFileW(find, &wd);
  if (r && data) find_data_out(wd, data);
  return r;
}

DWORD btk_u_ExpandEnvironmentStringsA(LPCSTR source, LPSTR dst, DWORD size) {
  Dups d;
  WCHAR* src = d(source);
  WCHAR* wide = size > 0 ? static_cast<WCHAR*>(getmem_null(size * sizeof(WCHAR))) : nullptr;
  const DWORD r = btk_ExpandEnvironmentStringsW(src, wide, wide ? size : 0);
  if (dst && size > 0) {
    if (wide && r > 0 && r <= size) {
      // Cut at the caller's size; the converter always terminates.
      btk_wide_to_native(dst, static_cast<int>(size), nullptr, wide, -1);
    } else {
      dst[0] = 0;
    }
  }
  const DWORD e = r == 0 ? GetLastError() : 0;
  freemem(wide);
  d.Done(false);
  if (r == 0) SetLastError(e);
  return r;
}

BOOL btk_u_GetComputerNameA(LPSTR buffer, LPDWORD size) {
  WCHAR wide[256];
  DWORD n = 256;
  if (!btk_GetComputerNameW(wide, &n)) return FALSE;
  if (buffer == nullptr || size == nullptr || *size == 0) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  int used = 0;
  btk_wide_to_native(buffer, static_cast<int>(*size), &used, wide, static_cast<int>(n));
  *size = static_cast<DWORD>(used);
  return TRUE;
}

namespace {

// A wide path-returning call asked with a buffer of kMaxPath units, and
// again with the reported length when that was too small. The wide text
// (memory manager) and its length, or null with the call's result in *r.
template <class F>
WCHAR* ask_wide(F&& call, DWORD* r) {
  WCHAR* w = static_cast<WCHAR*>(getmem_null(kMaxPath * sizeof(WCHAR)));
  if (w == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    *r = 0;
    return nullptr;
  }
  DWORD n = call(kMaxPath, w);
  if (n >= kMaxPath) {
    freemem(w);
    const DWORD want = n + 1;
    w = static_cast<WCHAR*>(getmem_null(want * sizeof(WCHAR)));
    if (w == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      *r = 0;
      return nullptr;
    }
    n = call(want, w);
    if (n >= want) n = 0;
  }
  *r = n;
  if (n == 0) {
    freemem(w);
    return nullptr;
  }
  return w;
}

}  // namespace

DWORD btk_u_GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  DWORD r;
  WCHAR* w = ask_wide([](DWORD n, WCHAR* b) { return btk_GetCurrentDirectoryW(n, b); }, &r);
  if (w == nullptr) return r;
  int len = 0;
  char* text = native_of(w, &len);
  freemem(w);
  if (text == nullptr) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  DWORD result;
  if (buffer == nullptr || size < static_cast<DWORD>(len) + 1) {
    result = static_cast<DWORD>(len) + 1;
  } else {
    std::memcpy(buffer, text, static_cast<size_t>(len) + 1);
    result = static_cast<DWORD>(len);
  }
  freemem(text);
  return result;
}

DWORD btk_u_GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* file_part) {
  Dups d;
  WCHAR* wpath = d(path);
  DWORD r;
  size_t part = 0;
  WCHAR* w = ask_wide(
      [&](DWORD n, WCHAR* b) {
        LPWSTR fp = nullptr;
        const DWORD k = btk_GetFullPathNameW(wpath, n, b, &fp);
        part = fp ? static_cast<size_t>(fp - b) : SIZE_MAX;
        return k;
      },
      &r);
  if (w == nullptr) {
    d.Done(true);
    return r;
  }
  int len = 0;
  char* text = native_of(w, &len);
  int part_bytes = -1;
  if (text && part != SIZE_MAX) btk_wide_to_native(nullptr, 0, &part_bytes, w, static_cast<int>(part));
  freemem(w);
  d.Done(false);
  if (text == nullptr) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  DWORD result;
  if (buffer == nullptr || size < static_cast<DWORD>(len) + 1) {
    result = static_cast<DWORD>(len) + 1;
  } else {
    std::memcpy(buffer, text, static_cast<size_t>(len) + 1);
    result = static_cast<DWORD>(len);
    if (file_part) *file_part = part_bytes >= 0 && part_bytes < len ? buffer + part_bytes : nullptr;
  }
  freemem(text);
  return result;
}

UINT btk_u_GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer) {
  if (path && std::strlen(path) >= 247) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  Dups d;
  WCHAR wide[kMaxPath];
  const UINT r = btk_GetTempFileNameW(d(path), d(prefix), unique, wide);
  d.Done(r == 0);
  if (r != 0 && buffer) btk_wide_to_native(buffer, kMaxPath, nullptr, wide, -1);
  return r;
}

LSTATUS btk_u_RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size,
                            LPDWORD reserved, LPSTR klass, LPDWORD class_size, PFILETIME written) {
  if (name_size == nullptr || (klass && class_size == nullptr)) return ERROR_INVALID_PARAMETER;
  WCHAR wname[256];
  WCHAR wclass[1024];
  DWORD nn = 256, nc = 1024;
  const LSTATUS r = btk_RegEnumKeyExW(key, index, wname, &nn, reserved, klass ? wclass : nullptr,
                                      klass ? &nc : nullptr, written);
  if (r != ERROR_SUCCESS) return r;
  wname[nn < 256 ? nn : 255] = 0;
  LSTATUS out = copy_name(wname, name, name_size);
  if (klass) {
    wclass[nc < 1024 ? nc : 1023] = 0;
    const LSTATUS c = copy_name(wclass, klass, class_size);
    if (out == ERROR_SUCCESS) out = c;
  }
  return out;
}

LSTATUS btk_u_RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size,
                            LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD data_size) {
  if (name_size == nullptr) return ERROR_INVALID_PARAMETER;
  constexpr DWORD kName = 16384;
  auto* wname = static_cast<WCHAR*>(getmem_null(kName * sizeof(WCHAR)));
  if (wname == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  DWORD nn = kName, t = 0, wbytes = 0;
  LSTATUS r = btk_RegEnumValueW(key, index, wname, &nn, reserved, &t, nullptr, &wbytes);
  if (r != ERROR_SUCCESS) {
    freemem(wname);
    return r;
  }
  wname[nn < kName ? nn : kName - 1] = 0;
  if (type) *type = t;
  LSTATUS out = copy_name(wname, name, name_size);
  if (out == ERROR_MORE_DATA) SetLastError(ERROR_MORE_DATA);
  if (data_size) {
    if (string_type(t)) {
      // The data read again wide and converted.
      auto* wdata = static_cast<BYTE*>(getmem_null(wbytes + sizeof(WCHAR)));
      DWORD got = wbytes;
      DWORD t2 = 0;
      r = wdata ? btk_RegQueryValueExW(key, wname, nullptr, &t2, wdata, &got)
                : ERROR_NOT_ENOUGH_MEMORY;
      if (r == ERROR_SUCCESS) {
        DWORD nbytes = 0;
        char* text = native_strings(wdata, got, t, &nbytes);
        if (text == nullptr) {
          r = ERROR_NOT_ENOUGH_MEMORY;
        } else {
          if (data && *data_size >= nbytes)
            std::memcpy(data, text, nbytes);
          else if (data)
            r = ERROR_MORE_DATA;
          *data_size = nbytes;
          freemem(text);
        }
      }
      freemem(wdata);
    } else {
      DWORD nn2 = kName;
      r = btk_RegEnumValueW(key, index, wname, &nn2, reserved, &t, data, data_size);
    }
    if (out == ERROR_SUCCESS) out = r;
  }
  freemem(wname);
  return out;
}

LSTATUS btk_u_RegQueryInfoKeyA(HKEY key, LPSTR klass, LPDWORD class_size, LPDWORD reserved,
                               LPDWORD subkeys, LPDWORD max_subkey, LPDWORD max_class,
                               LPDWORD values, LPDWORD max_value_name, LPDWORD max_value,
                               LPDWORD security, PFILETIME written) {
  if (klass && class_size == nullptr) return ERROR_INVALID_PARAMETER;
  WCHAR wclass[1024];
  DWORD nc = 1024;
  const LSTATUS r = btk_RegQueryInfoKeyW(key, klass ? wclass : nullptr, klass ? &nc : nullptr,
                                         reserved, subkeys, max_subkey, max_class, values,
                                         max_value_name, max_value, security, written);
  if (r != ERROR_SUCCESS || klass == nullptr) return r;
  wclass[nc < 1024 ? nc : 1023] = 0;
  return copy_name(wclass, klass, class_size);
}

LSTATUS btk_u_RegQueryValueExA(HKEY key, LPCSTR value, LPDWORD reserved, LPDWORD type,
                               LPBYTE data, LPDWORD data_size) {
  Dups d;
  WCHAR* wvalue = d(value);
  DWORD t = 0, wbytes = 0;
  LSTATUS r = btk_RegQueryValueExW(key, wvalue, reserved, &t, nullptr, &wbytes);
  if (r != ERROR_SUCCESS) {
    d.Done(true);
    return r;
  }
  if (type) *type = t;
  if (!string_type(t)) {
    if (data_size == nullptr) return ERROR_SUCCESS;
    r = btk_RegQueryValueExW(key, wvalue, reserved, &t, data, data_size);
    d.Done(r != ERROR_SUCCESS);
    return r;
  }
  auto* wdata = static_cast<BYTE*>(getmem_null(wbytes + sizeof(WCHAR)));
  if (wdata == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  DWORD got = wbytes;
  r = btk_RegQueryValueExW(key, wvalue, reserved, &t, wdata, &got);
  if (r == ERROR_SUCCESS && data_size) {
    DWORD nbytes = 0;
    char* text = native_strings(wdata, got, t, &nbytes);
    if (text == nullptr) {
      r = ERROR_NOT_ENOUGH_MEMORY;
    } else {
      if (data && *data_size >= nbytes)
        std::memcpy(data, text, nbytes);
      else if (data)
        r = ERROR_MORE_DATA;
      *data_size = nbytes;
      freemem(text);
    }
  }
  freemem(wdata);
  d.Done(r != ERROR_SUCCESS);
  return r;
}

LSTATUS btk_u_RegSetValueExA(HKEY key, LPCSTR value, DWORD reserved, DWORD type,
                             const BYTE* data, DWORD data_size) {
  Dups d;
  WCHAR* wvalue = d(value);
  if (!string_type(type) || data == nullptr) {
    const LSTATUS r = btk_RegSetValueExW(key, wvalue, reserved, type, data, data_size);
    d.Done(r != ERROR_SUCCESS);
    return r;
  }
  DWORD wbytes = 0;
  WCHAR* wide = wide_strings(data, data_size, type, &wbytes);
  if (wide == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  const LSTATUS r = btk_RegSetValueExW(key, wvalue, reserved, type,
                                       reinterpret_cast<const BYTE*>(wide), wbytes);
  freemem(wide);
  d.Done(r != ERROR_SUCCESS);
  return r;
}
