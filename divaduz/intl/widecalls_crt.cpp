// The C-library wrappers of Unicode mode: names to UTF-16, the wide
// function through the wrapper table, names back to native text.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <string>

#include "intl/i18n.h"
#include "intl/widecalls.h"
#include "plat/sync.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/stdio_ops.h"
#include "widecalls_common.h"

using widecalls::Name;
using widecalls::name_to_native_alloc;
using widecalls::set_errno;

namespace widecalls {

namespace {

btk_wrapper_record g_crt{};
std::once_flag g_crt_once;

// A function the wrappers call as the C library's own must not be one of
// the wrappers themselves.
template <class F>
void not_ours(F& f, F ours) {
  if (f == ours) f = nullptr;
}

}  // namespace

void crt_capture() {
  std::call_once(g_crt_once, [] {
    rtlcore_once();
    btk_wrappers_base(&g_crt);
    not_ours(g_crt.wfopen, btk_u_wfopen);
    not_ours(g_crt.wfsopen, btk_u_wfsopen);
    not_ours(g_crt.wfreopen, btk_u_wfreopen);
    not_ours(g_crt.wfdopen, btk_u_wfdopen);
    not_ours(g_crt.wpopen, btk_u_wpopen);
    not_ours(g_crt.fdopen, btk_u_fdopen);
    not_ours(g_crt.fclose, btk_u_fclose);
    not_ours(g_crt.pclose, btk_u_pclose);
    not_ours(g_crt.tmpfile, btk_u_tmpfile);
    not_ours(g_crt.mktemp, btk_u_mktemp);
  });
}

const btk_wrapper_record& crt() {
  crt_capture();
  return g_crt;
}

void reset_stream_record(FILE* stream) {
  if (stream == nullptr) return;
  if (btk_stream_ops* ops = btk_stream_record(stream)) *ops = *btk_stream_ops_default();
}

}  // namespace widecalls

using widecalls::crt;
using widecalls::reset_stream_record;

