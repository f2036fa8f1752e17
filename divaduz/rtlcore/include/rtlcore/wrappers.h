// The run-time wrapper table: every call of the system to the C run-time
// library, the Win32 file, directory, process and registry calls and the
// sockets goes through one replaceable slot per function.
//
// Each wrapped function has a fixed field number, an entry `btk_<name>` that
// calls through its current slot, and a default (as a rule the library
// function itself). Three groups:
//   - character group (classes, case, multibyte): one slot; an override
//     record replaces it, a hook record cannot reach it;
//   - overridable group (file names, paths, environment, commands, streams,
//     the ANSI Win32 calls): a current and a base slot; an override record
//     replaces both (only the base where a hook sits on top), a hook record
//     the current one;
//   - fixed group (wide and character-free calls, time, descriptors,
//     sockets): a current and a base slot; only hooks replace them.
// The `_base` entries (btk_fopen_base, ...) call through the base slot, under
// any hook.
//
// This is also the seam for fault injection: a test (or another module)
// installs a hook record whose non-null fields replace single functions,
// and btk_wrappers_restore takes every hook away again.
//
//   btk_wrapper_record hooks{};
//   hooks.fopen = [](const char*, const char*) -> FILE* { errno = EACCES; return nullptr; };
//   btk_wrappers_hook(&hooks);
//   ...
//   btk_wrappers_restore();
//
// Wide text is char16_t (WCHAR); narrow names are native text (UTF-8).
// Results and errors are those of the library called: errno for the C
// run-time functions, GetLastError for Win32, WSAGetLastError for the
// sockets (errno then stays as the system left it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <cwchar>

#include "plat/process.h"
#include "plat/types.h"
#include "plat/winsock.h"
#include "rtlcore/wrappers_win32.h"

// ---- types of the wrapped functions ------------------------------------------

/// A 16-bit wide character or WEOF (0xFFFF), as the Windows C run time has it.
using btk_wint = std::uint16_t;
/// Character-class masks of iswctype (the C run time's bits below) and the
/// case mappings of towctrans (1 upper, 2 lower), 16 bits each.
using btk_wctype_t = std::uint16_t;
using btk_wctrans_t = std::uint16_t;

constexpr btk_wctype_t BTK_CT_UPPER = 0x01;
constexpr btk_wctype_t BTK_CT_LOWER = 0x02;
constexpr btk_wctype_t BTK_CT_DIGIT = 0x04;
constexpr btk_wctype_t BTK_CT_SPACE = 0x08;
constexpr btk_wctype_t BTK_CT_PUNCT = 0x10;
constexpr btk_wctype_t BTK_CT_CONTROL = 0x20;
constexpr btk_wctype_t BTK_CT_BLANK = 0x40;
constexpr btk_wctype_t BTK_CT_HEX = 0x80;
constexpr btk_wctype_t BTK_CT_ALPHA = 0x100;

/// A socket: a descriptor on this system.
using btk_sock = int;
constexpr btk_sock BTK_INVALID_SOCKET = -1;
constexpr int BTK_FD_SETSIZE = 64;

/// The socket set: a member count and room for 64 sockets; members occupy
/// the first count places in the order they were added.
struct btk_socket_set {
  std::uint32_t fd_count;
  btk_sock fd_array[BTK_FD_SETSIZE];
};

/// The C run time's stat record with a 32-bit size (stat, wstat) and with a
/// 64-bit size (stati64, stat64, ...). Times are seconds since 1970.
struct btk_stat_t {
  std::uint32_t dev;
  std::uint64_t ino;
  std::uint16_t mode;  // _S_IFDIR, _S_IFREG, ... and the owner's permission bits
  std::uint32_t nlink;
  std::uint32_t uid;
  std::uint32_t gid;
  std::uint32_t rdev;
  std::int32_t size;
  std::int64_t atime;
  std::int64_t mtime;
  std::int64_t ctime;
};
struct btk_stat64_t {
  std::uint32_t dev;
  std::uint64_t ino;
  std::uint16_t mode;
  std::uint32_t nlink;
  std::uint32_t uid;
  std::uint32_t gid;
  std::uint32_t rdev;
  std::int64_t size;
  std::int64_t atime;
  std::int64_t mtime;
  std::int64_t ctime;
};

