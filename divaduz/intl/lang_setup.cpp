// The locale set-up: language, C-library locale, ICU default locale and
// native encoding, decided once from LANG and ZEL_LANG, with the report that
// BTK_UNICODE_PRINT_INIT_STATUS asks for.
//
// The C library here knows POSIX locale names only. The Windows run-time
// names the language table uses ("english", "chs", ...) are tried as their
// POSIX forms, with and without ".UTF-8"; "english" finally as C.UTF-8, the
// English locale every system has. The C locales themselves ("C", "POSIX",
// "C.UTF-8") stand for English as spoken in the United States when the
// language and country are determined.
#include <unicode/uclean.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "intl/conv.h"
#include "intl/encconv.h"
#include "intl/lang.h"
#include "intl/nattables.h"
#include "intl/utf8.h"
#include "intl_rt.h"
#include "lang_internal.h"
#include "plat/env.h"

namespace intl {

LocaleResults g_locale;
const char* g_forced_native_encoding = nullptr;

const char* crt_setlocale(int category, const char* name) {
  if (name == nullptr) return std::setlocale(category, nullptr);
  if (const char* r = std::setlocale(category, name)) return r;
  const char* posix = crt_posix_name(name);
  if (posix == nullptr) return nullptr;
  char candidate[64];
  for (const char* suffix : {".UTF-8", ".utf8", ""}) {
    std::snprintf(candidate, sizeof candidate, "%s%s", posix, suffix);
    if (const char* r = std::setlocale(category, candidate)) return r;
  }
  if (std::strcmp(name, "english") == 0) return english_as_c_utf8(category);
  return nullptr;
}

// C.UTF-8 is the C locale with UTF-8 characters: every category but the
// character classes holds what C holds. For all categories only the
// character category is loaded from C.UTF-8 and the others are C's own,
// built into the C library: loading the same content from a file per
// category cost eleven opens and mappings at every start.
const char* english_as_c_utf8(int category) {
  if (category != LC_ALL) return std::setlocale(category, "C.UTF-8");
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) return nullptr;
  for (int other : {LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY, LC_MESSAGES, LC_PAPER, LC_NAME, LC_ADDRESS,
                    LC_TELEPHONE, LC_MEASUREMENT, LC_IDENTIFICATION})
    std::setlocale(other, "C");
  return std::setlocale(LC_CTYPE, nullptr);
}

void lang_forget_setup() {
  g_locale = LocaleResults{};
  g_languages[0] = LanguageRecord{};
  g_language_by_index[0] = nullptr;
  g_encodings[0] = EncodingRecord{};
  g_forced_native_encoding = nullptr;
  std::setlocale(LC_ALL, "C");
}

}  // namespace intl

using namespace intl;

namespace {

void copy_text(char* dst, size_t cap, const char* src) {
  std::snprintf(dst, cap, "%s", src ? src : "");
}

// Case-insensitive comparison of the first n bytes (ASCII letters only).
int ascii_strnicmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y || x == 0) return x - y;
  }
  return 0;
}

bool is_c_locale(const char* name) {
  return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0 || std::strncmp(name, "C@", 2) == 0;
}

// setlocale for all categories; the numeric category always stays "C" so
// numbers are read and written with a point.
bool set_all(const char* name, char* answer = nullptr, size_t cap = 0) {
  const char* r = crt_setlocale(LC_ALL, name);
  if (r == nullptr) return false;
  if (answer) copy_text(answer, cap, r);
  std::setlocale(LC_NUMERIC, "C");
  return true;
}

// The name of the locale now in force (its character category: the whole
// name becomes a list once the numeric category differs).
void record_system_name() {
  copy_text(g_locale.system_name, sizeof g_locale.system_name, std::setlocale(LC_CTYPE, nullptr));
}

void fall_back_to_english() {
  if (!set_all("english")) std::setlocale(LC_ALL, "C");
  record_system_name();
}

bool is_iso_language(const char* code) {
  for (const char* const* p = uloc_getISOLanguages(); *p; ++p)
    if (std::strcmp(*p, code) == 0) return true;
  return false;
}

bool is_iso_country(const char* code) {
  for (const char* const* p = uloc_getISOCountries(); *p; ++p)
    if (std::strcmp(*p, code) == 0) return true;
  return false;
}