namespace {

// One name, the wide call, the name freed with errno kept.
template <class R, class F>
R with_name(const char* path, R failure, F&& call, bool efault = false) {
  Name w(path);
  if (!w.ok()) {
    set_errno(w.status(), efault);
    return failure;
  }
  R r = call(w.get());
  w.Release();
  return r;
}

// A C-library function the wrappers cannot reach.
template <class R>
R unavailable(R failure) {
  errno = ENOSYS;
  return failure;
}

// Wide text into a caller's narrow buffer of size bytes, or a new block
// (malloc) of the length plus one when the buffer is null; false with
// errno (ERANGE when it does not fit, EILSEQ when it cannot be converted).
bool wide_to_caller(const WCHAR* wide, char* buffer, int size, char** out) {
  char* text = nullptr;
  int len = 0;
  const int st = name_to_native_alloc(&text, &len, wide);
  if (st != 0) {
    freemem(text);
    set_errno(st);
    if (st != BTK_E_NO_MEMORY) errno = EILSEQ;
    if (buffer && size > 0) buffer[0] = 0;
    return false;
  }
  if (buffer == nullptr) {
    const size_t need = static_cast<size_t>(len) + 1;
    char* block = static_cast<char*>(std::malloc(size > 0 && static_cast<size_t>(size) > need
                                                     ? static_cast<size_t>(size)
                                                     : need));
    if (block == nullptr) {
      freemem(text);
      errno = ENOMEM;
      return false;
    }
    std::memcpy(block, text, need);
    freemem(text);
    *out = block;
    return true;
  }
  if (len >= size) {
    freemem(text);
    errno = ERANGE;
    return false;
  }
  std::memcpy(buffer, text, static_cast<size_t>(len) + 1);
  freemem(text);
  *out = buffer;
  return true;
}

// A wide name (a find record's) into a narrow field of 260 bytes.
bool name_field(const WCHAR* wide, char (&field)[260]) {
  char stack[260];
  char* heap = nullptr;
  const char* text = stack;
  int st = btk_wide_to_native(stack, 260, nullptr, wide, -1);
  if (st == BTK_E_BUFFER_OVERFLOW || st == BTK_E_INVALID_CHAR_SEQUENCE) {
    st = name_to_native_alloc(&heap, nullptr, wide);
    text = heap;
  }
  if (st != 0) {
    freemem(heap);
    set_errno(st);
    return false;
  }
  // At most 259 bytes, never half a character.
  size_t k = std::strlen(text);
  if (k > 259) {
    k = 259;
    while (k > 0 && (static_cast<uint8_t>(text[k]) & 0xC0) == 0x80) --k;
  }
  std::memcpy(field, text, k);
  field[k] = 0;
  freemem(heap);
  return true;
}

template <class N, class W>
void copy_find(N* out, const W& in) {
  out->attrib = in.attrib;
  out->time_create = in.time_create;
  out->time_access = in.time_access;
  out->time_write = in.time_write;
  out->size = in.size;
}

template <class N, class W, class F>
intptr_t find_first(const char* pattern, N* data, F&& wide_first) {
  widecalls::WideName<260> w(pattern);
  if (!w.ok()) {
    set_errno(w.status());
    return -1;
  }
  W wd{};
  const intptr_t h = wide_first(w.get(), &wd);
  w.Release();
  if (h == -1) return -1;
  if (data) {
    copy_find(data, wd);
    if (!name_field(wd.name, data->name)) {
      // The caller never sees the handle: it must not stay open.
      const int saved = errno;
      btk_findclose(h);
      errno = saved;
      return -1;
    }
  }
  return h;
}

template <class N, class W, class F>
int find_next(intptr_t handle, N* data, F&& wide_next) {
  W wd{};
  const int r = wide_next(handle, &wd);
  if (r != 0) return r;
  if (data) {
    copy_find(data, wd);
    if (!name_field(wd.name, data->name)) return -1;
  }
  return r;
}

// An argument or environment vector converted element by element, each as
// a name (its bytes that are not UTF-8 kept).
class WideVector {
 public:
  explicit WideVector(const char* const* v) {
    if (v == nullptr) return;
    size_t n = 0;
    while (v[n]) ++n;
    items_ = static_cast<WCHAR**>(getmem_null((n + 1) * sizeof(WCHAR*)));
    if (items_ == nullptr) {
      status_ = BTK_E_NO_MEMORY;
      return;
    }
    std::memset(items_, 0, (n + 1) * sizeof(WCHAR*));
    for (size_t i = 0; i < n; ++i) {
      items_[i] = widecalls::name_to_wide_dup(v[i]);
      if (items_[i] == nullptr) {
        status_ = BTK_E_NO_MEMORY;
        return;
      }
    }
  }
  ~WideVector() {
    if (items_ == nullptr) return;
    const int saved = errno;
    for (WCHAR** p = items_; *p; ++p) freemem(*p);
    freemem(items_);
    errno = saved;
  }
  WideVector(const WideVector&) = delete;
  WideVector& operator=(const WideVector&) = delete;
  bool ok() const { return status_ == 0; }
  int status() const { return status_; }
  const WCHAR* const* get() const { return items_; }

 private:
  WCHAR** items_ = nullptr;
  int status_ = 0;
};

// The program name of exec and spawn: when it is the very pointer of
// argv[0], its converted copy is used.
template <class F>
intptr_t with_argv(const char* path, const char* const* argv, const char* const* envp, F&& call) {
  WideVector wa(argv);
  if (!wa.ok()) {
    set_errno(wa.status());
    return -1;
  }
  WideVector we(envp);
  if (!we.ok()) {
    set_errno(we.status());
    return -1;
  }
  if (argv && argv[0] && path == argv[0]) return call(wa.get()[0], wa.get(), we.get());
  return with_name(path, static_cast<intptr_t>(-1),
                   [&](const WCHAR* p) { return call(p, wa.get(), we.get()); });
}

// Name and mode of the fopen family; the mode that cannot be converted
// fails with EINVAL.
template <class F>
FILE* with_name_mode(const char* path, const char* mode, F&& call) {
  Name w(path);
  if (!w.ok()) {
    set_errno(w.status());
    return nullptr;
  }
  WCHAR wmode[16];
  if (mode == nullptr || btk_native_to_wide(wmode, 16, nullptr, mode, -1) != 0) {
    errno = EINVAL;
    return nullptr;
  }
  FILE* f = call(w.get(), wmode);
  w.Release();
  if (f) reset_stream_record(f);
  return f;
}

}  // namespace

