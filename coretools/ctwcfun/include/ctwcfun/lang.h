// The older text layer's current language: a language id (0 English, 1
// Japanese, ... 21 Brazilian Portuguese; 6 and 11 the custom locales),
// chosen once from ZEL_LANG, LANG or the user's language, the locale table
// that maps locale names to ids, and the language extension file
// "zel_i18n.res" that adds names to it.
#pragma once

/// One row of the locale table (72 bytes).
struct lang_locale_row {
  char name[64];
  int id;
  int setlocale_flag;  // 1: the name to hand to setlocale for the id
};
static_assert(sizeof(lang_locale_row) == 72);

/// Builds the locale table (97 fixed rows, then the extension file's rows).
void lang_locale_init();
/// Reads the extension file into the locale table (keep 0 empties it
/// first). 0, or -1 when the file cannot be opened.
int langLoadExtTbl(int keep);
/// The id of a keyword of the extension file ("KOREAN", ...), or -1.
int lang_ext_language_id(const char* keyword);
/// The id of a locale name (case ignored): -1 null or unknown, -2 blank.
int lang_lookup_name(const char* name);
/// The first row of the id / its first row with the setlocale flag; an
/// empty row for an unknown id.
const lang_locale_row* lang_locale_entry(int id);
const lang_locale_row* lang_setlocale_entry(int id);
/// 1 when some row has the id.
int lang_is_known(int id);
/// The locale table's rows and their count (the table is built on first use).
const lang_locale_row* lang_locale_rows(int* count);

/// The current language id, determined first when nobody set it.
int lang_current();
/// Sets the current id; returns the previous one.
int lang_set_current(int id);
int lang_is_multibyte(int id);
int lang_is_generic(int id);
int lang_is_hebrew(int id);
/// Windows code page of an id (-1 the current language); 0 where none.
int lang_code_page(int id);
/// 6 when CUSTOM_LOCALE_IS_MULTIBYTE is "true" (any case), else 11; decided once.
int lang_custom_locale_kind();
/// For a custom locale with CUSTOM_LOCALE_TEXT_DIR of 1 to 31 characters:
/// copies it into dst (32 bytes) and returns 1; else 0.
int lang_custom_text_dir(char* dst);
/// The locale name that the environment asks for, or null.
const char* lang_get_setting();
/// Determines the current language and sets the C library's locale.
int lang_determine_locale();
/// The locale name that was remembered as a UTF-8 locale, or as one the
/// C library does not support (null when none).
const char* lang_utf8_setting();
const char* lang_unsupported_setting();
