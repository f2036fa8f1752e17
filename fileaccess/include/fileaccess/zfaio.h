// Opening, closing, reading and writing Zfa objects.
//
// Opening turns a name into a stream served by the object's location type.
// Text is read and written as native narrow text; a file stored in another
// encoding (UTF-8, UTF-16 or UTF-32 with or without a byte-order mark) is
// converted on the way through a pivot of UTF-16 units, with byte-accurate
// file positions. A file in the native encoding passes untouched.
//
//   Zfa* z = zfa_open_for_read("/work/notes.txt");
//   char line[256];
//   int n = 0;
//   while (zfa_fgets(z, sizeof line, &n, line) == 0) ...
//   zfa_dispose(&z);
#pragma once

#include <cstdarg>

#include "fileaccess/zfa.h"
#include "plat/crtfile.h"

/// Encodings.
constexpr int ZFA_ENC_UNICODE_OR_NATIVE = -2;
constexpr int ZFA_ENC_NATIVE = -1;
constexpr int ZFA_ENC_ALTERNATE = 0;
constexpr int ZFA_ENC_UTF8 = 1;
constexpr int ZFA_ENC_UTF16LE = 2;
constexpr int ZFA_ENC_UTF16BE = 3;
constexpr int ZFA_ENC_UTF32LE = 4;
constexpr int ZFA_ENC_UTF32BE = 5;

/// Stream directions.
constexpr int ZFA_DIR_NEUTRAL = 15;
constexpr int ZFA_DIR_READ = 18;
constexpr int ZFA_DIR_WRITE = 21;

// ---- clients of opening -----------------------------------------------------
//
// Clients add callbacks to the "ctzfa" application of the notifications
// registry (coreservices/notify.h), cast to zel_notify_fn: events 4 (before
// a file open, with the mode) and 6 (before a directory open) take
// zfa_before_open_fn, whose non-zero answer fails the open and which may
// hand back an alternate object that then serves the stream; events 5 and 7
// (after the open) take zfa_after_open_fn.

using zfa_before_open_fn = int (*)(Zfa* z, const void* argument, Zfa** alternate, void* user_data);
using zfa_after_open_fn = void (*)(Zfa* z, const void* argument, Zfa* alternate, void* user_data);
/// The key of "ctzfa" in the notifications registry (registered once).
int zfa_notify_key();
/// A callback in the form the notifications registry stores.
template <typename Fn>
auto zfa_callback_cast(Fn fn) {
  using stored = void (*)(int, void*);
  return reinterpret_cast<stored>(reinterpret_cast<void (*)()>(fn));
}

// ---- opening and closing ----------------------------------------------------

/// Opens a file. Kinds: 0 own version, 1 highest existing, 2 next new (only
/// with 'w' in mode; otherwise 3).
int zfa_fopen(Zfa* z, int kind, const char* mode);
/// Opens a directory for listing (pattern may be null). Flags: 0x2 files,
/// 0x4 directories, as the listing passes them to its filter.
int zfa_open_dir_subset(Zfa* dir, const char* pattern, void* argument, int flags);
/// zfa_open_dir_subset (dir, null, null, 6).
int zfa_open_dir(Zfa* dir);
/// Starts an open listing again. 11 when not a directory, 10 when not open.
int zfa_dir_rewind(Zfa* dir);
/// The next entry of an open directory into entry (through its location's
/// ZfaDirReadNext, no filter); 5 at the end. The entry takes the
/// directory's location and keeps the listed letter case.
int zfa_dir_read_next(Zfa* dir, Zfa* entry);
/// The filter a location calls for each raw entry: 0 accepts.
using zfa_dir_filter_fn = int (*)(Zfa* dir, const char* text, int is_dir, void* data, int unused);