// ---- one name ---------------------------------------------------------------

int btk_u_access(const char* path, int mode) {
  return with_name(path, -1, [&](const WCHAR* w) { return btk_waccess(w, mode); });
}
int btk_u_chdir(const char* path) { return with_name(path, -1, btk_wchdir); }
int btk_u_chmod(const char* path, int permission) {
  return with_name(path, -1, [&](const WCHAR* w) { return btk_wchmod(w, permission); });
}
int btk_u_creat(const char* path, int permission) {
  return with_name(path, -1, [&](const WCHAR* w) { return btk_wcreat(w, permission); });
}
int btk_u_mkdir(const char* path) { return with_name(path, -1, btk_wmkdir); }
int btk_u_rmdir(const char* path) { return with_name(path, -1, btk_wrmdir); }
int btk_u_unlink(const char* path) { return with_name(path, -1, btk_wunlink); }
int btk_u_remove(const char* path) { return with_name(path, -1, btk_wremove); }
int btk_u_open(const char* path, int flags, int permission) {
  return with_name(path, -1, [&](const WCHAR* w) { return btk_wopen(w, flags, permission); });
}
int btk_u_sopen(const char* path, int flags, int share, int permission) {
  return with_name(path, -1,
                   [&](const WCHAR* w) { return btk_wsopen(w, flags, share, permission); });
}
int btk_u_system(const char* command) {
  if (command == nullptr) return btk_wsystem(nullptr);
  return with_name(command, -1, btk_wsystem, true);
}
// ---- time formatting --------------------------------------------------------

namespace {

// The C library's wcsftime over 16-bit wide text: the format widened to the
// library's wide characters (a surrogate pair as one), the result narrowed
// back into at most `size` units with its terminator. 0 when the result and
// its terminator do not fit (or the result is empty), as wcsftime answers.
size_t wcsftime16(WCHAR* out, size_t size, const WCHAR* format, const struct tm* time) {
  std::wstring wformat;
  for (size_t i = 0; format[i] != 0; ++i) {
    char32_t c = format[i];
    if (c >= 0xD800 && c <= 0xDBFF && format[i + 1] >= 0xDC00 && format[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (format[i + 1] - 0xDC00);
      ++i;
    }
    wformat.push_back(static_cast<wchar_t>(c));
  }
  // Each library character needs at least one unit, so a result that fits
  // `size` units fits `size` library characters.
  std::wstring result(size, L'\0');
  const size_t n = std::wcsftime(result.data(), size, wformat.c_str(), time);
  if (n == 0) return 0;
  size_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<uint32_t>(result[i]);
    const size_t units = c > 0xFFFF ? 2 : 1;
    if (w + units + 1 > size) return 0;
    if (units == 2) {
      out[w++] = static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
      out[w++] = static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out[w++] = static_cast<WCHAR>(c);
    }
  }
  out[w] = 0;
  return w;
}

}  // namespace

size_t btk_u_strftime(char* dst, size_t size, const char* format, const struct tm* time) {
  if (dst == nullptr || size == 0) return 0;
  dst[0] = 0;
  if (format == nullptr || time == nullptr) {
    errno = EINVAL;
    return 0;
  }
  Name wformat(format);
  if (!wformat.ok()) {
    set_errno(wformat.status());
    return 0;
  }
  // The wide result has at most `size` units: on the stack when that is
  // small, else from the memory manager.
  WCHAR stack[512];
  WCHAR* wide = stack;
  if (size > 512) {
    if (size > SIZE_MAX / sizeof(WCHAR) ||
        (wide = static_cast<WCHAR*>(getmem_null(size * sizeof(WCHAR)))) == nullptr) {
      errno = ENOMEM;
      return 0;
    }
  }
  size_t written = 0;
  if (wcsftime16(wide, size, wformat.get(), time) > 0) {
    // At most size - 1 bytes and a terminator; a result cut there keeps
    // whole characters and escapes as the converter cuts them.
    const int capacity = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    int used = 0;
    const int st = btk_wide_to_native(dst, capacity, &used, wide, -1);
    if (st == 0 || st == BTK_E_BUFFER_OVERFLOW) {
      written = static_cast<size_t>(used);
    } else {
      dst[0] = 0;
      set_errno(st);
    }
  }
  if (wide != stack) {
    const int saved = errno;
    freemem(wide);
    errno = saved;
  }
  return written;
}

