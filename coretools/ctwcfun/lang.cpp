// Language ids, the locale table with its extension file, and the
// determination of the current language and the C library's locale.
#include "ctwcfun/lang.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "ctw_internal.h"
#include "ctwcfun/services.h"
#include "intl/conv.h"
#include "intl/lang.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"

namespace {

// Keeps one current language id for the process and a table of locale names that map to ids. The
// first lang_current call starts lang_determine_locale, which takes a name from the environment or
// the user's language, looks it up, stores the id through lang_set_current and sets the C
// library's locale to match. The table is built on the first lookup from the fixed rows here,
// followed by the rows that parse_line takes from the extension file. All of this state lives in
// the statics below until ctw_forget_language clears it, after which the next use starts again
// from the environment.
constexpr const char* kExtFile = "zel_i18n.res";

struct FixedRow {
  const char* name;
  int id;
  int flag;
};

// Order matters because lookups take the first match. The name "usascii" gives id 0, although it
// is also the setlocale name of ids 6 and 11. Likewise id 9 has "chinese_tw" as its first row but
// hands "cht" to setlocale.
constexpr FixedRow kNamedRows[] = {
    {"usascii", 0, 0},     {"C", 0, 1},           {"japanese", 1, 1},
    {"french", 2, 1},      {"german", 3, 1},      {"russian", 4, 1},
    {"italian", 5, 1},     {"spanish", 7, 1},     {"usascii", 6, 1},
    {"korean", 8, 1},      {"chinese_tw", 9, 0},  {"chinese_cn", 10, 0},
    {"usascii", 11, 1},    {"hebrew", 12, 1},     {"greek", 13, 1},
    {"turkish", 14, 1},    {"czech", 15, 1},      {"polish", 16, 1},
    {"hungarian", 17, 1},  {"slovenian", 18, 1},  {"portuguese", 19, 1},
    {"slovak", 20, 1},     {"portuguese_br", 21, 0}, {"cht", 9, 1},
    {"chinese-traditional", 9, 0}, {"chs", 10, 1}, {"chinese-simplified", 10, 0},
    {"english", 0, 0},
};

struct LangIdRow {
  unsigned short langid;
  int id;
};

// Windows language identifiers, written "0x%.4x".
constexpr LangIdRow kLangIdRows[] = {
    {0x0404, 9},  {0x0804, 10}, {0x0c04, 10}, {0x1004, 10}, {0x1404, 10}, {0x040c, 2},
    {0x080c, 2},  {0x0c0c, 2},  {0x100c, 2},  {0x140c, 2},  {0x180c, 2},  {0x0407, 3},
    {0x0c07, 3},  {0x0807, 3},  {0x1007, 3},  {0x1407, 3},  {0x040d, 12}, {0x0410, 5},
    {0x0810, 5},  {0x0411, 1},  {0x0412, 8},  {0x0812, 8},  {0x0419, 4},  {0x040a, 7},
    {0x080a, 7},  {0x0c0a, 7},  {0x100a, 7},  {0x140a, 7},  {0x180a, 7},  {0x1c0a, 7},
    {0x200a, 7},  {0x240a, 7},  {0x280a, 7},  {0x2c0a, 7},  {0x300a, 7},  {0x340a, 7},
    {0x380a, 7},  {0x3c0a, 7},  {0x400a, 7},  {0x440a, 7},  {0x480a, 7},  {0x4c0a, 7},
    {0x500a, 7},  {0x540a, 7},  {0x0408, 13}, {0x041f, 14}, {0x0405, 15}, {0x0415, 16},
    {0x040e, 17}, {0x0424, 18}, {0x0416, 21}, {0x0816, 19}, {0x041b, 20}, {0x0c09, 0},
    {0x2809, 0},  {0x1009, 0},  {0x2409, 0},  {0x4009, 0},  {0x1809, 0},  {0x2009, 0},
    {0x4409, 0},  {0x1409, 0},  {0x3409, 0},  {0x4809, 0},  {0x1c09, 0},  {0x2c09, 0},
    {0x0809, 0},  {0x0409, 0},  {0x3009, 0},
};
// Keeps the fixed part at the row count that lang.h documents; adding a row means changing both.
static_assert(std::size(kNamedRows) + std::size(kLangIdRows) == 97);

struct Keyword {
  const char* name;
  int id;
};

// Matched with strcmp, so unlike locale names these keywords must be in capitals in the extension
// file.
constexpr Keyword kKeywords[] = {
    {"ENGLISH", 0},       {"C", 0},           {"JAPANESE", 1},     {"FRENCH", 2},
    {"GERMAN", 3},        {"RUSSIAN", 4},     {"ITALIAN", 5},      {"SPANISH", 7},
    {"GENERIC_LANG", 6},  {"KOREAN", 8},      {"CHINESE_TW", 9},   {"CHINESE_CN", 10},
    {"GENERIC_LANG_SB", 11}, {"HEBREW", 12},  {"GREEK", 13},       {"TURKISH", 14},
    {"CZECH", 15},        {"POLISH", 16},     {"HUNGARIAN", 17},   {"SLOVENIAN", 18},
    {"PORTUGUESE", 19},   {"SLOVAK", 20},     {"PORTUGUESE_BR", 21}, {"USASCII", 0},
};

lang_locale_row* g_table = nullptr;  // extensible array
// Row count that the lookups use, refreshed from xar_count after a load. append_row does not touch
// it, so appended rows stay out of sight of the lookups until then.
int g_rows = 0;
// Stands in for an unknown id so that callers never get null. Its id is 0, the same as English, so
// the empty name is what tells it apart.
const lang_locale_row kEmptyRow{};

int g_current = -1;
// Set by the first lang_set_current; from then on lang_current no longer determines anything.
bool g_preset = false;
bool g_japanese = false;
// Set once a load has opened the file, so its lines are parsed only once. A failed open leaves it
// false and a later call can try again.
bool g_ext_done = false;
// Loads that are still opening the file; only the outermost one reports a failure.
int g_ext_nesting = 0;
bool g_generic_checked = false;
int g_generic = 11;
char* g_exported = nullptr;  // "LANG=..." last put into the environment
char g_user_name[64];                 // name derived from the user's language
char* g_utf8_setting = nullptr;
char* g_unsupported_setting = nullptr;

// ASCII only and independent of the C library's locale, which is itself being chosen while this
// runs.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

std::string upper_of(const char* s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

// The loop stops at the end of the shorter text, so the last comparison is true only when both
// ended together: "chs" does not match "cht", nor "ch" match "chs".
bool iequal(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (ascii_upper(*a) != ascii_upper(*b)) return false;
  return *a == *b;
}

void append_row(const char* name, int id, int flag) {
  lang_locale_row row{};
  std::snprintf(row.name, sizeof row.name, "%s", name);
  row.id = id;
  row.setlocale_flag = flag;
  xar_append(&g_table, 1, &row);  // moves the array; out of memory leaves it as it was
}

void ensure_table() {
  if (g_table == nullptr) lang_locale_init();
}

// The old copy is freed first, so text must not point into it. The result is null when there is no
// memory.
char* keep_copy(char* old, const char* text) {
  freemem(old);
  return btk_strdup(text);
}

// The environment keeps its own copy; ours is what the caller gets back.
const char* put_lang(const char* value) {
  // Built before g_exported is replaced, so value may point into the earlier copy.
  std::string text = std::string("LANG=") + value;
  btk_putenv(text.c_str());
  g_exported = keep_copy(g_exported, text.c_str());
  // Skips the five characters of "LANG=". Without memory for the copy the caller gets its own
  // pointer back.
  return g_exported != nullptr ? g_exported + 5 : value;
}

bool env_set(const char* name) { return btk_getenv(name) != nullptr; }

// Parse states of the extension file.
enum class Section { Outside, Locale, Windows };

// One line of the extension file; false ends the parse.
bool parse_line(char* line, Section* state) {
  // A comment line needs its '!' in the first column; with a blank before it the line is parsed
  // like any other.
  if (line[0] == '!') return true;
  switch (*state) {
    case Section::Outside: {
      const char* p = std::strchr(line, '[');
      // Only the first '[' of the line is tested, and the rest of a line that opens a section is
      // ignored.
      if (p != nullptr && std::strncmp(p, "[LOCALE]", 8) == 0) *state = Section::Locale;
      return true;
    }
    case Section::Locale: {
      if (std::strpbrk(line, "[]") != nullptr) return false;
      const char* p = std::strchr(line, '{');
      if (p != nullptr && std::strncmp(p, "{WINDOWS}", 9) == 0) *state = Section::Windows;
      return true;
    }
    case Section::Windows: {
      // Any bracket or brace ends the whole parse, so a locale name cannot contain one and nothing
      // after this section is read.
      if (std::strpbrk(line, "[]{}") != nullptr) return false;
      if (char* nl = std::strchr(line, '\n')) *nl = 0;
      const char* words[2] = {};
      int n = 0;
      // Cuts the line in place into a keyword and a locale name; further words are ignored.
      // "KOREAN ko_KR.eucKR" becomes a row with that name and id 8.
      for (char* p = line; *p != 0 && n < 2;) {
        p += std::strspn(p, " \t\r");
        if (*p == 0) break;
        words[n++] = p;
        p += std::strcspn(p, " \t\r");
        if (*p != 0) *p++ = 0;
      }
      if (n < 2) return true;
      int id = lang_ext_language_id(words[0]);
      if (id < 0) {
        ctw_message("Unrecognized language \"%s\" in %s.\n", words[0], kExtFile);
        return true;
      }
      // A name that does not fit a row is not taken rather than cut.
      if (std::strlen(words[1]) < sizeof(lang_locale_row::name)) append_row(words[1], id, 0);
      return true;
    }
  }
  return true;
}

}  // namespace

void lang_locale_init() {
  if (g_table != nullptr) {
    ctw_message("lang_locale_init: The locale table is already initialized!\n");
    return;
  }
  // g_table has to be set before langLoadExtTbl runs, since that calls ensure_table and would
  // otherwise come back here. If the allocation fails, g_rows stays 0 and lookups find nothing.
  g_table = static_cast<lang_locale_row*>(xar_alloc(0, sizeof(lang_locale_row), 8));
  if (g_table == nullptr) {
    ctw_debug_msg("lang_locale_init:", "Mem alloc failed for locale_table!");
    return;
  }
  for (const FixedRow& r : kNamedRows) append_row(r.name, r.id, r.flag);
  char name[16];
  for (const LangIdRow& r : kLangIdRows) {
    // lang_get_setting builds its lookup name with the same format, so the two must stay alike.
    std::snprintf(name, sizeof name, "0x%.4x", r.langid);
    append_row(name, r.id, 0);
  }
  langLoadExtTbl(1);
  // Needed even after the load, which returns before counting when the file cannot be opened.
  g_rows = xar_count(&g_table);
}

int langLoadExtTbl(int keep) {
  const ctw_services& sv = ctw_services_get();
  ++g_ext_nesting;
  // The bare name is tried first, then the "text" directory under ZEL_DIRECTORY. Without that
  // variable the load fails without a message.
  Zfa* file = sv.file_open(kExtFile, "r");
  if (file == nullptr) {
    const char* dir = btk_getenv("ZEL_DIRECTORY");
    if (dir == nullptr) {
      --g_ext_nesting;
      return -1;
    }
    std::string path = std::string(dir) + '/' + "text" + '/' + kExtFile;
    file = sv.file_open(path.c_str(), "r");
    if (file == nullptr) {
      if (g_ext_nesting == 1)
        ctw_message("\nlangLoadExtTbl: File \"%s\" could not be opened.\n", kExtFile);
      --g_ext_nesting;
      return -1;
    }
  }
  // Lowered before ensure_table, which may build the table and so run this function a second time
  // inside this call.
  --g_ext_nesting;
  ensure_table();
  if (keep == 0 && g_table != nullptr) xar_resize(&g_table, 0);
  if (!g_ext_done && g_table != nullptr) {
    Section state = Section::Outside;
    // 260 bytes and the terminator. A longer line arrives in pieces, and each piece is parsed as a
    // line of its own.
    char line[261];
    for (;;) {
      int count = 0;
      int rc = sv.file_read(file, 260, &count, line, '\n');
      if (count <= 0) break;
      line[count] = 0;
      if (!parse_line(line, &state)) break;
      // Tested after parsing, so a last line without a newline still counts.
      if (rc == 1) break;
    }
  }
  if (g_table != nullptr) g_rows = xar_count(&g_table);
  sv.file_dispose(&file);
  g_ext_done = true;
  return 0;
}

int lang_ext_language_id(const char* keyword) {
  if (keyword == nullptr) return -1;
  for (const Keyword& k : kKeywords)
    if (std::strcmp(k.name, keyword) == 0) return k.id;
  return -1;
}

// The first match wins, so a row from the extension file cannot give a fixed name another id. An
// empty name counts as blank.
int lang_lookup_name(const char* name) {
  ensure_table();
  if (name == nullptr) return -1;
  bool blank = true;
  for (const char* p = name; *p != 0; ++p)
    if (static_cast<signed char>(*p) > 0x20) blank = false;
  if (blank) return -2;
  for (int i = 0; i < g_rows; ++i)
    if (iequal(g_table[i].name, name)) return g_table[i].id;
  return -1;
}

// The row lies inside the table, so the pointer is good only until rows are added or
// ctw_forget_language frees them.
const lang_locale_row* lang_locale_entry(int id) {
  ensure_table();
  for (int i = 0; i < g_rows; ++i)
    if (g_table[i].id == id) return &g_table[i];
  return &kEmptyRow;
}

const lang_locale_row* lang_setlocale_entry(int id) {
  ensure_table();
  for (int i = 0; i < g_rows; ++i)
    if (g_table[i].id == id && g_table[i].setlocale_flag == 1) return &g_table[i];
  return &kEmptyRow;
}

int lang_is_known(int id) {
  ensure_table();
  for (int i = 0; i < g_rows; ++i)
    if (g_table[i].id == id) return 1;
  return 0;
}

// Null with a count of 0 when the table could not be allocated.
const lang_locale_row* lang_locale_rows(int* count) {
  ensure_table();
  if (count != nullptr) *count = g_rows;
  return g_table;
}

int lang_current() {
  if (!g_preset) lang_determine_locale();
  return g_current;
}

// Called before any lang_current, this keeps the determination from running, so the C library's
// locale stays as it is. The previous id is then -1.
int lang_set_current(int id) {
  ctw_guard_static("preset_flag");
  g_preset = true;
  int previous = g_current;
  ctw_guard_static("language");
  g_current = id;
  ctw_guard_static("lang_is_japanese");
  g_japanese = id == 1;
  return previous;
}

// Of the two custom locales only 6 counts as multibyte; lang_custom_locale_kind picks between 6
// and 11.
int lang_is_multibyte(int id) {
  return id == 1 || id == 6 || id == 8 || id == 9 || id == 10 ? 1 : 0;
}
int lang_is_generic(int id) { return id == 6 || id == 11 ? 1 : 0; }
int lang_is_hebrew(int id) { return id == 12 ? 1 : 0; }

int lang_code_page(int id) {
  if (id == -1) id = lang_current();
  switch (id) {
    case 1: return 932;
    case 4: return 1251;
    case 8: return 949;
    case 9: return 950;
    case 10: return 936;
    case 12: return 28598;
    case 13: return 1253;
    case 14: return 1254;
    case 15: case 16: case 17: case 18: case 20: return 1250;
    default: return 0;
  }
}

int lang_custom_locale_kind() {
  // Later changes to the variable have no effect until ctw_forget_language.
  if (!g_generic_checked) {
    ctw_guard_static("generic_mb_checked");
    g_generic_checked = true;
    const char* v = btk_getenv("CUSTOM_LOCALE_IS_MULTIBYTE");
    size_t n = v != nullptr ? std::strlen(v) : 0;
    ctw_guard_static("generic_mb");
    g_generic = n >= 1 && n <= 31 && iequal(v, "true") ? 6 : 11;
  }
  return g_generic;
}

int lang_custom_text_dir(char* dst) {
  int id = lang_current();
  if (dst == nullptr || (id != 6 && id != 11)) return 0;
  const char* v = btk_getenv("CUSTOM_LOCALE_TEXT_DIR");
  size_t n = v != nullptr ? std::strlen(v) : 0;
  if (n < 1 || n > 31) return 0;
  // At most 31 characters and the terminator, which just fills the 32 bytes of dst.
  std::memcpy(dst, v, n + 1);
  return 1;
}

// ZEL_LANG wins over LANG and is copied into it, even when the table does not know the name; only
// a blank value is passed over. The user's language is asked only when LANG is missing: 0x0411
// gives id 1, whose setlocale name "japanese" is then exported as LANG.
const char* lang_get_setting() {
  const char* zel = btk_getenv("ZEL_LANG");
  if (zel != nullptr) {
    if (lang_lookup_name(zel) == -2) {
      ctw_message("WARNING: ZEL_LANG=%s is an invalid setting.\n", zel);
    } else {
      return put_lang(zel);
    }
  }
  const char* lang = btk_getenv("LANG");
  if (lang != nullptr) return lang;
  char name[16];
  std::snprintf(name, sizeof name, "0x%.4x", ctw_user_default_lang_id());
  int id = lang_lookup_name(name);
  if (id < 0) return nullptr;
  std::snprintf(g_user_name, sizeof g_user_name, "%s", lang_setlocale_entry(id)->name);
  put_lang(g_user_name);
  return g_user_name;
}

// In legacy mode the result is what the lookup gave, not always the current id: an unknown name
// returns -1 while the current language becomes 6, 11 or 0.
int lang_determine_locale() {
  int result;
  if (ctw_unicode_mode()) {
    // The locale set-up of the Unicode mode has chosen the language.
    int index = btk_current_language();
    // -3 and -2 stand for the multibyte and the single-byte custom locale. 0, other negative
    // values and an index without an id all end as English.
    int id = index == -3 ? 6 : index == -2 ? 11 : index > 0 ? btk_language_id(index) : 0;
    if (id < 0) id = 0;
    lang_set_current(id);
    const char* lang = btk_getenv("LANG");
    std::string text = lang != nullptr ? lang : "";
    if (upper_of(text.c_str()).find(".UTF") != std::string::npos && g_utf8_setting == nullptr)
      g_utf8_setting = keep_copy(nullptr, text.c_str());
    std::setlocale(LC_ALL, text.c_str());
    result = id;
  } else {
    // Marks the language as set before anything else happens, so a lang_current call made from the
    // steps below returns 0 instead of starting the determination again. It also remains the
    // answer when no setting is found.
    lang_set_current(0);
    std::string def = upper_of(lang_locale_entry(0)->name);
    const char* setting = lang_get_setting();
    if (setting == nullptr) {
      if (ctw_run_mode() != 0)
        ctw_message("\nWARNING: LANG environment is not set. Using default (%s).\n", def.c_str());
      result = 0;
    } else {
      std::string name = setting;  // the environment may change under us
      // Comparing in capitals catches ".utf8" as well as ".UTF-8". The "C" locale set here is only
      // a starting point, since the name still goes through the lookup and setlocale below.
      if (upper_of(name.c_str()).find(".UTF") != std::string::npos) {
        g_utf8_setting = keep_copy(g_utf8_setting, name.c_str());
        std::setlocale(LC_ALL, "C");
      }
      // Only the variable's presence counts, not its value. With it, a name that setlocale rejects
      // still sets the language, and the C library keeps the locale it had, because a failed
      // setlocale changes nothing.
      const bool allow = env_set("ALLOW_UNSUPPORTED_LOCALE");
      auto unsupported = [&] {
        g_unsupported_setting = keep_copy(g_unsupported_setting, name.c_str());
        std::setlocale(LC_ALL, "C");
        lang_set_current(0);
      };
      result = lang_lookup_name(name.c_str());
      if (result == -1) {
        // A name missing from the table but known to the C library becomes a custom locale, 6 or
        // 11.
        if (std::setlocale(LC_ALL, name.c_str()) != nullptr || allow)
          lang_set_current(lang_custom_locale_kind());
        else
          unsupported();
      } else if (result == -2) {
        std::setlocale(LC_ALL, "C");
        lang_set_current(0);
      } else {
        lang_set_current(result);
        if (std::setlocale(LC_ALL, name.c_str()) == nullptr && !allow) unsupported();
      }
    }
  }
  // Has to come after every LC_ALL call, as each of them sets this category too. It keeps '.' as
  // the decimal point in printf and strtod whatever the language.
  std::setlocale(LC_NUMERIC, "C");
  ctw_guard_static("_locale_determined_");
  return result;
}

// Pointers handed out earlier, such as table rows, the exported setting and the remembered locale
// names, are no longer valid after this. The LANG variable that put_lang set and the C library's
// locale are left as they are, so a new determination finds that LANG.
void ctw_forget_language() {
  if (g_table != nullptr) xar_free(&g_table);
  g_table = nullptr;
  g_rows = 0;
  g_current = -1;
  g_preset = false;
  g_japanese = false;
  g_ext_done = false;
  g_ext_nesting = 0;
  g_generic_checked = false;
  g_generic = 11;
  freemem(g_exported);
  g_exported = nullptr;
  g_user_name[0] = 0;
  freemem(g_utf8_setting);
  g_utf8_setting = nullptr;
  freemem(g_unsupported_setting);
  g_unsupported_setting = nullptr;
  ctw_forget_case_ranges();
}

const char* lang_utf8_setting() { return g_utf8_setting; }
const char* lang_unsupported_setting() { return g_unsupported_setting; }