/// The find records: 64-bit times with a 32-bit or a 64-bit size.
struct btk_finddata_t {
  unsigned attrib;
  std::int64_t time_create;
  std::int64_t time_access;
  std::int64_t time_write;
  std::uint32_t size;
  char name[260];
};
struct btk_finddata64_t {
  unsigned attrib;
  std::int64_t time_create;
  std::int64_t time_access;
  std::int64_t time_write;
  std::int64_t size;
  char name[260];
};
struct btk_wfinddata_t {
  unsigned attrib;
  std::int64_t time_create;
  std::int64_t time_access;
  std::int64_t time_write;
  std::uint32_t size;
  WCHAR name[260];
};
struct btk_wfinddata64_t {
  unsigned attrib;
  std::int64_t time_create;
  std::int64_t time_access;
  std::int64_t time_write;
  std::int64_t size;
  WCHAR name[260];
};

/// Access and modification times for utime (null for "now").
struct btk_utimbuf_t {
  std::int64_t actime;
  std::int64_t modtime;
};

/// The millisecond time stamp of ftime: time zone in minutes west of UTC.
struct btk_timeb_t {
  std::int64_t time;
  std::uint16_t millitm;
  std::int16_t timezone;
  std::int16_t dstflag;
};

// Open flags, share modes and permissions of the C run time.
constexpr int _O_RDONLY = 0x0000;
constexpr int _O_WRONLY = 0x0001;
constexpr int _O_RDWR = 0x0002;
constexpr int _O_APPEND = 0x0008;
constexpr int _O_RANDOM = 0x0010;
constexpr int _O_SEQUENTIAL = 0x0020;
constexpr int _O_TEMPORARY = 0x0040;
constexpr int _O_NOINHERIT = 0x0080;
constexpr int _O_CREAT = 0x0100;
constexpr int _O_TRUNC = 0x0200;
constexpr int _O_EXCL = 0x0400;
constexpr int _O_SHORT_LIVED = 0x1000;
constexpr int _O_TEXT = 0x4000;
constexpr int _O_BINARY = 0x8000;

constexpr int _SH_DENYRW = 0x10;
constexpr int _SH_DENYWR = 0x20;
constexpr int _SH_DENYRD = 0x30;
constexpr int _SH_DENYNO = 0x40;

constexpr int _S_IFMT = 0xF000;
constexpr int _S_IFDIR = 0x4000;
constexpr int _S_IFCHR = 0x2000;
constexpr int _S_IFREG = 0x8000;
constexpr int _S_IREAD = 0x0100;
constexpr int _S_IWRITE = 0x0080;
constexpr int _S_IEXEC = 0x0040;

// Find attributes.
constexpr unsigned _A_NORMAL = 0x00;
constexpr unsigned _A_RDONLY = 0x01;
constexpr unsigned _A_SUBDIR = 0x10;

// Spawn modes.
constexpr int _P_WAIT = 0;
constexpr int _P_NOWAIT = 1;
constexpr int _P_OVERLAY = 2;
constexpr int _P_NOWAITO = 3;
constexpr int _P_DETACH = 4;

/// Number of record fields.
constexpr int BTK_WRAPPER_FIELDS = 504;

// ---- the record of replaceable functions ------------------------------------

/// 504 function-pointer fields in field-number order. Override and hook
/// records have this layout; a null field leaves its function unchanged.
/// Zero-initialise a record (`btk_wrapper_record r{};`) and fill what you
/// replace.
struct btk_wrapper_record {
#define BTK_W(field, group, name, result, params, args) result(*name) params;
#define BTK_GAP(first, count) void* unused_##first[count];
#define BTK_CONV(field, entry, name, result, params) result(*name) params;
#include "rtlcore/wrappers_list.h"
#undef BTK_W
#undef BTK_GAP
#undef BTK_CONV
};
static_assert(sizeof(btk_wrapper_record) == BTK_WRAPPER_FIELDS * sizeof(void*));