int btk_u_rename(const char* from, const char* to) {
  Name a(from);
  if (!a.ok()) {
    set_errno(a.status());
    return -1;
  }
  return with_name(to, -1, [&](const WCHAR* w) {
    const int r = btk_wrename(a.get(), w);
    a.Release();
    return r;
  });
}
int btk_u_stat(const char* path, btk_stat_t* data) {
  return with_name(path, -1, [&](const WCHAR* w) { return btk_wstat(w, data); });
}
int btk_u_stati64(const char* path, btk_stat64_t* data) {
  return with_name(path, -1, [&](const WCHAR* w) { return btk_wstat64(w, data); });
}
int btk_u_stat64(const char* path, btk_stat64_t* data) {
  return with_name(path, -1, [&](const WCHAR* w) { return btk_wstat64(w, data); });
}
int btk_u_utime(const char* path, btk_utimbuf_t* times) {
  return with_name(path, -1, [&](const WCHAR* w) { return btk_wutime64(w, times); });
}
int btk_u_utime64(const char* path, btk_utimbuf_t* times) {
  return with_name(path, -1, [&](const WCHAR* w) { return btk_wutime64(w, times); });
}

// ---- find -------------------------------------------------------------------

intptr_t btk_u_findfirst(const char* pattern, btk_finddata_t* data) {
  return find_first<btk_finddata_t, btk_wfinddata_t>(pattern, data, btk_wfindfirst);
}
intptr_t btk_u_findfirsti64(const char* pattern, btk_finddata64_t* data) {
  return find_first<btk_finddata64_t, btk_wfinddata64_t>(pattern, data, btk_wfindfirst64);
}
intptr_t btk_u_findfirst64(const char* pattern, btk_finddata64_t* data) {
  return find_first<btk_finddata64_t, btk_wfinddata64_t>(pattern, data, btk_wfindfirst64);
}
int btk_u_findnext(intptr_t handle, btk_finddata_t* data) {
  return find_next<btk_finddata_t, btk_wfinddata_t>(handle, data, btk_wfindnext);
}
int btk_u_findnexti64(intptr_t handle, btk_finddata64_t* data) {
  return find_next<btk_finddata64_t, btk_wfinddata64_t>(handle, data, btk_wfindnext64);
}
int btk_u_findnext64(intptr_t handle, btk_finddata64_t* data) {
  return find_next<btk_finddata64_t, btk_wfinddata64_t>(handle, data, btk_wfindnext64);
}

// ---- directories ------------------------------------------------------------

char* btk_u_getcwd(char* buffer, int size) {
  WCHAR* wide = btk_wgetcwd(nullptr, 0);
  if (wide == nullptr) {
    if (buffer && size > 0) buffer[0] = 0;
    return nullptr;
  }
  char* out = nullptr;
  const bool ok = wide_to_caller(wide, buffer, size, &out);
  const int saved = errno;
  std::free(wide);
  errno = saved;
  return ok ? out : nullptr;
}

char* btk_u_getdcwd(int drive, char* buffer, int size) {
  WCHAR* wide = btk_wgetdcwd(drive, nullptr, 0);
  if (wide == nullptr) {
    if (buffer && size > 0) buffer[0] = 0;
    return nullptr;
  }
  char* out = nullptr;
  const bool ok = wide_to_caller(wide, buffer, size, &out);
  const int saved = errno;
  std::free(wide);
  errno = saved;
  return ok ? out : nullptr;
}

// ---- temporary names --------------------------------------------------------

