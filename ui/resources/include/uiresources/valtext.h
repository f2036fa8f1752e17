// The text form of values: how trail files and ghost sessions write the
// attribute and argument values of every element kind and read them back.
//
// Writers return a new wide text (memory manager, freemem) that begins with
// a separator blank. Readers advance a cursor (the address of a pointer into
// a wide text, ended by 0). Texts are quoted with backquotes; narrow texts
// that are not valid native text carry their stray bytes after U+E000.
// Main thread only.
#pragma once

#include "plat/types.h"

/// Element kinds: the value type codes of the resource database.
constexpr int UI_KIND_INT32 = 1;
constexpr int UI_KIND_FLOAT = 2;
constexpr int UI_KIND_ASCII = 3;
constexpr int UI_KIND_WCHAR = 4;
constexpr int UI_KIND_INT1 = 6;
constexpr int UI_KIND_INT8 = 7;
constexpr int UI_KIND_INT16 = 8;
constexpr int UI_KIND_ARRAY = 0x100;

/// The marker between the convertible part of a narrow text and its stray bytes.
constexpr WCHAR UI_STRAY_BYTES_MARK = 0xE000;

/// A reader: cursor, out value (int*, double*, char**, WCHAR*, or for an
/// array the address of the new array's pointer). Scalars give 1 when read,
/// -1 when the text ended first and 0 for a value that does not fit its
/// kind; arrays give the element count or -1.
using ui_value_reader = int (*)(const WCHAR** cursor, void* out);
/// A writer: the value (const int*, const double*, the narrow or wide text,
/// or the array's first element) and, for arrays, the element count.
using ui_value_writer = WCHAR* (*)(const void* value, int count);

struct ui_value_codec {
  int kind;
  ui_value_reader reader;
  ui_value_writer writer;
};

/// The codec of an element kind, or null for a kind without a text form
/// (Void and its array, unknown codes).
const ui_value_codec* _ui_value_codec(int kind);

// ---- Readers ----------------------------------------------------------------

/// One token: skips white space, reads a plain or quoted word, then skips
/// the white space after it. 1 with a new text in *out; -1 with the cursor
/// and *out untouched when the text ends before the token does.
int _ui_parser_read_wstr(const WCHAR** cursor, WCHAR** out);
/// A token as narrow native text (the stray-byte rule undone).
int _ui_parser_read_str(const WCHAR** cursor, char** out);
/// "%d" and "%lf" of the token under the cursor; the rest of the token and
/// the white space after it are skipped. A token that does not begin with a
/// number reads as 0.
int _ui_parser_read_int(const WCHAR** cursor, int* out);
int _ui_parser_read_real(const WCHAR** cursor, double* out);
/// Arrays: the count, then that many elements. *out is a new block (null
/// for no elements); text elements are new texts. Free with
/// _ui_parser_free_array.
int _ui_parser_read_int_array(const WCHAR** cursor, int** out);
int _ui_parser_read_real_array(const WCHAR** cursor, double** out);
int _ui_parser_read_str_array(const WCHAR** cursor, char*** out);
int _ui_parser_read_wstr_array(const WCHAR** cursor, WCHAR*** out);
/// Frees an array a reader made, with its texts for text kinds.
void _ui_parser_free_array(int kind, void* array, int count);

// ---- Writers ----------------------------------------------------------------

/// " `text`" with escapes and line breaks; a null text writes as empty.
WCHAR* _ui_parser_write_wstr(const WCHAR* text);
/// The narrow text as a quoted wide text; text that is not valid native
/// text is reported and written with its stray bytes after U+E000.
WCHAR* _ui_parser_write_str(const char* text);
WCHAR* _ui_parser_write_int(int value);
WCHAR* _ui_parser_write_real(double value);
WCHAR* _ui_parser_write_int_array(const int* values, int count);
WCHAR* _ui_parser_write_real_array(const double* values, int count);
WCHAR* _ui_parser_write_str_array(const char* const* values, int count);
WCHAR* _ui_parser_write_wstr_array(const WCHAR* const* values, int count);

/// The wide form of a narrow text: its convertible part, then U+E000 and one
/// character per stray byte when it does not convert whole. *invalid is set
/// when the marker was needed. A new text.
WCHAR* _ui_parser_narrow_to_wide(const char* text, int* invalid);
/// The reverse: a new narrow text.
char* _ui_parser_wide_to_narrow(const WCHAR* text);
/// The plain native form of a wide text (a lone surrogate, which has none,
/// is left out): a new narrow text.
char* _ui_parser_wide_to_native(const WCHAR* text);

/// Reads one value of a type code for a trail line: the codec's reader,
/// "%s: Unknown data type, %d" for a kind without one, "%s: Error reading
/// value of type <%d>" when the reader fails. The reader's result.
int _ui_trail_read_value_by_type(const WCHAR** cursor, int kind, void* out);