// ICU's English display name of a language or a country, as narrow text of
// at most 63 bytes.
void display_name(bool country, const char* code, char* out, size_t cap) {
  UChar wide[128];
  UErrorCode err = U_ZERO_ERROR;
  int32_t n;
  if (country) {
    char loc[16];
    std::snprintf(loc, sizeof loc, "_%s", code);
    n = uloc_getDisplayCountry(loc, "en_US", wide, 128, &err);
  } else {
    n = uloc_getDisplayLanguage(code, "en_US", wide, 128, &err);
  }
  out[0] = 0;
  if (U_FAILURE(err) || n <= 0) return;
  btk_wide_to_native(out, static_cast<int>(cap), nullptr, wide, n < 128 ? n : 127);
}

void set_posix(const char* language, const char* country) {
  if (country && *country)
    std::snprintf(g_locale.posix, sizeof g_locale.posix, "%s_%s", language, country);
  else
    copy_text(g_locale.posix, sizeof g_locale.posix, language);
}

void english_defaults() {
  copy_text(g_locale.language, sizeof g_locale.language, "en");
  copy_text(g_locale.country, sizeof g_locale.country, "US");
  copy_text(g_locale.posix, sizeof g_locale.posix, "en_US");
}

int lookup_language(const char* posix_key, const char* language) {
  int idx = find_by_posix(posix_key);
  if (idx == 0) idx = find_by_iso(language);
  return idx;
}

// Neither LANG nor ZEL_LANG: ICU's default locale decides.
int setup_from_icu_default() {
  UErrorCode err = U_ZERO_ERROR;
  u_init(&err);
  char language[64] = "", country[64] = "", key[158];
  const char* def = nullptr;
  if (U_FAILURE(err)) {
    english_defaults();
    copy_text(language, sizeof language, "en");
    copy_text(country, sizeof country, "US");
  } else {
    def = uloc_getDefault();
    err = U_ZERO_ERROR;
    uloc_getLanguage(def, language, sizeof language, &err);
    err = U_ZERO_ERROR;
    uloc_getCountry(def, country, sizeof country, &err);
    copy_text(g_locale.language, sizeof g_locale.language, language);
    copy_text(g_locale.country, sizeof g_locale.country, country);
    copy_text(g_locale.posix, sizeof g_locale.posix, def);
  }
  std::snprintf(key, sizeof key, "%s_%s", language, country);
  const int idx = lookup_language(key, language);
  bool set = false;
  if (idx) {
    set = set_all(g_languages[idx].crt_name);
    if (set) copy_text(g_locale.detected, sizeof g_locale.detected, g_languages[idx].crt_name);
  } else if (def) {
    for (const CrtName& row : g_crt_names) {
      if (std::strcmp(row.posix, def) != 0) continue;
      set = set_all(row.crt);
      if (set) copy_text(g_locale.detected, sizeof g_locale.detected, row.crt);
      break;
    }
  }
  if (!set) {
    copy_text(g_locale.detected, sizeof g_locale.detected, "C");
    fall_back_to_english();
  }
  record_system_name();
  return idx;
}

