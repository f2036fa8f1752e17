// The services of the layers above, with the defaults used until those
// layers hand theirs in.
#include "ctwcfun/services.h"

#include <cstdio>
#include <cstring>

#include "ctw_internal.h"
#include "intl/conv.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

int def_message_vprintf(const char* format, va_list args) {
  int n = btk_vfprintf(stdout, format, args);
  // Flushed at once, so a message is not left in the buffer if the program stops soon after.
  std::fflush(stdout);
  return n;
}

void report_to_stderr(const char* name, const char* format, va_list args) {
  std::fprintf(stderr, "%s  :", name != nullptr ? name : "");
  btk_vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Reports and returns 0: with this default ctw_err_crash does not end the program, so its callers
// must cope with going on.
int def_err_crash_va(const char* name, const char* format, va_list args) {
  report_to_stderr(name, format, args);
  return 0;
}
int def_debug_msg_va(const char*, const char*, va_list) { return 0; }
// This one returns to its caller as well after printing.
void def_fatal_error_va(const char* name, const char* format, va_list args) {
  std::fprintf(stderr, "\n*** FATAL ERROR in %s : ***\n\t", name != nullptr ? name : "");
  btk_vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}
int def_run_mode() { return 0; }
int def_statics_contains(const char*) { return 0; }

// Without the file access layer a file object is a run-time stream.
Zfa* def_file_open(const char* path, const char* mode) {
  // The pointer is really a FILE*. It may be used just with the other file defaults here, which
  // cast it back.
  return reinterpret_cast<Zfa*>(btk_fopen(path, mode));
}
int def_file_read(Zfa* file, int max, int* count, char* buffer, int delimiter) {
  if (count != nullptr) *count = 0;
  // 11 stands for bad arguments or a read error, 5 for nothing read, 0 for data. The buffer gets
  // no terminator, so the caller must use the count.
  if (file == nullptr || buffer == nullptr || max < 0) return 11;
  FILE* f = reinterpret_cast<FILE*>(file);
  int n = 0;
  while (n < max) {
    int c = std::fgetc(f);
    if (c == EOF) break;
    buffer[n++] = static_cast<char>(c);
    // The delimiter is stored and counted; 0 means there is none. Reading "ab\ncd" up to '\n'
    // gives 3 bytes, then 2, then the result 5.
    if (delimiter != 0 && c == delimiter) break;
  }
  if (count != nullptr) *count = n;
  // An error after some bytes still returns 0, so that those bytes are not lost to the caller.
  if (n == 0 && std::ferror(f)) return 11;
  return n == 0 ? 5 : 0;
}
int def_file_full_name(Zfa*, char* name) {
  if (name != nullptr) name[0] = 0;
  return 11;
}
int def_file_dispose(Zfa** file) {
  // The caller's pointer is set to null after closing, so disposing of it twice does nothing.
  if (file == nullptr || *file == nullptr) return 0;
  btk_fclose(reinterpret_cast<FILE*>(*file));
  *file = nullptr;
  return 0;
}
int def_dircache_forget(const char*) { return 0; }

// Filled by position, so the order must match the fields of ctw_services.
constexpr ctw_services kDefaults = {
    def_message_vprintf, def_err_crash_va,   def_debug_msg_va, def_fatal_error_va,
    def_run_mode,        def_statics_contains, def_file_open,  def_file_read,
    def_file_full_name,  def_file_dispose,   def_dircache_forget,
};

ctw_services g_services = kDefaults;

}  // namespace

void ctw_services_set(const ctw_services* s) {
  // Null restores the defaults, the way to undo an earlier call.
  if (s == nullptr) {
    g_services = kDefaults;
    return;
  }
  auto take = [](auto& field, auto given) {
    // A null field keeps the function now in force, which may come from an earlier call and need
    // not be the default.
    if (given != nullptr) field = given;
  };
  take(g_services.message_vprintf, s->message_vprintf);
  take(g_services.err_crash_va, s->err_crash_va);
  take(g_services.debug_msg_va, s->debug_msg_va);
  take(g_services.fatal_error_va, s->fatal_error_va);
  take(g_services.run_mode, s->run_mode);
  take(g_services.statics_contains, s->statics_contains);
  // The four file functions are taken together or not at all: a file object opened by one layer
  // means nothing to another layer's read or dispose.
  if (s->file_open != nullptr && s->file_read != nullptr && s->file_full_name != nullptr &&
      s->file_dispose != nullptr) {
    g_services.file_open = s->file_open;
    g_services.file_read = s->file_read;
    g_services.file_full_name = s->file_full_name;
    g_services.file_dispose = s->file_dispose;
  }
  take(g_services.dircache_forget, s->dircache_forget);
}

// Refers to the live table, so a later ctw_services_set shows through a reference already held.
const ctw_services& ctw_services_get() { return g_services; }

int ctw_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = g_services.message_vprintf(format, args);
  va_end(args);
  return n;
}

int ctw_err_crash(const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = g_services.err_crash_va(name, format, args);
  va_end(args);
  return n;
}

int ctw_debug_msg(const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = g_services.debug_msg_va(name, format, args);
  va_end(args);
  return n;
}

void ctw_fatal_error(const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  g_services.fatal_error_va(name, format, args);
  va_end(args);
}

int ctw_run_mode() { return g_services.run_mode(); }

void ctw_guard_static(const char* name) {
  // Reports through ctw_err_crash and then returns, if the installed service does.
  if (g_services.statics_contains(name) != 0)
    ctw_err_crash("AbortIfInMTSafeSet", "The program uses static/global data (%s) in an unproper way",
                  name);
}

int ctw_unicode_mode() {
  // The static runs rtlcore_once on the first call, before the mode is read. The mode itself is
  // asked anew each time.
  static const int started = rtlcore_once();
  (void)started;
  return btk_unicode_enabled();
}
