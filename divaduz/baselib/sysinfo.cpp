// Environment strings, network identity, program and image names, dynamic
// libraries and time as text.
#include "baselib/sysinfo.h"
#include "baselib/btknetaddr.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "baselib/btkfsentry.h"
#include "baselib/procutil.h"
#include "baselib/thr.h"
#include "baselib/win32entry.h"
#include "intl/conv.h"
#include "plat/error.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/modreg.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "rtlcore/wrappers.h"

namespace {

// Wraps the platform's environment, resolver, module and time calls so that callers get btkString
// results with a bool or a status. The DNS domain comes from the resolver configuration file and,
// failing that, from the host name. The short host name goes through btk_resolve_first, which
// packs one answer into a single block that btk_free_resolved gives back. Image names are fetched
// as wide text and then converted into the caller's buffer. The default time format is shared by
// all threads and made once under the thread library's guard.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The words of one configuration line, comments dropped.
int split_words(char* line, char* words[], int max) {
  // The words point into line itself, which is cut up with zero bytes, so they last only until the
  // buffer is filled again.
  int n = 0;
  for (char* p = line; *p != 0 && n < max;) {
    while (is_space(*p)) ++p;
    // A comment mark counts only where a word would begin: "a#b" stays one word, while "a #b"
    // gives just "a".
    if (*p == 0 || *p == '#' || *p == ';') break;
    words[n++] = p;
    while (*p != 0 && !is_space(*p)) ++p;
    if (*p != 0) *p++ = 0;
  }
  return n;
}

using QueryImageName = BOOL (*)(HANDLE, DWORD, LPWSTR, PDWORD);

}  // namespace

// ---- environment ------------------------------------------------------------

bool btk_getenv_string(const char* name, btkString& out) {
  const char* value = nullptr;
  // A value in ALT_ZMT wins over ZEL_MACHINE_TYPE itself; without one the ordinary lookup below
  // decides.
  if (name != nullptr && std::strcmp(name, "ZEL_MACHINE_TYPE") == 0 && btk_getenv_value("ALT_ZMT", &value)) {
    out = value;
    return true;
  }
  // On a miss out keeps its old text.
  if (!btk_getenv_value(name, &value)) return false;
  out = value;
  return true;
}

bool btk_setenv_string(const char* name, const char* value) { return btk_setenv_value(name, value); }

// ---- network identity -------------------------------------------------------

bool btk_dns_read_file(const char* path, btkString& domain, btkClassXArray<btkString>& servers) {
  FILE* f = path != nullptr ? btk_fopen(path, "r") : nullptr;
  if (f == nullptr) return false;
  btkString search;
  char line[1024];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    char* words[8];
    int n = split_words(line, words, 8);
    if (n < 2) continue;
    if (std::strcmp(words[0], "domain") == 0) {
      // A later domain or search line replaces an earlier one, while nameserver lines add up.
      domain = words[1];
    } else if (std::strcmp(words[0], "search") == 0) {
      search = words[1];
    } else if (std::strcmp(words[0], "nameserver") == 0) {
      servers.Append(btkString(words[1]));
    }
  }
  btk_fclose(f);
  // Like the interface's DHCP domain, the first search domain stands in.
  if (domain.IsEmpty()) domain = search;
  if (!domain.IsEmpty()) {
    btkString trimmed;
    domain.Fields(trimmed, 0, -1, ".", 0);
    domain = trimmed;
  }
  // False does not mean that nothing was found: the domain may be set with no server listed.
  // btk_dns_domain counts on this and looks at the domain instead of the answer.
  return !domain.IsEmpty() && servers.Count() > 0;
}

bool btk_dns_settings(btkString& domain, btkClassXArray<btkString>& servers) {
  // Both are emptied first because the reader appends servers and sets the domain only when it
  // finds one; old entries would otherwise survive.
  domain = "";
  servers.Clear();
  return btk_dns_read_file(BTK_RESOLV_CONF, domain, servers);
}

bool btk_dns_domain(btkString& out) {
  btkClassXArray<btkString> servers;
  btk_dns_settings(out, servers);
  if (!out.IsEmpty()) return true;
  char host[256];
  if (btk_gethostname(host, sizeof host) != 0) return false;
  // Ends the text even if the name filled the whole buffer.
  host[sizeof host - 1] = 0;
  btkString name(host);
  if (name.FindChar('.') < 0) return false;
  name.Fields(out, 1, -1, ".", 0);
  return !out.IsEmpty();
}