// ---- fillers and installers -------------------------------------------------

/// Default of every character-group function into its slot.
void btk_wrappers_fill_ctype();
/// Default of every fixed-group function into both its slots.
void btk_wrappers_fill_wide();
/// btk_wrappers_fill_ctype, then the default of every overridable function
/// into both its slots.
void btk_wrappers_init_narrow();
/// Drops overrides: the character group back to its defaults; each
/// overridable function's base slot back to its default, and its current
/// slot too unless a hook sits there. Fixed-group slots are not touched.
void btk_wrappers_fill_narrow();
/// Installs an override record (character and overridable groups and the
/// conversion fields; fixed-group fields are ignored).
void btk_wrappers_override(const btk_wrapper_record* record);
/// Installs a hook record: every non-null overridable or fixed-group field
/// into the current slot. Hooks installed while the run time is not running
/// stay on top when its start fills the table; a restart drops the hooks of
/// the run before.
void btk_wrappers_hook(const btk_wrapper_record* record);
/// Removes every hook: the fixed group back to its defaults, each
/// overridable current slot back to its base slot. Overrides stay.
void btk_wrappers_restore();

/// The conversion table keeps its own entries; the override installer hands
/// it the record so that it can store the non-null conversion fields
/// (482-489, 502, 503). The table's owner sets this once at start.
using btk_conv_installer = void (*)(const btk_wrapper_record* record);
void btk_wrappers_set_conv_installer(btk_conv_installer installer);

/// The functions currently in force: current slots (for the character
/// group, its one slot) and base slots (null fields for the character group
/// and the conversion fields).
void btk_wrappers_current(btk_wrapper_record* out);
void btk_wrappers_base(btk_wrapper_record* out);

// ---- entries ----------------------------------------------------------------

#define BTK_ENTRY_DECL_CHR(name, result, params) result btk_##name params;
#define BTK_ENTRY_DECL_OVR(name, result, params) result btk_##name params;
#define BTK_ENTRY_DECL_FIX(name, result, params) result btk_##name params;
#define BTK_ENTRY_DECL_FIXD(name, result, params) result btk_##name params;
#define BTK_ENTRY_DECL_OVRV(name, result, params)
#define BTK_ENTRY_DECL_FIXV(name, result, params)
#define BTK_W(field, group, name, result, params, args) BTK_ENTRY_DECL_##group(name, result, params)
#define BTK_GAP(first, count)
#define BTK_CONV(field, entry, name, result, params)
#include "rtlcore/wrappers_list.h"
#undef BTK_W
#undef BTK_GAP
#undef BTK_CONV
#undef BTK_ENTRY_DECL_CHR
#undef BTK_ENTRY_DECL_OVR
#undef BTK_ENTRY_DECL_FIX
#undef BTK_ENTRY_DECL_FIXD
#undef BTK_ENTRY_DECL_OVRV
#undef BTK_ENTRY_DECL_FIXV

/// The open family reads the permission only when the flags hold _O_CREAT.
int btk_open(const char* path, int flags, ...);
int btk_sopen(const char* path, int flags, int share, ...);
int btk_wopen(const WCHAR* path, int flags, ...);
int btk_wsopen(const WCHAR* path, int flags, int share, ...);

/// Base entries: through the base slot, beneath any hook.
int btk_access_base(const char* path, int mode);
int btk_fclose_base(FILE* stream);
FILE* btk_fopen_base(const char* path, const char* mode);
char* btk_getcwd_base(char* buffer, int size);
char* btk_getenv_base(const char* name);
int btk_mkdir_base(const char* path);
int btk_stat_base(const char* path, btk_stat_t* data);
int btk_utime_base(const char* path, btk_utimbuf_t* times);

/// Empties a socket set and returns it (a plain function, no slot).
btk_socket_set* btk_fd_zero(btk_socket_set* set);