char* btk_u_tempnam(const char* dir, const char* prefix) {
  widecalls::WideName<64> d(dir);
  widecalls::WideName<64> p(prefix);
  if (!d.ok() || !p.ok()) {
    set_errno(d.ok() ? p.status() : d.status());
    return nullptr;
  }
  WCHAR* wide = btk_wtempnam(d.get(), p.get());
  d.Release();
  p.Release();
  if (wide == nullptr) return nullptr;
  int len = 0;
  char* text = nullptr;
  char* out = nullptr;
  if (btk_wide_to_utf8_alloc(&text, &len, wide, -1) != 0) {
    errno = EILSEQ;
  } else if ((out = static_cast<char*>(std::malloc(static_cast<size_t>(len) + 1))) == nullptr) {
    errno = ENOMEM;
  } else {
    std::memcpy(out, text, static_cast<size_t>(len) + 1);
  }
  const int saved = errno;
  freemem(text);
  std::free(wide);
  errno = saved;
  return out;
}

char* btk_u_tmpnam(char* buffer) {
  WCHAR* wide = btk_wtmpnam(nullptr);
  if (wide == nullptr) return nullptr;
  if (buffer) {
    const int st = btk_wide_to_native(buffer, 14, nullptr, wide, -1);
    if (st == 0) return buffer;
    errno = st == BTK_E_BUFFER_OVERFLOW ? E2BIG : EILSEQ;
    return nullptr;
  }
  char* text = nullptr;
  const int st = btk_wide_to_utf8_alloc(&text, nullptr, wide, -1);
  if (st != 0) {
    freemem(text);
    errno = st == BTK_E_NO_MEMORY ? ENOMEM : EILSEQ;
    return nullptr;
  }
  // The name stays valid until this thread's next call.
  const DWORD slot = i18n_tls_index();
  if (slot == TLS_OUT_OF_INDEXES) {
    freemem(text);
    errno = ENOMEM;
    return nullptr;
  }
  freemem(TlsGetValue(slot));
  TlsSetValue(slot, text);
  return text;
}

char* btk_u_mktemp(char* templ) {
  const auto fn = crt().mktemp;
  return fn ? fn(templ) : unavailable<char*>(nullptr);
}

// ---- exec and spawn ---------------------------------------------------------

intptr_t btk_u_execv(const char* path, const char* const* argv) {
  return with_argv(path, argv, nullptr, [](const WCHAR* p, const WCHAR* const* a,
                                           const WCHAR* const*) { return btk_wexecv(p, a); });
}
intptr_t btk_u_execvp(const char* path, const char* const* argv) {
  return with_argv(path, argv, nullptr, [](const WCHAR* p, const WCHAR* const* a,
                                           const WCHAR* const*) { return btk_wexecvp(p, a); });
}
intptr_t btk_u_execve(const char* path, const char* const* argv, const char* const* envp) {
  return with_argv(path, argv, envp, btk_wexecve);
}
intptr_t btk_u_execvpe(const char* path, const char* const* argv, const char* const* envp) {
  return with_argv(path, argv, envp, btk_wexecvpe);
}
intptr_t btk_u_spawnv(int mode, const char* path, const char* const* argv) {
  return with_argv(path, argv, nullptr,
                   [mode](const WCHAR* p, const WCHAR* const* a, const WCHAR* const*) {
                     return btk_wspawnv(mode, p, a);
                   });
}
intptr_t btk_u_spawnvp(int mode, const char* path, const char* const* argv) {
  return with_argv(path, argv, nullptr,
                   [mode](const WCHAR* p, const WCHAR* const* a, const WCHAR* const*) {
                     return btk_wspawnvp(mode, p, a);
                   });
}
intptr_t btk_u_spawnve(int mode, const char* path, const char* const* argv,
                       const char* const* envp) {
  return with_argv(path, argv, envp,
                   [mode](const WCHAR* p, const WCHAR* const* a, const WCHAR* const* e) {
                     return btk_wspawnve(mode, p, a, e);
                   });
}
intptr_t btk_u_spawnvpe(int mode, const char* path, const char* const* argv,
                        const char* const* envp) {
  return with_argv(path, argv, envp,
                   [mode](const WCHAR* p, const WCHAR* const* a, const WCHAR* const* e) {
                     return btk_wspawnvpe(mode, p, a, e);
                   });
}

// ---- streams ----------------------------------------------------------------

FILE* btk_u_fopen(const char* path, const char* mode) {
  const auto fn = crt().wfopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  return with_name_mode(path, mode, [&](const WCHAR* p, const WCHAR* m) { return fn(p, m); });
}