/// Closes a file or directory.
int zfa_close(Zfa* z);
/// Closes an open object, then frees it. 0 for a null address or pointer.
int zfa_dispose(Zfa** z);
/// Whether the host component names this computer; -1 invalid.
int zfa_location_accessible(Zfa* z);
/// Counts an object opened on a remote location (opening) or uncounts it.
void zfa_update_remote_count(Zfa* z, int opening);
/// The number of open remote files.
int zfa_remote_count();
/// The optional open trace: null with adding switches it on or off.
int _zfa_open_tracker(Zfa* z, int adding);

/// A constructor and zfa_fopen; the object only when it is open.
Zfa* zfa_open_by_name(const char* path, const char* mode, int kind);
Zfa* zfa_open_by_mode(const char* path, const char* mode);
Zfa* zfa_open_for_read(const char* path);

// ---- reading and writing ----------------------------------------------------

int zfa_put_encode(Zfa* z, int encoding);
/// The concrete table entry an encoding opens a converter with.
int zfa_normalize_encoding(int encoding);
int zfa_native_encoding();
int zfa_read_file_low(Zfa* z, int size, int* count, char* buffer, int stop);
int zfa_read_file(Zfa* z, int size, int* count, char* buffer);
int zfa_fgets(Zfa* z, int size, int* count, char* buffer);
/// Whole items read; 0 on any error.
int zfa_fread(void* buffer, int item_size, int count, Zfa* z);
int zfa_fscanf(Zfa* z, const char* format, ...);
int zfa_write_file(Zfa* z, int count, const char* data);
int zfa_fputs(Zfa* z, const char* text);
int zfa_fprintf(Zfa* z, const char* format, ...);
int zfa_vfprintf(Zfa* z, const char* format, va_list args);
int zfa_flush_file(Zfa* z);
int zfa_get_file_position(Zfa* z, int* out);
int zfa_set_file_position(Zfa* z, int position);
int zfa_rewind_file(Zfa* z);
int zfa_unwind_file(Zfa* z);
int zfa_get_file_size(Zfa* z, int* out);
int zfa_setbuf(Zfa* z, char* buffer);
int zfa_unbuffer(Zfa* z);
/// The most bytes of a file a whole-file read takes unless its caller
/// names a smaller cap (256 MiB).
constexpr int64_t ZFA_WHOLE_FILE_CAP = int64_t{256} << 20;
/// Why a whole-file read gave nothing: the platform's reason, and errno for
/// cannot_open and cannot_read.
struct ZfaReadRefusal {
  plat::FileRefusal why = plat::FileRefusal::none;
  int error = 0;
};
/// Opens, reads everything, closes. *buffer comes from the memory manager;
/// a text (not raw) read is terminated and its length includes the NUL.
/// A file of the file system is read only when it is a regular file of at
/// most ZFA_WHOLE_FILE_CAP bytes: the open never waits (a FIFO without a
/// writer), and a FIFO, device, directory or socket at the name, or a
/// larger file, is refused before anything is read (3). Any location's
/// text that outgrows what such a file could give is refused while read
/// (1).
int zfa_read_whole_file_low(Zfa* z, const char* mode, int kind, char** buffer, int* length, int* encoding);
int zfa_read_whole_file(const char* path, const char* mode, char** buffer, int* length, int* encoding);
int zfa_read_whole_wfile(const WCHAR* path, const char* mode, char** buffer, int* length, int* encoding);
/// zfa_read_whole_file_low with the caller's cap (at most
/// ZFA_WHOLE_FILE_CAP), and the reason of a refusal in *refusal when given
/// (none when the read failed for another reason).
int zfa_read_whole_file_capped(Zfa* z, const char* mode, int kind, int64_t cap, char** buffer, int* length,
                               int* encoding, ZfaReadRefusal* refusal);
/// The same for a path.
int zfa_read_whole_path_capped(const char* path, const char* mode, int64_t cap, char** buffer, int* length,
                               int* encoding, ZfaReadRefusal* refusal);

// ---- the older text layer -------------------------------------------------------------------

/// Hands file objects, the directory cache and the core services' reports to
/// the older text layer below. The layer's start (the first file object)
/// calls it; a program using file access calls it at its start, before the
/// text layer reads its first file.
void zfa_ctw_services_start();