bool btk_host_short_name(btkString& out) {
  char host[256];
  if (btk_gethostname(host, sizeof host) != 0) return false;
  host[sizeof host - 1] = 0;
  ADDRINFOA hints{};
  // Without this flag the resolver does not supply a canonical name, and the plain host name would
  // be used below.
  hints.ai_flags = AI_CANONNAME;
  ADDRINFOA* record = nullptr;
  if (btk_resolve_first(host, nullptr, &hints, &record) != BTK_E_OK) return false;
  btkString canonical(record->ai_canonname != nullptr ? record->ai_canonname : host);
  canonical.Field(out, 0, ".", 0);
  btk_free_resolved(record);
  return true;
}

bool btk_user_name(btkString& out) {
  char name[256];
  DWORD size = sizeof name;
  if (!btk_GetUserName(name, &size)) return false;
  out = name;
  return true;
}

// Gives BTK_E_OK, a BTK_E_ status or the resolver's own error. Whenever out is given, *out is null
// on failure, and on success the caller owns the record.
int btk_resolve_first(const char* host, const char* service, const ADDRINFOA* hints, ADDRINFOA** out) {
  if (out != nullptr) *out = nullptr;
  if (host == nullptr || out == nullptr) return BTK_E_INVALID_ARG;
  ADDRINFOA* list = nullptr;
  int rc = btk_getaddrinfo(host, service, hints, &list);
  // The resolver's own error goes back to the caller.
  if (rc != 0) return rc;
  if (list == nullptr) return EAI_NONAME;
  const ADDRINFOA* pick = btk_addrinfo_prefer_ipv4(list);
  // The canonical name comes with the first answer only.
  const char* canonical = list->ai_canonname;
  size_t name_bytes = canonical != nullptr ? std::strlen(canonical) + 1 : 0;
  // One block holds the record, then the address, then the canonical name with its zero. A 16-byte
  // address and the name "db" add 16 + 3 = 19 bytes to the record.
  size_t bytes = sizeof(ADDRINFOA) + pick->ai_addrlen + name_bytes;
  auto* record = static_cast<ADDRINFOA*>(btk_alloc(bytes));
  if (record == nullptr) {
    btk_freeaddrinfo(list);
    return BTK_E_NO_MEMORY;
  }
  // Clearing also leaves ai_next null, so the record is a list of one, and leaves the address and
  // name pointers null when there is nothing to copy.
  std::memset(record, 0, bytes);
  record->ai_flags = pick->ai_flags;
  record->ai_family = pick->ai_family;
  record->ai_socktype = pick->ai_socktype;
  record->ai_protocol = pick->ai_protocol;
  record->ai_addrlen = pick->ai_addrlen;
  char* tail = reinterpret_cast<char*>(record + 1);
  if (pick->ai_addr != nullptr) {
    std::memcpy(tail, pick->ai_addr, pick->ai_addrlen);
    record->ai_addr = reinterpret_cast<SOCKADDR*>(tail);
  }
  if (canonical != nullptr) {
    record->ai_canonname = tail + pick->ai_addrlen;
    std::memcpy(record->ai_canonname, canonical, name_bytes);
  }
  // pick and canonical point into the list, so it can go only after both have been copied.
  btk_freeaddrinfo(list);
  *out = record;
  return BTK_E_OK;
}

// Address and name lie in the same block as the record, so one call frees all three. It is meant
// for records from btk_resolve_first, not for a list straight from the resolver.
void btk_free_resolved(ADDRINFOA* record) { btk_free(record); }

// ---- process and program ----------------------------------------------------

int btk_process_image_name(HANDLE process, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return BTK_E_INVALID_ARG;
  WCHAR stack_buffer[1024];
  WCHAR* wide = stack_buffer;
  // The stack buffer serves sizes up to 1023; from 1024 on the wide text goes to the heap and is
  // freed at the single exit below.
  if (size >= 1024) {
    wide = static_cast<WCHAR*>(getmem(static_cast<size_t>(size) * sizeof(WCHAR)));
    if (wide == nullptr) return BTK_E_NO_MEMORY;
  }
  bool ok;
  DWORD units = static_cast<DWORD>(size);
  if (process == GetCurrentProcess()) {
    // The call returns the full buffer size when it had to cut the path. With a size of 260, a
    // result of 259 is whole and 260 is refused.
    DWORD got = GetModuleFileNameW(nullptr, wide, units);
    // A cut name is no name.
    ok = got != 0 && got < units;
  } else {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto query = reinterpret_cast<QueryImageName>(kernel != nullptr ? GetProcAddress(kernel, "QueryFullProcessImageNameW")
                                                                     : nullptr);
    // GetProcessImageFileNameW, the fallback where the lookup fails, does
    // not exist on this system.
    if (query != nullptr) {
      ok = query(process, 0, wide, &units) != 0;
    } else {
      // Gives the common failure branch below an error to translate, since no system call has
      // failed here.
      SetLastError(ERROR_PROC_NOT_FOUND);
      ok = false;
    }
  }
  int status;
  if (ok) {
    int used = 0;
    status = btk_wide_to_native_buf(buffer, size, &used, wide, -1);
    if (status != BTK_E_OK) buffer[0] = 0;
  } else {
    buffer[0] = 0;
    status = btk_last_error_status();
    // A failure must not leave as BTK_E_OK, which btk_own_image_name takes to mean that the buffer
    // holds a name.
    if (status == BTK_E_OK) status = BTK_E_ERROR;
  }
  if (wide != stack_buffer) freemem(wide);
  return status;
}

