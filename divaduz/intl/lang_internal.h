// The language and encoding tables and the results of the locale set-up,
// shared by the parts of the text layer. Private to this folder.
#pragma once

#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/ucnv.h>

#include <cstdint>

#include "rtlcore/sync.h"
#include "rtlcore/wrappers.h"

namespace intl {

constexpr int kLanguages = 20;
constexpr int kEncodings = 63;
constexpr int kBreakKinds = 4;
constexpr int kGenericSingleByte = -2;
constexpr int kGenericMultibyte = -3;

struct LanguageRecord {
  int32_t index;
  const char* name;
  const char* iso639;
  int32_t id;
  const char* posix;
  const char* crt_name;    // the Windows run-time library's name of the locale
  int32_t assumed_native;  // encoding-table rows
  int32_t legacy;
  int32_t reserved;
  uint8_t compatible;  // set in the current-language record only
  UCaseMap* casemap;   // likewise
  UBreakIterator* breaks[kBreakKinds];
};

/// An object kept in an encoding record's second cache slot until shut-down.
struct CachedObject {
  virtual ~CachedObject() = default;
};

struct EncodingRecord {
  const char* name;  // the converter name given to ICU
  const char* alt_name;
  UConverter* cached;  // one idle converter kept for reuse
  CachedObject* kept;  // released by the shut-down only
  uint8_t is_unicode;
  uint8_t multibyte;
  uint8_t stateful;      // no substitution callbacks on its converters
  uint8_t euro_byte;     // the byte that stands for U+20AC, 0 if none
  uint8_t use_fallback;  // ICU fallback mappings on for its converters
};

/// Process-wide results of the set-up.
struct LocaleResults {
  char detected[129];     // the locale as given, or as found
  char system_name[129];  // the C library's name of the locale in force
  char posix[161];        // language "_" country
  char language[4];       // ISO 639
  char country[4];        // ISO 3166
  char native_name[61];   // name of encoding record 0
  bool is_unicode_locale;
  bool multibyte;
  bool always_fallback;
  uint8_t euro_byte;
  bool refused;  // the C library refused the locale and every substitute
  bool icu_knows_language;
  bool lang_given;       // LANG or ZEL_LANG gave a value
  const char* old_lang;  // LANG as found, for the report (null: unset)
  // Filled by the native character tables when they are built.
  int table_size;
  int table_mismatches;
  bool has_florin, has_mb_euro, has_wc_euro, has_uc_euro;
  int fallback_wide_chars;
  int extra_wide_chars;
  // The run-time library's handles of the twelve classes (its class masks)
  // and two mappings, in the order of the character-class table.
  btk_wctype_t class_handles[12];
  btk_wctrans_t map_handles[2];
};

extern LanguageRecord g_languages[kLanguages + 1];  // 0 is the current language
extern LanguageRecord* g_language_by_index[kLanguages + 1];
extern EncodingRecord g_encodings[kEncodings];
extern LocaleResults g_locale;
extern const char* g_language_names[kLanguages];

/// The C library's locale names with their POSIX names.
struct CrtName {
  const char* crt;
  const char* posix;
};
constexpr int kCrtNames = 35;
extern const CrtName g_crt_names[kCrtNames];
/// POSIX name of a C-library locale name (this table, then the language
/// table); null when unknown.
const char* crt_posix_name(const char* crt_name);

/// The country a language stands for when none is given.
struct DefaultCountry {
  const char* language;
  const char* country;
};
constexpr int kDefaultCountries = 18;
extern const DefaultCountry g_default_countries[kDefaultCountries];

/// The four sorted indexes over the twenty records.
enum class SortKey { Name, Id, Iso, Posix };
/// Fills the pointer array, the name list and the sorted indexes (once).
void build_language_indexes();
const LanguageRecord* const* language_index(SortKey key);
/// Binary searches; the language index or 0 when none.
int find_by_posix(const char* posix);
int find_by_iso(const char* iso);
int find_by_id(int id);

/// The i18n mutex (null until the module start created it, or when it
/// could not be created).
extern btkMutexHandle* g_i18n_mutex;
void i18n_lock();
void i18n_unlock();

/// setlocale that also understands the Windows run-time library's locale
/// names ("english", "chs", ...) by trying their POSIX forms. Null when the
/// C library accepts neither.
const char* crt_setlocale(int category, const char* name);

/// "english" where no English locale is installed: C.UTF-8 for one
/// category; for LC_ALL the character category alone from C.UTF-8 and the
/// others C (the same content). Its answer is the character category's name.
const char* english_as_c_utf8(int category);

/// Forced native encoding for tests (an ICU converter name), or null.
extern const char* g_forced_native_encoding;

/// Empties the set-up's results (the current-language and native-encoding
/// rows, the forced encoding) and puts the C library's locale back to "C",
/// as before the first set-up; the rows' ICU objects must be closed first
/// (i18n_cache_cleanup). For intl_forget_start.
void lang_forget_setup();

}  // namespace intl
