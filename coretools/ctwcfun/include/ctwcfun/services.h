// What the older text layer uses of the layers above it: the message
// output, the error reports, the run mode, the statics guard of the thread
// library and the file access layer's file objects and directory cache.
// Those layers are built on this one, so they hand their functions in with
// ctw_services_set once they start; until then the defaults below serve.
#pragma once

#include <cstdarg>

struct Zfa;  // the file access layer's file object

struct ctw_services {
  /// Message output (printf syntax of the run time); the character count.
  int (*message_vprintf)(const char* format, va_list args);
  /// Serious-error report under a function's name; returns to the caller.
  int (*err_crash_va)(const char* name, const char* format, va_list args);
  /// Debug message under a function's name.
  int (*debug_msg_va)(const char* name, const char* format, va_list args);
  /// Fatal-error report under a function's name; may return.
  void (*fatal_error_va)(const char* name, const char* format, va_list args);
  /// The run mode (0 interactive).
  int (*run_mode)();
  /// Non-zero when the named static is in the thread library's locked set.
  int (*statics_contains)(const char* name);
  /// File objects: open a path for reading ("r"), read up to max bytes up to
  /// and including the delimiter (0, 1 or 5 at the end, other codes on
  /// failure), the full name (260 bytes), close and free. The four go together.
  Zfa* (*file_open)(const char* path, const char* mode);
  int (*file_read)(Zfa* file, int max, int* count, char* buffer, int delimiter);
  int (*file_full_name)(Zfa* file, char* name);
  int (*file_dispose)(Zfa** file);
  /// Makes the directory cache forget the directory holding the named file.
  int (*dircache_forget)(const char* path);
};

/// Non-null fields of s replace the current ones; null s puts every default
/// back. Defaults: message output to standard output; error, debug and
/// fatal reports to standard error ("%s  :" with the name); run mode 0; no
/// locked statics; file objects over the run time's fopen wrapper; no
/// directory cache.
void ctw_services_set(const ctw_services* s);
const ctw_services& ctw_services_get();

// Shorthands for the layer's own reports.
int ctw_message(const char* format, ...);
int ctw_err_crash(const char* name, const char* format, ...);
int ctw_debug_msg(const char* name, const char* format, ...);
void ctw_fatal_error(const char* name, const char* format, ...);
int ctw_run_mode();
/// Reports a write to a locked static as "AbortIfInMTSafeSet"; the write
/// goes ahead either way.
void ctw_guard_static(const char* name);