// A locale given by LANG or ZEL_LANG.
int setup_from_value(const char* value) {
  bool refused = false;
  if (std::strcmp(value, "C") == 0) {
    fall_back_to_english();
  } else if (set_all(value)) {
    copy_text(g_locale.system_name, sizeof g_locale.system_name, crt_setlocale(LC_CTYPE, value));
  } else {
    copy_text(g_locale.system_name, sizeof g_locale.system_name, value);
    refused = true;
  }
  UErrorCode err = U_ZERO_ERROR;
  u_init(&err);
  if (U_FAILURE(err)) {
    fall_back_to_english();
    english_defaults();
    g_locale.refused = refused;
    uloc_setDefault(g_locale.posix, &err);
    return 1;
  }
  copy_text(g_locale.detected, sizeof g_locale.detected, value);

  const char* name = is_c_locale(g_locale.system_name) ? "en_US" : g_locale.system_name;
  char language[64] = "", country[64] = "";
  err = U_ZERO_ERROR;
  uloc_getLanguage(name, language, sizeof language, &err);
  if (!is_iso_language(language)) {
    // A name such as "English_United States": match by display name.
    char found[8] = "";
    for (const char* const* p = uloc_getISOLanguages(); *p && !found[0]; ++p) {
      char shown[64];
      display_name(false, *p, shown, sizeof shown);
      const size_t n = std::strlen(shown);
      if (n > 0 && ascii_strnicmp(shown, language, n) == 0) copy_text(found, sizeof found, *p);
    }
    if (!found[0]) {
      fall_back_to_english();
      english_defaults();
      g_locale.refused = refused;
      err = U_ZERO_ERROR;
      uloc_setDefault(g_locale.posix, &err);
      return 0;
    }
    copy_text(language, sizeof language, found);
  }
  g_locale.icu_knows_language = true;

  const char* underscore = std::strchr(name, '_');
  err = U_ZERO_ERROR;
  uloc_getCountry(underscore ? underscore : name, country, sizeof country, &err);
  if (!is_iso_country(country)) {
    char text[64];
    copy_text(text, sizeof text, country);
    if (!text[0] && underscore) {
      const char* start = underscore + 1;
      size_t n = std::strcspn(start, "_.");
      if (n >= sizeof text) n = sizeof text - 1;
      std::memcpy(text, start, n);
      text[n] = 0;
    }
    country[0] = 0;
    if (text[0]) {
      for (const char* const* p = uloc_getISOCountries(); *p && !country[0]; ++p) {
        char shown[64];
        display_name(true, *p, shown, sizeof shown);
        const size_t n = std::strlen(shown);
        if (n == 0) continue;
        if (ascii_strnicmp(shown, text, n) == 0 || (underscore && std::strstr(underscore, shown)))
          copy_text(country, sizeof country, *p);
      }
    }
    if (!country[0]) {
      for (const DefaultCountry& row : g_default_countries)
        if (std::strcmp(row.language, language) == 0)
          copy_text(country, sizeof country, row.country);
    }
  }
  set_posix(language, country);

  // What is in force; a locale the C library refused gives way to the
  // language's own, or to English.
  copy_text(g_locale.language, sizeof g_locale.language, language);
  copy_text(g_locale.country, sizeof g_locale.country, country);
  const int idx = lookup_language(g_locale.posix, language);
  if (refused) {
    char answer[129];
    if (idx && set_all(g_languages[idx].crt_name, answer, sizeof answer)) {
      refused = false;
      copy_text(g_locale.system_name, sizeof g_locale.system_name, answer);
    } else {
      fall_back_to_english();
    }
    // ICU must see the C-library locale now in force.
    u_cleanup();
    err = U_ZERO_ERROR;
    u_init(&err);
  }
  g_locale.refused = refused;
  // ICU follows.
  err = U_ZERO_ERROR;
  uloc_setDefault(g_locale.posix, &err);
  return idx;
}

// The native encoding's name, from the code set of the locale in
// force (or the encoding a test forced), as its Windows alias when it has one.
void setup_native_name() {
  const char* dot = std::strrchr(g_locale.system_name, '.');
  char code_page[16] = "", code_set[64] = "";
  if (dot) {
    const size_t n = std::strcspn(dot + 1, "@");
    const bool digits = n > 0 && n < sizeof code_page && std::strspn(dot + 1, "0123456789") == n;
    if (digits) {
      std::memcpy(code_page, dot + 1, n);
    } else if (n > 0 && n < sizeof code_set) {
      std::memcpy(code_set, dot + 1, n);
    }
  }
  UErrorCode err = U_ZERO_ERROR;
  UConverter* def = nullptr;
  if (g_forced_native_encoding) {
    def = ucnv_open(g_forced_native_encoding, &err);
  } else {
    if (code_set[0]) def = ucnv_open(code_set, &err);
    if (def == nullptr) {
      err = U_ZERO_ERROR;
      def = ucnv_open(nullptr, &err);
    }
  }
  const char* name = nullptr;
  char buf[61];
  if (def && U_SUCCESS(err)) {
    const char* cname = ucnv_getName(def, &err);
    const int count = U_SUCCESS(err) ? ucnv_countAliases(cname, &err) : 0;
    for (int i = 0; i < count && U_SUCCESS(err) && !name; ++i) {
      const char* alias = ucnv_getAlias(cname, static_cast<uint16_t>(i), &err);
      if (alias && std::strstr(alias, "windows") &&
          (!code_page[0] || std::strstr(alias, code_page)))
        name = alias;
    }
    if (U_FAILURE(err)) {
      name = "ISO-8859-1";
    } else if (!name && code_page[0]) {
      std::snprintf(buf, sizeof buf, "windows-%s", code_page);
      name = buf;
    } else if (!name) {
      // Code sets of this system (EUC-JP and the like) have no Windows
      // alias: the converter's own name stands.
      copy_text(buf, sizeof buf, cname);
      name = buf;
    }
  } else {
    name = "ISO-8859-1";
  }
  copy_text(g_locale.native_name, sizeof g_locale.native_name, name);
  if (def) ucnv_close(def);
  g_encodings[0] = {};
  g_encodings[0].name = g_locale.native_name;
}

