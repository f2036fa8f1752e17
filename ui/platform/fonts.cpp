// Fonts: the system roles, descriptions resolved against a base font, and
// the measures of a font, over the kernel's font database.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "ctwcfun/lang.h"
#include "fonts_internal.h"
#include "text_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"

namespace {

// Ends g_roles: loops over the table stop at this number rather than at a count, so its entry must
// stay last and its font is not set.
constexpr int kRoleEnd = 100;
// Longer descriptions are cut to this length before they are split, so a token that crosses the
// limit loses its tail.
constexpr size_t kDescriptionMax = 1023;

ui_font_role_t g_roles[] = {{0, DB_HANDLE_ERROR}, {1, DB_HANDLE_ERROR},       {6, DB_HANDLE_ERROR},
                            {2, DB_HANDLE_ERROR}, {3, DB_HANDLE_ERROR},       {4, DB_HANDLE_ERROR},
                            {5, DB_HANDLE_ERROR}, {kRoleEnd, DB_HANDLE_ERROR}};

// Each role's fallback role (-1 none) and the scaled size its chain caches
// (-1 not computed yet, 0 none).
struct role_override {
  int role;
  int fallback;
  int scaled;
};
// Only the entry at the end of a fallback chain is given a scaled size. Roles 1, 6, 2, 3 and 4
// thus share the size kept in role 0's entry, while role 5 has its own.
role_override g_overrides[] = {{0, -1, -1}, {1, 0, -1}, {6, 0, -1}, {2, 0, -1},
                               {3, 0, -1},  {4, 0, -1}, {5, -1, -1}};

role_override* override_of(int role) {
  for (role_override& o : g_overrides)
    if (o.role == role) return &o;
  return nullptr;
}

// ---- The no-graphics row ------------------------------------------------------------

int none_enumerate() { return 0; }
int none_system_fonts(ui_font_role_t* roles) {
  const DBHandle entry = _ui_krn_add_font("default", UI_FONT_STYLE_GIVEN, 10.0, nullptr);
  for (ui_font_role_t* r = roles; r->role != kRoleEnd; ++r) r->font = entry;
  return 0;
}
// Every font is one fixed cell; _ui_font_get_metrics derives a descent of 10 - 8 = 2 from it.
int none_metrics(void* /*native*/, int* width, int* height, int* ascent) {
  *width = 10;
  *height = 10;
  *ascent = 8;
  return 0;
}
// A null result makes give_native leave the entry without native data, which is a normal state
// here. The refusing row uses this function too.
void* none_create(const void* /*description*/, int /*style*/, double /*size*/) { return nullptr; }
int none_destroy(void* /*native*/) { return 0; }
int none_describe(void* /*native*/, const char** name, int* style, double* size) {
  *name = "default";
  *style = UI_FONT_STYLE_GIVEN;
  *size = 0;
  return 0;
}
// The -1 makes _ui_font_reload_system stop early and report success, leaving the roles and scaled
// sizes as they are.
int refuse_system_fonts_again(ui_font_role_t* /*roles*/) { return -1; }
const ui_font_backend_t g_none_backend = {
    none_enumerate, none_system_fonts,        none_metrics, none_create, none_destroy,
    none_describe,  refuse_system_fonts_again};

// Rows 1 and 3 belong to window systems that are not built.
int refuse_enumerate() { return -1; }
int refuse_system_fonts(ui_font_role_t* /*roles*/) { return -1; }
// The outputs stay untouched: _ui_font_get_metrics gives up on -1 before it stores anything in the
// font's record.
int refuse_metrics(void* /*native*/, int* /*width*/, int* /*height*/, int* /*ascent*/) {
  return -1;
}
int refuse_destroy(void* /*native*/) { return -1; }
int refuse_describe(void* /*native*/, const char** /*name*/, int* /*style*/, double* /*size*/) {
  return -1;
}
const ui_font_backend_t g_refusing_backend = {
    refuse_enumerate, refuse_system_fonts, refuse_metrics,     none_create,
    refuse_destroy,   refuse_describe,     refuse_system_fonts};

std::string lower(std::string s) {
  // The cast matters for bytes above 127: std::tolower is undefined for negative values other than
  // EOF, and char may be signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The lower-cased description cut at commas, each token trimmed of spaces.
std::vector<std::string> tokens_of(const char* text) {
  std::string copy = text != nullptr ? text : "";
  if (copy.size() > kDescriptionMax) copy.resize(kDescriptionMax);
  copy = lower(copy);
  std::vector<std::string> out;
  size_t start = 0;
  // The "<=" lets an empty text, and the end after a trailing comma, give one empty token: "bold,"
  // becomes "bold" and "". Callers must cope with empty tokens.
  while (start <= copy.size()) {
    size_t comma = copy.find(',', start);
    if (comma == std::string::npos) comma = copy.size();
    std::string token = copy.substr(start, comma - start);
    const size_t first = token.find_first_not_of(' ');
    const size_t last = token.find_last_not_of(' ');
    out.push_back(first == std::string::npos ? "" : token.substr(first, last - first + 1));
    start = comma + 1;
  }
  return out;
}

std::string family_name(DBHandle family) {
  const char* name = family != DB_HANDLE_ERROR ? db_key_name(family) : nullptr;
  return name != nullptr ? name : "";
}

// A size expression: digits, ".", "+", "-", "<", "=", ">" and blanks; the
// new size, or -1 when the token is none or gives no size above 0.
double size_expression(const std::string& token, double base) {
  // One other character disqualifies the whole token, so "12pt" is not a size and is left for the
  // style and family tests.
  if (token.empty() || token.find_first_not_of("0123456789.+-<=> ") != std::string::npos) return -1;
  // Operators work on the running size from left to right. With base 10, "+2<11" first gives 12,
  // then min(12, 11) = 11.
  double size = base;
  bool any = false;
  size_t i = 0;
  while (i < token.size()) {
    char op = 0;
    // In a run of operators the last one other than "=" wins, and "=" counts only when none came
    // before it. So ">=12" acts as ">12": base 10 gives 12, base 14 stays 14.
    while (i < token.size() && std::strchr("+-<=> ", token[i]) != nullptr) {
      if (token[i] != ' ' && token[i] != '=') op = token[i];
      if (token[i] == '=' && op == 0) op = '=';
      ++i;
    }
    // Operators with no number after them are dropped: "12+" is 12, while "+" alone leaves any
    // false and gives -1.
    if (i >= token.size()) break;
    char* end = nullptr;
    const double v = std::strtod(token.c_str() + i, &end);
    if (end == token.c_str() + i) return -1;
    i = static_cast<size_t>(end - token.c_str());
    any = true;
    // A minus stops at 4, or at the size itself when that is already lower: 10 with "-8" gives
    // max(2, 4) = 4. In a multibyte language it leaves the size alone, yet the token still counts
    // as a size. A number without an operator replaces the size.
    switch (op) {
      case '+': size += v; break;
      case '-':
        // Smaller sizes would not read in the multibyte languages.
        if (lang_is_multibyte(_ui_current_language()) == 0)
          size = std::max(size - v, std::min(size, 4.0));
        break;
      case '>': size = std::max(size, v); break;
      case '<': size = std::min(size, v); break;
      default: size = v; break;
    }
  }
  return any && size > 0 ? size : -1;
}

// Creates the native font on first need and attaches it to the entry. An entry that already has
// one keeps it, so style and size matter only for the first creation. If the backend creates
// nothing, the entry stays bare and a later call tries again.
void give_native(DBHandle entry, int style, double size) {
  if (entry == DB_HANDLE_ERROR || _ui_krn_font_data(entry) != nullptr) return;
  void* description = nullptr;
  _ui_krn_font_entry_info(entry, nullptr, nullptr, nullptr, &description);
  void* native = ui_font_backend().create(description, style, size);
  if (native != nullptr) _ui_krn_set_font_data(entry, native);
}

}  // namespace

// The display type is read on each call, so a reference taken before the type changes would still
// name the old row.
const ui_font_backend_t& ui_font_backend() {
  switch (_ui_display_type()) {
    case 0: return g_none_backend;
    case 2: return g_uint_font_backend;
    default: return g_refusing_backend;
  }
}

ui_font_role_t* _ui_font_system_fonts() { return g_roles; }

// The charset sits in the top byte so that it can be joined to a style word whose low 24 bits are
// kept: language 0 gives 0x0B000000. Unlisted languages give 0xFC, which needs the unsigned type
// to be shifted this far.
unsigned _uint_font_charset_for_language(int language) {
  unsigned code = 0xFC;
  switch (language) {
    case 0:
    case 2:
    case 3:
    case 5:
    case 7:
    case 19:
    case 21: code = 0x0B; break;
    case 1: code = 0x31; break;
    case 4: code = 0x0F; break;
    case 8: code = 0x30; break;
    case 9: code = 0x2E; break;
    case 10: code = 0x2D; break;
    case 12: code = 0x12; break;
    case 13: code = 0x11; break;
    case 14: code = 0x13; break;
    case 15:
    case 16:
    case 17:
    case 18:
    case 20: code = 0x0C; break;
    default: break;
  }
  return code << 24;
}

// Changes only the bits whose words occur in the text and keeps the rest of the given style. It
// returns 0 when no word is found, which is how _ui_font_resolve tells a style from a family name.
int _ui_font_parse_style(int style, const char* text) {
  if (text == nullptr) return 0;
  const std::string t = lower(text);
  bool found = false;
  // Finds the word; *reversed when a "-" stands right before it.
  auto has = [&t, &found](const char* word, bool* reversed) {
    // This is a substring search for the first occurrence, so "semibold" counts as bold. Only a
    // "-" directly before the word reverses it; "- bold" does not.
    const size_t at = t.find(word);
    if (at == std::string::npos) return false;
    *reversed = at > 0 && t[at - 1] == '-';
    found = true;
    return true;
  };
  bool rev = false;
  auto set = [&style](int bit, bool on) { style = on ? (style | bit) : (style & ~bit); };
  // "regular" clears bold and "-regular" sets it. Bold is tested afterwards, so a text with both
  // words follows "bold".
  if (has("regular", &rev)) set(UI_FONT_BOLD, rev);
  if (has("bold", &rev)) set(UI_FONT_BOLD, !rev);
  if (has("roman", &rev)) {
    set(UI_FONT_ITALIC, rev);
  } else if (has("italic", &rev)) {
    set(UI_FONT_ITALIC, !rev);
  }
  if (has("condensed", &rev)) set(UI_FONT_CONDENSED, !rev);
  if (has("strikeout", &rev)) set(UI_FONT_STRIKEOUT, !rev);
  if (has("underlined", &rev)) set(UI_FONT_UNDERLINED, !rev);
  // The extra bit keeps the result nonzero even when every style bit was cleared, as with
  // "regular" on a plain style.
  return found ? style | UI_FONT_STYLE_GIVEN : 0;
}

int _ui_font_get_info(DBHandle font, const char** name, int* style, double* size) {
  // The returned name points into this one buffer and is overwritten by the next successful call,
  // so callers that need it longer must copy it first.
  static std::string buffer;
  DBHandle family = DB_HANDLE_ERROR;
  int s = 0;
  double z = 0;
  if (font == DB_HANDLE_ERROR || _ui_krn_font_entry_info(font, &family, &s, &z, nullptr) != 0)
    return -1;
  buffer = family_name(family);
  if (name != nullptr) *name = buffer.c_str();
  if (style != nullptr) *style = s;
  if (size != nullptr) *size = z;
  return 0;
}

// The entry is returned even when no native font could be made for it; _ui_font_native tries again
// later.
DBHandle _ui_font_open(const char* family, int style, double size) {
  const DBHandle entry = _ui_krn_font_match(family != nullptr ? family : "", style, size);
  give_native(entry, style, size);
  return entry;
}

// Tries the names in order. An exact family name ends the search; otherwise the first family whose
// name contains the asked one is used, and failing that whatever the lookup gave for the last
// name.
DBHandle _ui_font_find(const char* names, int style, double size) {
  DBHandle chosen = DB_HANDLE_ERROR, remembered = DB_HANDLE_ERROR, last = DB_HANDLE_ERROR;
  for (const std::string& name : tokens_of(names)) {
    const DBHandle f = _ui_krn_font_family(name.c_str());
    last = f;
    // The lookup's answer is compared by name because it need not be the family asked for. Both
    // sides are lower case, as tokens_of lowers the names.
    const std::string found = lower(family_name(f));
    if (f != DB_HANDLE_ERROR && found == name) {
      chosen = f;
      break;
    }
    if (f != DB_HANDLE_ERROR && remembered == DB_HANDLE_ERROR &&
        found.find(name) != std::string::npos)
      remembered = f;
  }
  if (chosen == DB_HANDLE_ERROR) chosen = remembered != DB_HANDLE_ERROR ? remembered : last;
  if (chosen == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  // Opens the font under the family's own stored spelling, not under the text that was searched
  // for.
  return _ui_font_open(family_name(chosen).c_str(), style, size);
}

// Starts from the base font's family, style and size and lets each token replace one of them. A
// token is tried as a size, then as a style, then as a family, so a name that contains a style
// word is read as a style.
DBHandle _ui_font_resolve(DBHandle base, const char* description, int* decoration) {
  std::string base_family;
  int base_style = UI_FONT_STYLE_GIVEN;
  double base_size = 0;
  if (base != DB_HANDLE_ERROR) {
    const char* name = nullptr;
    // The copy into base_family is needed because name points into the buffer shared by all
    // _ui_font_get_info calls.
    if (_ui_font_get_info(base, &name, &base_style, &base_size) == 0) base_family = name;
  }
  std::string family = base_family;
  int style = base_style;
  double size = base_size;
  bool exact_taken = false, approximate_taken = false, ignoring = false;
  for (const std::string& token : tokens_of(description)) {
    if (token.empty()) continue;
    // Each size works on the base size, not on the previous token's result: with base 10, "+2, +3"
    // ends at 13.
    const double z = size_expression(token, base_size);
    if (z > 0) {
      if (!ignoring) size = z;
      continue;
    }
    // Styles also start from the base style, so a later style token replaces an earlier one. To
    // combine words, put them in one token, as in "bold italic".
    const int s = _ui_font_parse_style(base_style, token.c_str());
    if (s != 0) {
      if (!ignoring) style = s;
      continue;
    }
    const DBHandle f = _ui_krn_font_family(token.c_str());
    const std::string found = lower(family_name(f));
    const bool exact = f != DB_HANDLE_ERROR && found == token;
    const bool approximate =
        f != DB_HANDLE_ERROR && !exact && found.find(token) != std::string::npos;
    // The first exact name wins, even over an approximate one taken earlier. An approximate name
    // is taken only while no family has been taken.
    if (exact && !exact_taken) {
      exact_taken = true;
    } else if (approximate && !exact_taken && !approximate_taken) {
      approximate_taken = true;
    } else {
      // A second name that does not replace the family: what follows it is
      // not meant for the family taken. A name of no family changes nothing.
      if (exact || approximate) ignoring = true;
      continue;
    }
    // Taking a family drops the sizes and styles read before it. With base 10, "12, x, bold",
    // where x is an exact family, gives x in bold at size 10.
    ignoring = false;
    family = family_name(f);
    style = base_style;
    size = base_size;
  }
  // Strikeout and underline are not part of the font looked up; they reach the caller only through
  // decoration and are lost when it is null.
  if (decoration != nullptr) *decoration = style & (UI_FONT_STRIKEOUT | UI_FONT_UNDERLINED);
  style &= ~(UI_FONT_STRIKEOUT | UI_FONT_UNDERLINED);
  return _ui_font_find(family.c_str(), style, size);
}

// A null or empty name, a zero style and a size not above 0 each mean "keep the current one". If
// the font can't be read, the handle comes back unchanged.
DBHandle _ui_font_derive(DBHandle font, const char* name, int style, double size) {
  const char* current_name = nullptr;
  int current_style = 0;
  double current_size = 0;
  if (_ui_font_get_info(font, &current_name, &current_style, &current_size) != 0) return font;
  const std::string family = current_name;
  const std::string new_name = name != nullptr && *name != 0 ? name : family;
  int new_style = style != 0 ? style : current_style;
  // A style with an empty top byte says nothing about the charset, so the current font's charset
  // is carried over.
  if (style != 0 && (static_cast<unsigned>(style) >> 24) == 0)
    new_style = (style & 0xFFFFFF) | (current_style & static_cast<int>(0xFF000000u));
  const double new_size = size > 0 ? size : current_size;
  // Returning the same handle lets _ui_comp_update_font see that nothing changed.
  if (new_name == family && new_style == current_style && new_size == current_size) return font;
  return _ui_font_find(new_name.c_str(), new_style, new_size);
}

// Looks for a description for the role, then along its fallbacks. At each step the environment is
// asked before the bound function, and the first text that isn't empty is resolved against the
// font passed in, not against the fallback role's font.
DBHandle _ui_font_role_override(int role, DBHandle font) {
  role_override* o = override_of(role);
  if (_ui_display_type() == 0 || role == kRoleEnd || o == nullptr) return font;
  role_override* last = o;
  for (role_override* r = o; r != nullptr;
       r = r->fallback >= 0 ? override_of(r->fallback) : nullptr) {
    last = r;
    std::string upper = _ui_krn_font_role_name(r->role);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    char name[64];
    std::snprintf(name, sizeof name, "UI_%s%s_FONT", "", upper.c_str());
    const char* description = _ui_getenv_hidden(name);
    if (description == nullptr || *description == 0) {
      // The buffer is reused for the function's name, so the environment name is gone from here
      // on.
      std::snprintf(name, sizeof name, "get_dialog_%s%s_font", "", lower(upper).c_str());
      if (zel_is_bound(name) != 0)
        description = reinterpret_cast<const char* (*)()>(zel_call(name))();
    }
    if (description != nullptr && *description != 0)
      return _ui_font_resolve(font, description, nullptr);
  }
  // No description: the chain's last role keeps one scaled size for all.
  if (last->scaled < 0) {
    // Zero is stored first so that an unreadable font or a display without scaling is remembered
    // too. Nothing is computed again until a reload or _ui_font_terminate puts back -1.
    last->scaled = 0;
    double size = 0;
    if (_ui_font_get_info(font, nullptr, nullptr, &size) == 0 && uiw_display_scale(256) > 256) {
      // The scale is in 256ths: size 10 at 384 gives 3840 >> 8 = 15. The fraction is dropped, and
      // a result no larger than the original isn't kept, so size 1 at 300 stays unscaled.
      const int scaled = (static_cast<int>(size * uiw_display_scale(256)) >> 8);
      if (scaled >= 1 && scaled > size) last->scaled = scaled;
    }
  }
  if (last->scaled <= 0) return font;
  char text[16];
  // A bare number is a valid description: it replaces the size and keeps the font's family and
  // style.
  std::snprintf(text, sizeof text, "%d", last->scaled);
  return _ui_font_resolve(font, text, nullptr);
}

// Enumeration comes before the system fonts are asked for, and the table must be filled before
// overrides are applied to it. A failure part way leaves the earlier roles set.
int _ui_font_init_system() {
  const ui_font_backend_t& backend = ui_font_backend();
  backend.enumerate();
  if (backend.system_fonts(g_roles) == -1) {
    _ui_msg_error(UI_MSG_APPLICATION, "Failed to initialize system dependent fonts");
    return -1;
  }
  for (ui_font_role_t* r = g_roles; r->role != kRoleEnd; ++r) {
    const DBHandle font = _ui_font_role_override(r->role, r->font);
    give_native(font, UI_FONT_STYLE_GIVEN, 0);
    if (font == DB_HANDLE_ERROR || _ui_krn_set_role_font(r->role, font) != 0) return -1;
    r->font = font;
  }
  return 0;
}

int _ui_font_reload_system() {
  const ui_font_backend_t& backend = ui_font_backend();
  // A backend that can't reload is not an error: the current fonts simply stay.
  if (backend.reload_system_fonts(g_roles) == -1) return 0;
  // The sizes must be forgotten before the loop, or _ui_font_role_override would reuse those of
  // the old fonts.
  for (role_override& o : g_overrides) o.scaled = -1;
  for (ui_font_role_t* r = g_roles; r->role != kRoleEnd; ++r)
    if (_ui_font_refresh_system(r->role, r->font) != 0) return -1;
  return 0;
}

int _ui_font_refresh_system(int role, DBHandle font) {
  const DBHandle chosen = _ui_font_role_override(role, font);
  give_native(chosen, UI_FONT_STYLE_GIVEN, 0);
  if (chosen == DB_HANDLE_ERROR || _ui_krn_set_role_font(role, chosen) != 0) return -1;
  // The table keeps the font after the override, so it agrees with what the kernel was given.
  for (ui_font_role_t* r = g_roles; r->role != kRoleEnd; ++r)
    if (r->role == role) r->font = chosen;
  return 0;
}

// Finds the entry that fits a native font and attaches the font if the entry has none. Once
// attached, it is destroyed by _ui_font_terminate; if the entry already had one, the font passed
// in stays unattached.
DBHandle _ui_font_from_native(void* native) {
  const char* name = nullptr;
  int style = 0;
  double size = 0;
  if (native == nullptr || ui_font_backend().describe(native, &name, &style, &size) != 0)
    return DB_HANDLE_ERROR;
  // The described style's top byte is replaced by the charset of the current language.
  style =
      (style & 0xFFFFFF) | static_cast<int>(_ui_font_charset_for_language(_ui_current_language()));
  const DBHandle entry = _ui_krn_font_match(name, style, size);
  if (entry != DB_HANDLE_ERROR && _ui_krn_font_data(entry) == nullptr)
    _ui_krn_set_font_data(entry, native);
  return entry;
}

// Destroys the native fonts but leaves the kernel's entries in place, then resets the roles and
// scaled sizes so that _ui_font_init_system can start afresh.
void _ui_font_terminate() {
  const ui_font_backend_t& backend = ui_font_backend();
  int count = 0;
  DBHandle* families = nullptr;
  _ui_krn_font_family_names(&count, &families);
  for (int i = 0; i < count; ++i) {
    int n = 0;
    DBHandle* entries = nullptr;
    _ui_krn_font_entries(families[i], &n, &entries);
    for (int k = 0; k < n; ++k) {
      void* native = _ui_krn_font_data(entries[k]);
      if (native == nullptr) continue;
      backend.destroy(native);
      // Clearing the data keeps the entry from pointing at a destroyed font and lets give_native
      // create a new one.
      _ui_krn_set_font_data(entries[k], nullptr);
    }
    // The entry lists and the family list are allocated for the caller and must be freed here.
    freemem(entries);
  }
  freemem(families);
  for (ui_font_role_t* r = g_roles; r->role != kRoleEnd; ++r) r->font = DB_HANDLE_ERROR;
  for (role_override& o : g_overrides) o.scaled = -1;
  uint_text_forget_fonts();
}

void* _ui_font_native(DBHandle font) {
  if (font == DB_HANDLE_ERROR) return nullptr;
  give_native(font, UI_FONT_STYLE_GIVEN, 0);
  return _ui_krn_font_data(font);
}

int _ui_font_get_metrics(DBHandle font, int* char_width, int* line_height) {
  UiFontMetrics* m = font != DB_HANDLE_ERROR ? _ui_krn_font_metrics_record(font) : nullptr;
  if (m == nullptr) return -1;
  // A negative height marks a record that has not been measured. Later calls use the stored
  // values, and a failed measurement leaves the mark so that the next call tries again.
  if (m->height < 0) {
    int width = 0, height = 0, ascent = 0;
    if (ui_font_backend().metrics(_ui_font_native(font), &width, &height, &ascent) != 0) return -1;
    m->average_width = width;
    m->height = height;
    m->ascent = ascent;
    m->descent = height - ascent;
  }
  if (char_width != nullptr) *char_width = m->average_width;
  if (line_height != nullptr) *line_height = m->height;
  return 0;
}

int _ui_font_height(DBHandle font) {
  int h = 0;
  return _ui_font_get_metrics(font, nullptr, &h) == 0 ? h : -1;
}
int _ui_font_char_width(DBHandle font) {
  int w = 0;
  return _ui_font_get_metrics(font, &w, nullptr) == 0 ? w : -1;
}
int _ui_font_ascent(DBHandle font) {
  // The call with two nulls is made for its effect: it fills the record, which is read only after
  // it succeeded.
  return _ui_font_get_metrics(font, nullptr, nullptr) == 0
             ? _ui_krn_font_metrics_record(font)->ascent
             : -1;
}
int _ui_font_descent(DBHandle font) {
  return _ui_font_get_metrics(font, nullptr, nullptr) == 0
             ? _ui_krn_font_metrics_record(font)->descent
             : -1;
}

// ---- The font dialog's lists --------------------------------------------------------

int _ui_font_list_names(int* count, void* list) {
  int n = 0;
  DBHandle* families = nullptr;
  _ui_krn_font_family_names(&n, &families);
  auto** names =
      static_cast<char**>(getmem_null(static_cast<size_t>(n > 0 ? n : 1) * sizeof(char*)));
  int made = 0;
  for (int i = 0; names != nullptr && i < n; ++i) {
    const std::string name = family_name(families[i]);
    char* copy = static_cast<char*>(getmem_null(name.size() + 1));
    if (copy == nullptr) break;
    std::memcpy(copy, name.c_str(), name.size() + 1);
    names[made++] = copy;
  }
  freemem(families);
  if (count != nullptr) *count = made;
  // With a list, the caller takes over the array and each string in it and must free them all.
  // Without one, only the count is wanted and everything is freed here.
  if (list != nullptr) {
    *static_cast<char***>(list) = names;
  } else {
    for (int i = 0; i < made; ++i) freemem(names[i]);
    freemem(names);
  }
  return names != nullptr ? 0 : -1;
}

namespace {

// The family's entries as (style word, size) pairs.
std::vector<std::pair<int, double>> family_entries(const char* family) {
  std::vector<std::pair<int, double>> out;
  const DBHandle f = _ui_krn_font_family_by_name(family);
  if (f == DB_HANDLE_ERROR) return out;
  int n = 0;
  DBHandle* entries = nullptr;
  _ui_krn_font_entries(f, &n, &entries);
  for (int i = 0; i < n; ++i) {
    int style = 0;
    double size = 0;
    _ui_krn_font_entry_info(entries[i], nullptr, &style, &size, nullptr);
    out.emplace_back(style, size);
  }
  freemem(entries);
  return out;
}

template <typename T>
int hand_out(std::vector<T> values, int* count, void* list) {
  // Sorting must come first, since std::unique removes only equal neighbours: 12, 8, 12 becomes 8,
  // 12.
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  if (count != nullptr) *count = static_cast<int>(values.size());
  if (list == nullptr) return 0;
  // The array becomes the caller's to free. It has room for at least one value, so an empty result
  // is still non-null.
  auto* out = static_cast<T*>(getmem_null((values.empty() ? 1 : values.size()) * sizeof(T)));
  if (out == nullptr) return -1;
  std::copy(values.begin(), values.end(), out);
  *static_cast<T**>(list) = out;
  return 0;
}

}  // namespace

int _ui_font_list_styles(const char* family, int* count, void* list) {
  std::vector<int> styles;
  // Whole style words are compared, so the same style in two charsets is listed twice.
  for (const auto& e : family_entries(family)) styles.push_back(e.first);
  return hand_out(styles, count, list);
}

int _ui_font_list_sizes(const char* family, const char* style, int* count, void* list) {
  // Zero means no filter. It also results from a text without any style word, which therefore
  // lists all sizes.
  const int wanted =
      style != nullptr && *style != 0 ? _ui_font_parse_style(UI_FONT_STYLE_GIVEN, style) : 0;
  std::vector<double> sizes;
  for (const auto& e : family_entries(family)) {
    // An entry with all of these bits set fits every style, so its size is listed whatever was
    // asked for.
    const bool any = (e.first & UI_FONT_ANY_STYLE) == UI_FONT_ANY_STYLE;
    if (wanted == 0 || any || (e.first & UI_FONT_ANY_STYLE) == wanted) sizes.push_back(e.second);
  }
  return hand_out(sizes, count, list);
}

// ---- Components' fonts --------------------------------------------------------------

namespace {

DBHandle comp_font(DBHandle component) {
  return _ui_krn_has_attr(component, UI_font_Attr) != 0
             ? static_cast<DBHandle>(_ui_attr_retrieve_int(component, UI_font_Attr))
             : DB_HANDLE_ERROR;
}

void set_comp_font(DBHandle component, DBHandle font) {
  // The handle itself travels in the pointer argument; it is not the address of a handle.
  _ui_attr_modify_int(component, UI_font_Attr,
                      reinterpret_cast<const void*>(static_cast<intptr_t>(font)));
}

}  // namespace

int _ui_comp_font_info(DBHandle component, const char** name, int* style, double* size) {
  const DBHandle font = comp_font(component);
  return font != DB_HANDLE_ERROR ? _ui_font_get_info(font, name, style, size) : -1;
}

// Fills in a missing name, style or size from the component's attributes, derives a font from them
// and stores it. Returns 1 when the component's font changed, otherwise 0.
int _ui_comp_update_font(DBHandle component, const char* name, int style, double size) {
  const DBHandle current = comp_font(component);
  DBHandle font = current;
  // A component without a font of its own starts from the font of its font class.
  if (font == DB_HANDLE_ERROR)
    font = _ui_krn_font_by_id(_ui_attr_retrieve_int(component, UI_font_class_Attr));
  if (_ui_krn_has_attr(component, UI_font_name_Attr) != 0) {
    bool changed = false;
    if (name == nullptr) {
      name = static_cast<const char*>(_ui_attr_retrieve_ptr(component, UI_font_name_Attr));
      changed = name != nullptr && *name != 0;
    }
    if (style == 0) {
      style = _ui_attr_retrieve_int(component, UI_font_style_Attr);
      changed = changed || style != 0;
    }
    if (size > 0) {
      font = _ui_font_derive(font, name, style, size);
    } else {
      // An own size of 0 is passed on when the attributes supplied a name or style;
      // _ui_font_derive then keeps the current size.
      const double own = _ui_attr_retrieve_double(component, UI_font_size_Attr);
      if (own > 0 || changed) font = _ui_font_derive(font, name, style, own);
    }
  }
  if (font == current) return 0;
  set_comp_font(component, font);
  return 1;
}

int _ui_comp_reset_font(DBHandle component) {
  if (_ui_krn_has_attr(component, UI_font_Attr) == 0) return 0;
  // The old font is cleared first so that the update starts again from the font class instead of
  // deriving from the old result.
  set_comp_font(component, DB_HANDLE_ERROR);
  double size = 0;
  const int scaled = uiw_display_scale(256);
  if (scaled > 256 && _ui_attr_retrieve_int(component, UI_high_dpi_enabled_Attr) == 0 &&
      _ui_krn_has_attr(component, UI_font_size_Attr) != 0) {
    // Only components that don't handle high DPI themselves get a scaled size: 12 at scale 384
    // gives 18. The attribute keeps its unscaled value, so repeated resets don't add up. In other
    // cases size stays 0 and the update reads the attribute itself.
    size = _ui_attr_retrieve_double(component, UI_font_size_Attr) * scaled / 256;
  }
  _ui_comp_update_font(component, nullptr, 0, size);
  return 0;
}

int _ui_font_attr_changed(DBHandle component) {
  // The null and zero arguments make the update take everything from the component's attributes.
  return _ui_comp_update_font(component, nullptr, 0, 0);
}
int _ui_font_attr_reset(DBHandle component) { return _ui_comp_reset_font(component); }