FILE* btk_u_fsopen(const char* path, const char* mode, int share) {
  const auto fn = crt().wfsopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  return with_name_mode(path, mode,
                        [&](const WCHAR* p, const WCHAR* m) { return fn(p, m, share); });
}

FILE* btk_u_freopen(const char* path, const char* mode, FILE* stream) {
  const auto fn = crt().wfreopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  return with_name_mode(path, mode,
                        [&](const WCHAR* p, const WCHAR* m) { return fn(p, m, stream); });
}

FILE* btk_u_popen(const char* command, const char* mode) {
  const auto fn = crt().wpopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  return with_name_mode(command, mode, [&](const WCHAR* p, const WCHAR* m) { return fn(p, m); });
}

FILE* btk_u_fdopen(int fd, const char* mode) {
  const auto fn = crt().fdopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  FILE* f = fn(fd, mode);
  reset_stream_record(f);
  return f;
}

int btk_u_fclose(FILE* stream) {
  const auto fn = crt().fclose;
  if (fn == nullptr) return unavailable(EOF);
  reset_stream_record(stream);
  return fn(stream);
}

int btk_u_pclose(FILE* stream) {
  const auto fn = crt().pclose;
  if (fn == nullptr) return unavailable(-1);
  reset_stream_record(stream);
  return fn(stream);
}

FILE* btk_u_tmpfile() {
  const auto fn = crt().tmpfile;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  FILE* f = fn();
  reset_stream_record(f);
  return f;
}

FILE* btk_u_wfopen(const WCHAR* path, const WCHAR* mode) {
  const auto fn = crt().wfopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  FILE* f = fn(path, mode);
  reset_stream_record(f);
  return f;
}

FILE* btk_u_wfsopen(const WCHAR* path, const WCHAR* mode, int share) {
  const auto fn = crt().wfsopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  FILE* f = fn(path, mode, share);
  reset_stream_record(f);
  return f;
}

FILE* btk_u_wfreopen(const WCHAR* path, const WCHAR* mode, FILE* stream) {
  const auto fn = crt().wfreopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  FILE* f = fn(path, mode, stream);
  reset_stream_record(f);
  return f;
}

FILE* btk_u_wfdopen(int fd, const WCHAR* mode) {
  const auto fn = crt().wfdopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  FILE* f = fn(fd, mode);
  reset_stream_record(f);
  return f;
}

FILE* btk_u_wpopen(const WCHAR* command, const WCHAR* mode) {
  const auto fn = crt().wpopen;
  if (fn == nullptr) return unavailable<FILE*>(nullptr);
  FILE* f = fn(command, mode);
  reset_stream_record(f);
  return f;
}

// ---- the environment copy ---------------------------------------------------

char** i18n_environ_to_native(const WCHAR* const* env) {
  if (env == nullptr) return nullptr;
  size_t n = 0;
  while (env[n]) ++n;
  auto** out = static_cast<char**>(getmem_null((n + 1) * sizeof(char*)));
  if (out == nullptr) return nullptr;
  std::memset(out, 0, (n + 1) * sizeof(char*));
  for (size_t i = 0; i < n; ++i) {
    char stack[256];
    char* heap = nullptr;
    const char* text = stack;
    int len = 0;
    int st = btk_wide_to_native(stack, 256, &len, env[i], -1);
    if (st == BTK_E_BUFFER_OVERFLOW) {
      st = btk_wide_to_utf8_alloc(&heap, &len, env[i], -1);
      text = heap;
    }
    if (st != 0) {
      // A string that cannot be converted is left out.
      freemem(heap);
      continue;
    }
    char* copy = static_cast<char*>(getmem_null(static_cast<size_t>(len) + 1));
    if (copy == nullptr) {
      freemem(heap);
      i18n_environ_free(out);
      return nullptr;
    }
    std::memcpy(copy, text, static_cast<size_t>(len) + 1);
    freemem(heap);
    size_t k = 0;
    while (out[k]) ++k;
    out[k] = copy;
  }
  return out;
}

void i18n_environ_free(char** env) {
  if (env == nullptr) return;
  for (char** p = env; *p; ++p) freemem(*p);
  freemem(env);
}