// Whether the native encoding is the current language's legacy
// encoding, and whether it is UTF-8. False when no converter can be had.
bool setup_compatibility(int idx) {
  EncodingRecord& native = g_encodings[0];
  i18n_lock();
  UConverter* cnv = native.cached;
  native.cached = nullptr;
  i18n_unlock();
  UErrorCode open_err = U_ZERO_ERROR;
  if (cnv == nullptr) cnv = btk_converter_open(0, &open_err);
  if (cnv == nullptr) return false;
  UErrorCode err = U_ZERO_ERROR;
  const char* cname = ucnv_getName(cnv, &err);
  const int count = U_SUCCESS(err) ? ucnv_countAliases(cname, &err) : 0;
  bool compatible = false;
  const EncodingRecord* legacy =
      idx >= 1 && idx <= kLanguages ? &g_encodings[g_languages[idx].legacy] : nullptr;
  if (legacy && legacy->name && ucnv_compareNames(legacy->name, cname) == 0) compatible = true;
  for (int i = 0; i < count; ++i) {
    err = U_ZERO_ERROR;
    const char* alias = ucnv_getAlias(cname, static_cast<uint16_t>(i), &err);
    if (U_FAILURE(err) || alias == nullptr) continue;
    if (legacy && ((legacy->name && ucnv_compareNames(legacy->name, alias) == 0) ||
                   (legacy->alt_name && ucnv_compareNames(legacy->alt_name, alias) == 0)))
      compatible = true;
    if (ucnv_compareNames(alias, "UTF8") == 0) g_locale.is_unicode_locale = true;
  }
  if (compatible) {
    native.name = legacy->name;
    native.alt_name = legacy->alt_name;
    native.is_unicode = legacy->is_unicode;
    native.multibyte = legacy->multibyte;
    native.stateful = legacy->stateful;
    native.euro_byte = legacy->euro_byte;
    native.use_fallback = legacy->use_fallback;
    native.cached = nullptr;
    native.kept = nullptr;
    if (legacy->alt_name) {
      ucnv_close(cnv);
    } else {
      i18n_lock();
      native.cached = cnv;
      i18n_unlock();
    }
    g_languages[0].compatible = 1;
  } else {
    ucnv_setFallback(cnv, true);
    i18n_lock();
    native.cached = cnv;
    i18n_unlock();
    native.use_fallback = 1;
  }
  return true;
}

// What the run-time library's wctype gives for "alnum", "alpha", "blank",
// "cntrl", "digit", "graph", "lower", "print", "punct", "space", "upper" and
// "xdigit" (its class masks), and wctrans for "toupper" and "tolower".
constexpr btk_wctype_t kAlpha = BTK_CT_ALPHA | BTK_CT_UPPER | BTK_CT_LOWER;
constexpr btk_wctype_t kClassMasks[12] = {
    kAlpha | BTK_CT_DIGIT, kAlpha,
    BTK_CT_BLANK,          BTK_CT_CONTROL,
    BTK_CT_DIGIT,          kAlpha | BTK_CT_DIGIT | BTK_CT_PUNCT,
    BTK_CT_LOWER,          kAlpha | BTK_CT_DIGIT | BTK_CT_PUNCT | BTK_CT_BLANK,
    BTK_CT_PUNCT,          BTK_CT_SPACE,
    BTK_CT_UPPER,          BTK_CT_HEX};
constexpr btk_wctrans_t kToUpper = 1;
constexpr btk_wctrans_t kToLower = 2;

const char* yes_no(bool v) { return v ? "TRUE" : "FALSE"; }