int btk_own_image_name(btkString& out) {
  char name[260];
  int status = btk_process_image_name(GetCurrentProcess(), name, sizeof name);
  if (status == BTK_E_OK) out = name;
  else out = "";
  return status;
}

int btk_program_name(btkString* out) {
  if (out == nullptr) return BTK_E_INVALID_ARG;
  *out = "";
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  int slot = ctx != nullptr ? ctx->slot : 0;
  WCHAR path[261];
  int cwd = btk_get_initial_cwd(path, 261);
  // With no path, or one that does not fit in 261 units, the file of the module holding this
  // function is used instead.
  if (cwd <= 0 || cwd >= 261) {
    void* base = nullptr;
    int status = btk_module_base(&base, reinterpret_cast<const void*>(&btk_program_name));
    if (status != BTK_E_OK) return status;
    // The executable itself is the null module.
    HMODULE module = base == GetModuleHandleA(nullptr) ? nullptr : static_cast<HMODULE>(base);
    DWORD got = GetModuleFileNameW(module, path, 261);
    if (got == 0) return BTK_E_ERROR;
    if (got >= 261) return BTK_E_BUFFER_OVERFLOW;
  }
  btkString candidate = btkFSEntry(btkWString(path)).GetName();
  // The base library loaded as a shared library of its own names itself by
  // its slot, else by the executable.
  if (candidate.Matches("libbaselib*.so*")) {
    // A positive slot alone names the library; slot 0, also used when there is no context, goes on
    // to the executable's name.
    if (slot > 0) {
      *out = btkString::FromInt(slot);
      return BTK_E_OK;
    }
    DWORD got = GetModuleFileNameW(nullptr, path, 261);
    if (got == 0 || got >= 261) return btk_last_error_status();
    candidate = btkFSEntry(btkWString(path)).GetName();
  }
  *out = btkFSEntry(candidate).GetPathWithoutExtension();
  if (out->IsEmpty()) *out = btkString::FromInt(slot);
  return BTK_E_OK;
}

int btk_dll_free(HMODULE module) {
  if (module == nullptr) return BTK_E_INVALID_ARG;
  if (FreeLibrary(module) == 0) return btk_last_error_status();
  return BTK_E_OK;
}

void* btk_dll_symbol(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

void btk_sleep_seconds(int seconds) { Sleep(static_cast<DWORD>(seconds) * 1000); }

// ---- time -------------------------------------------------------------------

btkTime btkTime::Now() { return btkTime(btk_time(nullptr)); }

btkTime btkTime::AddSeconds(const btkTime& time, const btkTimeVal& span) {
  return btkTime(time.value_ + span.seconds);
}

bool btkTime::Equals(const btkTime& a, const btkTime& b) { return a.value_ == b.value_; }

btkString& btkTime::Format(const btkTime& time, btkString& out, const char* format, bool utc) {
  btkString fallback;
  if (format == nullptr) {
    // fallback must live as long as format, which points into its text.
    fallback = btk_time_default_format();
    format = fallback.Text();
  }
  out = "";
  // An empty format would make btk_strftime return 0, the same as a failure, so it is answered
  // here with empty text.
  if (format[0] == 0) return out;
  struct tm parts {};
  if (!(utc ? plat::utc_time(time.value_, parts) : plat::local_time(time.value_, parts))) return out;
  char buffer[1024];
  size_t n = btk_strftime(buffer, sizeof buffer, format, &parts);
  // 0 means that the text did not fit, and the buffer's contents are then not to be used; out
  // stays empty.
  if (n == 0 || n >= sizeof buffer) return out;
  out = buffer;
  return out;
}

btkString btk_time_default_format() {
  static char* text = nullptr;
  {
    // Two threads making the first call together would otherwise both create the text. Once set,
    // the pointer never changes, so it is read after the lock is gone.
    MT_LIBRARY_GUARD* guard = thr_library_guard();
    thrMutexLock lock(guard);
    if (text == nullptr) text = btk_text_dup("%a %b %d %H:%M:%S %y");
  }
  return btkString(text);
}
