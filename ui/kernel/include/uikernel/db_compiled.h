// Compiled resource images: a bounded byte stream over a caller's buffer and
// the key records written into it and read back from it.
//
// The image is big-endian throughout, texts are narrow and end with a 0,
// nothing is aligned. A key record holds the key's class id, name, layout
// index and position, the attributes in which it differs from its class's
// key, and its children. Every primitive checks the end before it moves;
// counts read from an image are bounded by the bytes left before anything
// is allocated, because images come from files and libraries.
//
// Failures are reported through _ui_msg_error (UI-INTERNAL, the version
// mismatch to USER) naming the function. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "uikernel/db.h"

/// The key signature at the head of every key record.
constexpr int32_t DB_KEY_SIGNATURE = 998001;
/// Keys and grids nest at most this deep in an image.
constexpr int DB_MAX_IMAGE_DEPTH = 64;

struct db_stream {
  uint8_t* start;
  uint8_t* end;
  uint8_t* current;
};

// ---- Stream ------------------------------------------------------------------------

/// A stream over buffer; 0 for a null buffer or out, or a length below 1.
int db_stream_open(void* buffer, int length, db_stream** out);
/// Frees *stream (and clears it), storing the bytes used in *used when given; 0 for null.
int db_stream_close(db_stream** stream, int* used);
/// The bytes between current and end.
inline int64_t db_stream_left(const db_stream* s) { return s->end - s->current; }

// Each returns 1, or 0 (nothing moved) when the bytes do not fit.
int db_stream_write_int(db_stream* s, int32_t v);
int db_stream_read_int(db_stream* s, int32_t* v);
int db_stream_write_short(db_stream* s, int16_t v);
int db_stream_read_short(db_stream* s, int16_t* v);
int db_stream_write_char(db_stream* s, uint8_t v);
int db_stream_read_char(db_stream* s, uint8_t* v);
int db_stream_write_double(db_stream* s, double v);
int db_stream_read_double(db_stream* s, double* v);
/// The text and its 0 (a null text is written as an empty one).
int db_stream_write_string(db_stream* s, const char* text);
/// A text up to its 0: a new copy (free with freemem) when copy is set,
/// else the shared narrow scratch text that the next read overwrites. 0
/// when no 0 comes before the end.
int db_stream_read_string(db_stream* s, char** out, int copy);
/// The wide text as native narrow text, then 0.
int db_stream_write_wstring(db_stream* s, const char16_t* text);
/// A narrow text made wide: a new copy (freemem) or the shared wide scratch.
int db_stream_read_wstring(db_stream* s, char16_t** out, int copy);

/// The version at the current place, or -1 after a message.
int db_read_compiled_file_version(db_stream* s);

// ---- Message references ------------------------------------------------------------

/// 1 when text is "\r" and exactly eight hexadecimal digits (a catalogue
/// message id, stored in *id), else 0.
int db_wstr_message_ref(const char16_t* text, int32_t* id);
/// The companion id of a translatable text, or 0.
int db_message_companion(int id);

// ---- Key records -------------------------------------------------------------------

/// 0 same as the class, 1 different, 2 a text array that mixes message
/// references and plain texts, -1 for a value held by the parent or unlisted.
int db_is_diff_attr(int id, DBHandle key, DBHandle class_key);
/// The attribute records key needs, or -1.
int db_count_diff_attr_in_key(DBHandle key, DBHandle class_key);
int db_write_attr_information_to_file(db_stream* s, int id, DBHandle key, int mixed, int reference_mode);
/// Reads the record whose id is record_id into slot id of key; 1 or 0.
int db_read_attr_information_from_file(db_stream* s, int id, int record_id, DBHandle key);
/// Writes key and its subtree; the top form carries the version and the
/// include names. 1 or 0.
int db_write_key_information_to_file(DBHandle key, db_stream* s, int top, int no_values,
                                     const char* const* includes, int include_count);
/// Fills key (a plain key without values) and its subtree from the stream;
/// a position of 0 or more replaces the one read. 1 or 0; a failed read
/// leaves a partly filled tree for the caller to delete.
int db_read_key_information_from_file(DBHandle key, db_stream* s, int position, int top, int no_values);
/// Translates the key's wide texts after a read; 1 or 0.
int dbkey_fix_translations(DBHandle key);

// ---- Statistics --------------------------------------------------------------------

/// Prints the key count, the memory the subtree at path uses (32 bytes a
/// key, 24 a plain value record, 16 a direct one, within a keyclass block 4
/// an array, 0.125 a flag and the element size otherwise, plus the data),
/// the handle table's size and a line per attribute id.
void db_dbug_print_statistics(FILE* out, const char* path);