void print_report(const char* zel_lang) {
  const LanguageRecord& cur = g_languages[0];
  std::printf("running mode = %s\n", btk_unicode_enabled() ? "Unicode" : "Legacy");
  std::printf("env LANG = %s", g_locale.old_lang ? g_locale.old_lang : "(not set)");
  const char* now = plat::environment_storage("LANG");
  if (now && (!g_locale.old_lang || std::strcmp(now, g_locale.old_lang) != 0))
    std::printf(" --> %s", now);
  std::printf("\nenv ZEL_LANG = %s\n", zel_lang ? zel_lang : "(not set)");
  if (cur.index >= 1) {
    std::printf("language = %s (supported by VRQ)", cur.name);
  } else if (g_locale.refused) {
    std::printf("language = invalid (neither OS nor ICU aware of it)");
  } else if (g_locale.icu_knows_language || !g_locale.lang_given) {
    std::printf("language = generic (not supported officially)");
  } else {
    std::printf("language = unknown (but OS is aware of the language)");
  }
  std::printf("%s\n", g_locale.multibyte ? ", multibyte" : "");
  std::printf("native encoding = %s\n", g_encodings[0].name);
  const char* assumed = g_encodings[cur.assumed_native].name;
  std::printf("is compatible to VRQ-assumed native (%s) = %s\n", assumed ? assumed : "",
              yes_no(cur.compatible));
  const char* legacy = g_encodings[cur.legacy].name;
  std::printf("legacy VRQ encoding = %s\n", legacy ? legacy : "");
  if (!g_locale.is_unicode_locale) {
    std::printf("ICU-to-OS compatible charset size = %d (%d)\n", g_locale.table_size,
                g_locale.table_mismatches);
    std::printf("==> has Florin = %s\n", yes_no(g_locale.has_florin));
    std::printf("==> has mbEuro = %s\n", yes_no(g_locale.has_mb_euro));
    std::printf("==> has wcEuro = %s\n", yes_no(g_locale.has_wc_euro));
    std::printf("==> has ucEuro = %s\n", yes_no(g_locale.has_uc_euro));
  }
  std::printf("detected locale = %s\n", g_locale.detected);
  std::printf("system supplied name for locale = %s\n", g_locale.system_name);
  std::printf("POSIX name for locale = %s\n", g_locale.posix);
  std::printf("is Unicode locale = %s\n", yes_no(g_locale.is_unicode_locale));
  const bool fallback = g_locale.always_fallback || g_encodings[0].use_fallback;
  std::printf("fallback conversion = %s%s\n", yes_no(fallback),
              g_locale.always_fallback ? " (always)"
              : fallback               ? " (on-demand)"
                                       : "");
  std::printf("fallback wide chars = %d\n", g_locale.fallback_wide_chars);
  std::printf("extra wide chars = %d\n", g_locale.extra_wide_chars);
}

char* copy_env(const char* v) {
  if (v == nullptr) return nullptr;
  const size_t n = std::strlen(v) + 1;
  char* c = static_cast<char*>(getmem(n));
  if (c) std::memcpy(c, v, n);
  return c;
}

}  // namespace

int lang_locale_setup(const char* zel_lang) {
  build_language_indexes();

  // LANG takes the value of ZEL_LANG; the environment keeps its own
  // copy of it, whatever its length.
  char* old_lang = copy_env(plat::environment_storage("LANG"));
  g_locale.old_lang = old_lang;
  if (zel_lang && (!old_lang || std::strcmp(old_lang, zel_lang) != 0))
    SetEnvironmentVariableA("LANG", zel_lang);
  const char* value = zel_lang ? zel_lang : old_lang;
  g_locale.lang_given = value != nullptr;

  const int idx = value ? setup_from_value(value) : setup_from_icu_default();

  // The current language: its row, or a plain one when it has none.
  LanguageRecord& cur = g_languages[0];
  if (idx >= 1) {
    cur = g_languages[idx];
  } else {
    cur = LanguageRecord{};
    cur.index = -1;
    cur.name = "usascii";
    cur.iso639 = g_locale.language;
    cur.crt_name = g_locale.detected;
    cur.compatible = 1;
  }
  cur.posix = g_locale.posix;
  g_language_by_index[0] = &cur;

  g_locale.always_fallback = plat::environment_storage("BTK_UNICODE_ALWAYS_USE_FALLBACK") != nullptr;

  // The native character tables of a locale that is not
  // UTF-8 also decide the multibyte flag and the euro results.
  setup_native_name();
  const bool opened = setup_compatibility(idx);
  if (g_locale.is_unicode_locale)
    g_locale.multibyte = true;
  else if (opened)
    i18n_native_tables_build();
  g_encodings[0].is_unicode = g_locale.is_unicode_locale;
  g_encodings[0].multibyte = g_locale.multibyte;

  // Case mapping and character classes of the current language.
  UErrorCode err = U_ZERO_ERROR;
  cur.casemap = ucasemap_open(g_locale.posix, 0, &err);
  if (U_FAILURE(err)) cur.casemap = nullptr;
  if (cur.index < 1) {
    cur.index = g_locale.multibyte ? kGenericMultibyte : kGenericSingleByte;
    cur.id = g_locale.multibyte ? 6 : 11;
  }
  for (int i = 0; i < 12; ++i) g_locale.class_handles[i] = kClassMasks[i];
  g_locale.map_handles[0] = kToUpper;
  g_locale.map_handles[1] = kToLower;
  if (plat::environment_storage("BTK_UNICODE_PRINT_INIT_STATUS")) print_report(zel_lang);
  g_locale.old_lang = nullptr;
  freemem(old_lang);
  return 0;
}
