// The older layer's bridge between its wide characters and Unicode. In
// Unicode mode wide characters are UTF-16 units and the bridge copies; in
// legacy mode they are the C library's wide values of the locale, mapped
// through two tables, and characters the locale cannot hold travel inside
// wide text in the safe encoding: "=%%%", three characters of the alphabet
// "-0-9A-Z_a-z" per Unicode unit (bits 15-10, 9-5, 4-0), "%=".
#pragma once

#include "plat/types.h"

/// Copies up to in_len units or the first 0 and terminates; -1 for null
/// arguments or a negative length.
int ZelUnicodeToWstr(int in_len, const WCHAR* unicode, WCHAR* out);
/// Copies while both counts allow and the input is not 0; terminates when
/// room is left; the count copied.
int ZelUnicodeToWstr_cast(const WCHAR* unicode, int in_len, WCHAR* out, int out_size);
int ZelWstrToUnicode_cast(const WCHAR* wide, WCHAR* out, int out_size);
/// A copy in which the florin character becomes U+20AC unless the florin
/// setting is 1.
int ZelWstrToUnicode_force(const WCHAR* wide, WCHAR* out);
/// Wide text (safe runs decoded) to Unicode: units written, or -1.
int ZelsafeWstrToSizedUnicode_low(const WCHAR* wide, int safe_allowed, WCHAR* out, int out_size);
/// Unicode to wide text (safe runs for what the locale lacks): the units
/// needed.
int ZelsafeUnicodeToSizedWstr_low(const WCHAR* unicode, int in_count, int safe_allowed,
                                  WCHAR* out, int out_size);
/// The mode-dependent forms: Unicode mode copies, legacy mode goes through
/// the tables with safe runs allowed.
int ZelUnicodeToSizedWstr(const WCHAR* unicode, int in_count, WCHAR* out, int out_size);
int ZelWstrToSizedUnicode(const WCHAR* wide, WCHAR* out, int out_size);
/// Unbounded: Unicode mode copies, legacy mode the forced copy.
int ZelWstrToUnicode(const WCHAR* wide, WCHAR* out);

/// Builds the tables and the reverse alphabet (once).
void SetUpTables();
/// The wide character of a Unicode unit (0 when none) and the Unicode unit
/// of a wide character (0 when none), building the tables first.
WCHAR unicode_to_wchar(WCHAR unicode);
WCHAR wchar_to_unicode(WCHAR wide);
/// Fills the Unicode-to-wide table from rows of three ints: the Unicode
/// value in column unicode_col, the native code in native_col (one byte, a
/// two-byte code high byte first, or for jis a JIS X 0208 code); rows are
/// taken as the C library's mbtowc reads the bytes. Codes it cannot read
/// count as failed. Returns the rows read; *failed the failures.
int unicode_read_code_rows(const int (*rows)[3], int count, int unicode_col, int native_col,
                           int jis, int* failed);
/// The Traditional Chinese table's reader (Unicode in column 0, Big5 code in 1).
int unicode_parse_chinese_tw_tbl(const int (*rows)[3], int count);

/// The florin setting: 1 maps the florin character to U+00A4, 0 to U+20AC.
int set__display_florin(int flag);
int get__display_florin();

/// Four text switches (1 at start) and the text-split mode (0 at start).
int set_text_switch_1(int value);
int get_text_switch_1();
int set_text_switch_2(int value);
int get_text_switch_2();
int set_text_switch_3(int value);
int get_text_switch_3();
int set_text_switch_4(int value);
int get_text_switch_4();
int set_text_split_mode(int mode);
int get_text_split_mode();
/// The label part of a text by the text-split mode (a new copy, memory
/// manager), null for null or when mode 2 finds no quote.
char* label_text_split(const char* text);

/// Private-use symbol code: 0xF040-0xF8FC (low byte 0x40-0xFC) minus 0x40.
int pua_symbol_code(WCHAR c);
/// EUC-JP bytes of a character packed with its code set in bits 15 and 7.
int euc_encode_wchar(unsigned char* out, unsigned packed);
unsigned jis_pack_cs1(unsigned code);
unsigned jis_pack_cs3(unsigned code);
