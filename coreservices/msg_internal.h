// Private to the message catalogs: the state that loading builds and the
// lookups read, and the small file services the loaders use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "coreservices/msg.h"
#include "intl/conv.h"
#include "plat/types.h"

/// Longest file name or line the catalogs keep, terminator included.
constexpr int MSG_STR_LEN = 260;
/// Header bytes of compiled and ID-based files.
constexpr int MSG_HEADER_BYTES = 92;

/// One ID-based file, indexed by its file ID.
struct msg_id_file {
  WCHAR* path;       // full name, to reopen the file; null for an unused record
  int32_t last;      // L: messages 0 to L
  int32_t base;      // B + 91
  int32_t size;      // T: bytes in the text block
  int32_t* offsets;  // L + 1 starts, negative for an absent message
  char* text;        // T + 1 bytes, each message ended by NUL
};

/// Process-wide state of the catalogs.
struct msg_state {
  WCHAR (*loaded)[MSG_STR_LEN] = nullptr;  // extensible array of loaded names
  msg_id_file* id_files = nullptr;         // extensible array, growth step 8
  void** owned = nullptr;  // extensible array: the key table's texts the loaders allocated
  int string_count = 0;                    // strings of all compiled files
  int source_lines = 0;                    // lines of all source files
  int declared_slots = 0;                  // slots all compiled files were made for
  bool direct_placement = true;
  bool first_file = true;
  bool db_to_trail = false;  // MSG_DB_TO_TRAIL
  bool initialized = false;  // msg_init has run
};
msg_state& msg_globals();

/// Takes the catalogs back to before msg_init: every loaded file, the key
/// table, the error log, the message mutex, the printing's repeat memory and
/// display function, the looked-up trail functions. For tests that start
/// the catalogs anew in a process they share; no other thread may use the
/// catalogs meanwhile.
void msg_forget_catalogs();
/// Its parts in the key table and in printing.
void msg_key_table_forget();
void msg_print_forget();

/// The message mutex (null before start-up ends); both are no-ops then.
void msg_lock();
void msg_unlock();
/// Creates the message mutex once.
void msg_mutex_create();

// ---- Files ------------------------------------------------------------------

/// A whole file in memory (getmem), NUL-terminated beyond size.
struct msg_file_bytes {
  char* data = nullptr;
  size_t size = 0;
};
/// The most a catalog file (or the index file) may hold.
constexpr int64_t MSG_FILE_CAP = int64_t{64} << 20;
/// Reads the whole file when it is a regular file of at most MSG_FILE_CAP
/// bytes (the open never waits; anything else is refused before a byte is
/// read, and said so on the message output): false when it cannot be
/// opened, is refused or cannot be read.
bool msg_read_whole(const WCHAR* path, msg_file_bytes* out);
void msg_bytes_free(msg_file_bytes* bytes);
/// Turns the bytes of a text file into native text: a UTF-8 mark is dropped,
/// UTF-16 text (by its mark) is converted. False when the text cannot be.
bool msg_bytes_to_native_text(msg_file_bytes* bytes);

/// Looks a file name for in the directories of a comma list of search
/// keywords; ext (".ndx" or null) is given to a name without extension.
/// True with the full name in found (MSG_STR_LEN wide characters).
bool msg_search_file(const WCHAR* name, const WCHAR* ext, const char* keys, WCHAR* found);

/// Line reader over text in memory: at most chunk - 1 bytes a read, like
/// fgets; the line end stays in the line. Null at the end.
struct msg_line_reader {
  const char* pos;
  const char* end;
};
const char* msg_next_chunk(msg_line_reader* reader, int chunk, size_t* length);

// ---- The message error log ("msgerror.txt") ---------------------------------

/// Appends wide text to "msgerror.txt" in the user's state folder (a new
/// file mode 0600, never through a link: plat::append_state_file); sets
/// the errors-written flag. 1, or 0 when the file cannot be opened.
int msg_errlog_append(const char* format, ...);
void msg_errlog_close();
int msg_errlog_written();
void msg_errlog_clear();

// ---- Loaders' helpers -------------------------------------------------------

inline size_t msg_wlen(const WCHAR* s) { return std::char_traits<char16_t>::length(s); }

/// Native text to wide in the running mode's conversion (Unicode or legacy).
inline int msg_native_to_wide(WCHAR* dest, int capacity, const char* src, int src_len) {
  return btk_unicode_enabled() ? btk_native_to_wide(dest, capacity, nullptr, src, src_len)
                               : btk_legacy_native_to_wide(dest, capacity, nullptr, src, src_len);
}

/// Slot i of the key table, for files compiled for its size (0 <= i < size).
msg_slot* msg_direct_slot(int slot);
/// Checks the conversions of a translation (native text) and
/// writes what it finds to "msgerror.txt" in the user's state folder and to
/// standard output; the number of errors.
int msg_check_translation(const char* file, int line, const char* translation, bool strict);

// ---- Shared by lookup and formatting ----------------------------------------

/// Result text of run modes 744, 43 and 6742571 in lookups by key.
constexpr int MSG_KEY_RESULT_CHARS = 263;
/// Application name substituted for "NameOfApp" (empty in this system).
const WCHAR* msg_application_name();
/// Copies at most n characters of src and terminates (dest has n + 1).
void msg_wcopy(WCHAR* dest, const WCHAR* src, size_t n);
