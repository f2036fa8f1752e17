// The communication log: switch, file, routing table and line format.
#include "zelconn/zel_comm_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fileaccess/zfaio.h"
#include "fileaccess/zfautil.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/time.h"
#include "plat/winsock.h"

namespace {

constexpr size_t kMessageMax = 255;
constexpr size_t kLineMax = 383;
constexpr size_t kStatusMax = 128;

struct LogLevel {
  Zfa* stream = nullptr;
  bool enabled = false;
};
struct LogRow {
  bool made = false;
  LogLevel levels[kZelLogLevels];
};
struct LogState {
  int enabled = -1;  // -1: ZEL_NET_LOG not read yet
  Zfa* stream = nullptr;
  bool own_file = false;
  bool table = false;
  LogRow rows[kZelLogModules];
};
LogState g_log;

bool read_switch() {
  if (g_log.enabled < 0) g_log.enabled = GetEnvironmentVariableA("ZEL_NET_LOG", nullptr, 0) > 0 ? 1 : 0;
  return g_log.enabled != 0;
}

LogRow& row_of(int module) {
  g_log.table = true;
  LogRow& row = g_log.rows[module];
  if (!row.made) {
    row.made = true;
    for (LogLevel& level : row.levels) level = LogLevel{zfa_stderr(), false};
  }
  return row;
}

long system_milliseconds() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const unsigned long long t = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<long>((t / 10000) % 1000);
}

// Header, function and message, cut at the line's limit; written with one
// call and flushed.
void write_line(Zfa* stream, const char* function, const char* format, va_list args) {
  if (stream == nullptr) return;
  char message[kMessageMax + 1];
  if (std::vsnprintf(message, sizeof message, format != nullptr ? format : "", args) < 0) message[0] = 0;
  char host[65] = {};
  if (winsock::gethostname(host, sizeof host) != 0) host[0] = 0;
  char line[kLineMax + 1];
  std::snprintf(line, sizeof line, "%9d %6d > %s - %d < %s: %s", static_cast<int>(plat::seconds_now()),
                static_cast<int>(system_milliseconds()), host, static_cast<int>(GetCurrentProcessId()),
                function != nullptr ? function : "", message);
  zfa_fprintf(stream, "%s\n", line);
  zfa_flush_file(stream);
}

}  // namespace

int zel_log_enabled() { return read_switch() ? 1 : 0; }

Zfa* zel_comm_log_stream() {
  if (g_log.stream != nullptr) return g_log.stream;
  if (read_switch()) {
    char dir[1024];
    const DWORD n = GetEnvironmentVariableA("ZEL_NET_LOG", dir, sizeof dir);
    if (n > 0 && n < sizeof dir) {
      char path[1100];
      std::snprintf(path, sizeof path, "%s/%s_%d.log", dir, "zelnet", static_cast<int>(GetCurrentProcessId()));
      g_log.stream = zfa_open_by_name(path, "w", 0);  // the exact name, no version
      g_log.own_file = g_log.stream != nullptr;
    }
  }
  if (g_log.stream == nullptr) g_log.stream = zfa_stderr();
  return g_log.stream;
}

void zel_comm_log_restart() {
  if (g_log.own_file) zfa_dispose(&g_log.stream);
  g_log = LogState{};
}

int zel_log_status_update(int action, int module, int level, Zfa* stream, const char* caller, const char* data) {
  if (!read_switch()) return 1;
  if (module < 0 || module >= kZelLogModules || level < 0 || level >= kZelLogLevels) return 1;
  LogRow& row = row_of(module);
  switch (action) {
    case 1: row.levels[level].stream = stream; break;
    case 2: row.levels[level] = LogLevel{stream, true}; break;
    case 3:
      for (LogLevel& l : row.levels) l = LogLevel{stream, true};
      break;
    case 4: row.levels[level] = LogLevel{}; break;
    case 5:
      for (LogLevel& l : row.levels) l = LogLevel{};
      break;
    default: break;
  }
  if (stream != nullptr) {
    char text[kStatusMax + 1];
    std::snprintf(text, sizeof text,
                  "\nAction     : %d\nApp Module : %d\nDbg Level  : %d\nCaller     : %s\nData       : %s\n", action,
                  module, level, caller != nullptr ? caller : "", data != nullptr ? data : "");
    zfa_fprintf(stream, "LOGGING STAT\n");
    zfa_fprintf(stream, "%s\n", text);
    zfa_flush_file(stream);
  }
  return 1;
}

int zel_comm_log(int module, int level, const char* function, const char* format, ...) {
  if (g_log.enabled == 0 || !read_switch()) return 1;
  if (!g_log.table) {
    Zfa* err = zfa_stderr();
    zfa_fprintf(err, "DEBUG UTILITY NOT INITIALIZED:");
    zfa_fprintf(err, " first call zel_log_status_update()\n");
    zfa_flush_file(err);
    return 1;
  }
  if (module < 0 || module >= kZelLogModules) return 1;
  LogRow& row = row_of(module);
  for (int l = 0; l < kZelLogLevels; ++l) {
    if (!row.levels[l].enabled) continue;
    if (level >= l) {
      va_list args;
      va_start(args, format);
      write_line(row.levels[l].stream, function, format, args);
      va_end(args);
    }
    break;
  }
  return 1;
}

int zel_log_to_stream(Zfa* stream, const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line(stream, name, format, args);
  va_end(args);
  return 1;
}
