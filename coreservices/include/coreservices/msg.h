// Message catalogs: every text the toolkit and its applications show comes
// from catalog files listed in an index file and loaded once by msg_init.
// Catalogs come in three forms, told apart by their first bytes:
//   - "#compiled": keys and messages as UTF-16 text with a precomputed key
//     table (found by key);
//   - "#ID-based": messages numbered 0 to n (found by message identifier);
//   - anything else: source text of key, message and translation lines
//     (found by key).
//
// A message identifier holds the ID-based file's number in bits 20-31, the
// message class in bits 12-19 and the message's index in bits 0-11.
//
// Templates carry positional conversions "%0s" to "%9d"; every argument is
// passed as a pointer (to an int, a double, native text or wide text), so a
// translation may reorder its arguments:
//
//   int n = 7;
//   msg_get_formatted(buffer, 260, id, &n, "files");
//
// Catalogs load on the thread that calls msg_init, before any other thread
// looks messages up; lookups by key, formatting and printing take the
// message mutex that start-up creates.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "plat/types.h"

// ---- Loading ----------------------------------------------------------------

/// Directory lists over which catalog files are searched.
extern const char* const MSG_CMP_DIR_LIST;
extern const char* const MSG_TEXT_DIR_LIST;

/// Starts the catalogs once from the wide name of the index file (the
/// launcher's is "qsvmsg.ndx"); a second call is reported and loads nothing.
void msg_init(const WCHAR* index_file);
/// The start-up itself; 0, or it stops the process when the index file is
/// missing or loading wrote errors to "msgerror.txt".
int ZelIDMsgInit(const WCHAR* index_file);
/// Counts (counting != 0) or loads (counting == 0) one catalog file: 0 done,
/// 4 not found, 105 already listed.
int msg_addfile(const WCHAR* name, int counting);
/// Reads (or confirms) the offsets and text of ID-based file file_id: 1 when
/// both are in memory, 0 on failure.
int msg_read_ID_file(int file_id);
/// 1 once msg_init has run.
int msg_initialized();

// ---- Lookup by identifier and formatting ------------------------------------

/// Result of a lookup: the calling thread's buffer of 4,096 wide characters.
constexpr int MSG_RESULT_CHARS = 4096;
/// Capacity that msg_get_formatted_va uses for a negative size.
constexpr int MSG_DEFAULT_FORMAT_CHARS = 1040;

/// Points *text at the calling thread's result buffer; 1 when it holds the
/// message, 0 when it holds an error text.
int msg_translate(int id, WCHAR** text);
/// Formats a wide template into dest (capacity in wide characters, the
/// terminator included): 0, or -1 for a bad template. Arguments are
/// pointers (see the file comment).
int msg_fmt(WCHAR* dest, int capacity, const WCHAR* templ, va_list args);
/// Looks message id up and formats it into buffer (size wide characters);
/// the buffer, or null when the message is missing or cannot be formatted.
WCHAR* msg_get_formatted(WCHAR* buffer, int size, int id, ...);
WCHAR* msg_get_formatted_va(WCHAR* buffer, int size, const int* id, va_list args);
/// The size msg_get_formatted is working with, -1 outside it.
int msg_current_buffer_size();
/// Reports a translation entry missing from the language version; 1.
int report_missing_trans_entry(const WCHAR* item, const WCHAR* where);

/// What a template expects, for the API layer.
struct msg_arg_description {
  int32_t count;
  struct {
    int32_t kind;  // 1 int, 2 double, 3 wide text, 4 native text
    int32_t value;
  } args[10];
};
constexpr int MSG_ARG_INT = 1;
constexpr int MSG_ARG_DOUBLE = 2;
constexpr int MSG_ARG_WIDE = 3;
constexpr int MSG_ARG_NATIVE = 4;
/// 0, or -30 for a template the formatter would refuse.
int msg_describe_args(const char* templ, msg_arg_description* out);
/// Maps a nonzero msg_addfile result to an API status (-4, -24, -5, else
/// -1; 0 for 0), stored in *status when given and returned.
int msg_addfile_status(int result, int* status);

// ---- Key table and lookup by key --------------------------------------------

/// One key-table slot; a null key marks it empty.
struct msg_slot {
  WCHAR* key;
  WCHAR* message;
};

/// The slot where a new key goes (placement may grow the table).
msg_slot* msg_getplace(const WCHAR* file, const WCHAR* key, int line);
/// Creates the table, or grows it, to size slots; 0 when out of memory.
int msg_hash_resize(int size);
/// Number of slots (0 before start-up).
int msg_hash_size();
/// The message stored under a wide key, or null. *msg_class (may be null)
/// receives the entry's class letter, -1 without one. report != 0 asks for
/// the not-found report. Callers hold the message mutex.
const WCHAR* msg_find_by_key(const WCHAR* key, int* msg_class, int report);
/// The message for a native key as native text in a shared static buffer,
/// or null. Callers hold the message mutex.
const char* msg_find_by_narrow_key(const char* key);
/// The tag of a class letter ("E:" ...; "U:" for none or an unknown one).
const char* msg_class_tag(int msg_class);
/// Hash and loose key matching, exposed for the compiler of catalogs.
unsigned msg_key_hash(const WCHAR* key);
int msg_keys_match(const WCHAR* stored, const WCHAR* wanted);

// ---- Pseudo-translation -----------------------------------------------------

/// Writes the pseudo-translation of source into dest (capacity in wide
/// characters; dest may be source): 1 when decorated, 0 when replaced by an
/// answer word or left alone.
int msg_pseudo_translate(WCHAR* dest, const WCHAR* source, int capacity);

// ---- Printing and display ---------------------------------------------------

/// The display function of the application: (text, 0, class letter,
/// repeat flag). The system leaves it empty.
using msg_display_fn = void (*)(const WCHAR* text, int zero, int msg_class, int repeat);
void msg_set_display_function(msg_display_fn display);

/// Prints the message stored under a native key, formatted with the
/// arguments.
void msg_print_by_key(const char* key, ...);
/// Prints message id formatted with the arguments: 0, or -1 when it was not
/// found or not formatted.
int msg_print_by_id(int id, ...);
/// Looks a message up by identifier (by_id != 0) or by native key: 1 found,
/// 0 not. Out pointers may be null.
int msg_resolve(int by_id, const void* key_or_id, int* msg_class, WCHAR** text, int* id_out);
/// Formats a template and hands it to the main thread: 0, or -1 when
/// formatting failed.
int process_message(int msg_class, const WCHAR* templ, const char* key, int id, va_list args);
/// Shows a message on the main thread; 1.
int msg_display_ws_low(const WCHAR* text, int msg_class, const char* key, int id, int repeat);
/// Cuts text at its first "|||" and returns the part after it, or null.
WCHAR* msg_split_trail_part(WCHAR* text);
/// The last formatted text printed (empty before the first).
const WCHAR* msg_last_formatted();
