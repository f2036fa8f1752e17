// Questions about the machine, the user and the process: environment
// variables as strings, the machine and system type texts, the DNS domain
// and name servers, host and user names, the program and image names, time
// values as text, dynamic libraries, sleeping, the system clock and the
// base library's module start, which chooses that clock.
#pragma once

#include <cstdint>

#include "baselib/btkstring.h"
#include "baselib/timeval.h"
#include "btkxarray.h"
#include "plat/time.h"
#include "plat/types.h"

struct ADDRINFOA;

/// The machine type of this build, "x86e_linux64", and the system type of
/// the interface the system is written against, "WIN32". Exported by name.
extern "C" const char* const ZEL_MACHINE_TYPE;
extern "C" const char* const ZEL_OS_TYPE;

// ---- environment ------------------------------------------------------------

/// Whether the variable is set; out holds its value then (unchanged
/// otherwise). For "ZEL_MACHINE_TYPE" a set ALT_ZMT wins.
bool btk_getenv_string(const char* name, btkString& out);
/// btk_setenv_value of the process utilities.
bool btk_setenv_string(const char* name, const char* value);

// ---- network identity -------------------------------------------------------

/// The resolver configuration this system reads.
constexpr const char* BTK_RESOLV_CONF = "/etc/resolv.conf";

/// Reads a resolver configuration: the domain from "domain" (else the first
/// name of "search"), without leading and trailing dots, and every
/// "nameserver" address in order. True only when both were found; what was
/// found is kept either way.
bool btk_dns_read_file(const char* path, btkString& domain, btkClassXArray<btkString>& servers);
/// Empties both outputs and reads BTK_RESOLV_CONF.
bool btk_dns_settings(btkString& domain, btkClassXArray<btkString>& servers);
/// The DNS domain, else what follows the first dots of the host name.
bool btk_dns_domain(btkString& out);
/// The canonical host name up to its first dot.
bool btk_host_short_name(btkString& out);
bool btk_user_name(btkString& out);

/// Resolves host (and service) through the run time's getaddrinfo into one
/// record of its own (the entry btk_addrinfo_prefer_ipv4 picks), with the
/// canonical name when the hints ask for it. 0, 35 for a null host or out,
/// 112 without memory, else the resolver's error (EAI_*).
int btk_resolve_first(const char* host, const char* service, const ADDRINFOA* hints,
                      ADDRINFOA** out);
void btk_free_resolved(ADDRINFOA* record);

// ---- process and program ----------------------------------------------------

/// The name log files carry: the executable's file name without extension
/// (the module slot number when that is empty). 0, or 35 for a null out.
int btk_program_name(btkString* out);
inline int btk_program_base_name(btkString* out) { return btk_program_name(out); }
/// The current process's image path; out is emptied on failure.
int btk_own_image_name(btkString& out);
/// The image path of a process (the pseudo handle: this one) as native text
/// into buffer of size bytes. 35 for a null buffer or size 0; 68 when it
/// does not fit; else the status of the system's last error.
int btk_process_image_name(HANDLE process, char* buffer, int size);
/// 35 for a null module; the last error's status when FreeLibrary fails.
int btk_dll_free(HMODULE module);
/// Null when either argument is null or the symbol is missing.
void* btk_dll_symbol(HMODULE module, const char* name);
void btk_sleep_seconds(int seconds);

// ---- time -------------------------------------------------------------------

/// Seconds since 1970-01-01 00:00 UTC.
class btkTime {
 public:
  btkTime() = default;
  explicit btkTime(int64_t seconds) : value_(seconds) {}

  static btkTime Now();
  /// Adds the whole seconds of the span (its microseconds are ignored).
  static btkTime AddSeconds(const btkTime& time, const btkTimeVal& span);
  static bool Equals(const btkTime& a, const btkTime& b);
  /// strftime of the broken-down time (UTC or local) with format, or the
  /// default format for null; empty for an empty format or a result of
  /// 1,024 bytes or more.
  static btkString& Format(const btkTime& time, btkString& out, const char* format, bool utc);

  int64_t Seconds() const { return value_; }

 private:
  int64_t value_ = 0;
};

/// "%a %b %d %H:%M:%S %y".
btkString btk_time_default_format();
/// A time stamp in local time with the default format.
inline void btk_time_text(int64_t seconds, btkString& out) { btkTime::Format(btkTime(seconds), out, nullptr, false); }

// ---- the clock --------------------------------------------------------------

/// A clock: 100-ns units since 1601-01-01 UTC.
using btk_clock_fn = void (*)(FILETIME* now);

/// Reads the process-wide clock (the system time until the module start
/// chooses a more precise one).
uint64_t btk_system_clock();
/// The clock in force, for tests.
btk_clock_fn btk_clock_current();
/// Seconds since 1970 and the microseconds within that second, from the
/// clock; null does nothing.
void btk_gettimeofday(uint32_t out[2]);

// ---- the base library's module start ----------------------------------------

/// Takes one use; the first runs baselib_module_start. Registers the exit
/// handler with atexit on every call. Returns the start state.
int asyncore_once();
/// The start itself: a use of the run time, the older text layer's case
/// table and statics guard, the clock, the sandbox start.
int baselib_module_start();
/// The start state: 33 before, 162 while it runs, then the start's result.
int baselib_module_state();
