// The font and colour databases.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/fonts.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

// Keys made by the start-up; a new database starts them again.
DBHandle g_font_key = DB_HANDLE_ERROR;
// Parent of one key per font family; each family key in turn holds its font entries as subkeys,
// kept in the order of fontdb_compare_entry.
DBHandle g_families_key = DB_HANDLE_ERROR;
DBHandle g_colors_key = DB_HANDLE_ERROR;
DBHandle g_schemes_key = DB_HANDLE_ERROR;

// Value numbers under a font entry. The style word carries style bits below and a character set
// code in its top byte; the last three are addresses, stored as DB_TYPE_VOID.
enum : int { kEntryStyle = 0, kEntrySize = 1, kEntryDescription = 2, kEntryObject = 3, kEntryMetrics = 4 };
// Value numbers under the current colours key: two object addresses, the depth, then integer
// arrays of which the basic one has kBasicColors elements and the other three kTableColors.
enum : int { kColorTable = 0, kColorPalette = 1, kColorDepth = 2, kColorBasic = 3, kColorDefaults = 4,
             kColorValues = 5, kColorRefs = 6 };
// Value numbers under a colour scheme: the flags word and two integer arrays that stay empty until
// the scheme is first set.
enum : int { kSchemeFlags = 0, kSchemeUser = 1, kSchemeWindow = 2 };

constexpr int kBasicColors = 16;
constexpr int kTableColors = 256;

// The database takes an integer as the data word itself, while doubles and addresses are passed by
// the address of the variable. Mixing the two up would store an address as a number.
const void* fontdb_int_data(int v) { return reinterpret_cast<const void*>(static_cast<intptr_t>(v)); }

// Silent reads: a missing value gives the fallback.
DBHandle fontdb_value(DBHandle key, int number) {
  // The key is checked first because the global keys are DB_HANDLE_ERROR until start-up has run,
  // and a kept handle may have outlived its database.
  return db_key_is_valid(key) != 0 ? db_value_by_name(key, number) : DB_HANDLE_ERROR;
}
// A key of an earlier database may name another key now: only an integer
// is read into an int.
int fontdb_read_int(DBHandle key, int number, int fallback) {
  const DBHandle v = fontdb_value(key, number);
  int out = fallback;
  int type = -1;
  // Retrieving a value of another type, such as a double or an address, could write more than the
  // int has room for, so anything but an integer leaves the fallback.
  if (v != DB_HANDLE_ERROR && db_value_info_type(v, &type) != 0 &&
      (type == DB_TYPE_INT32 || type == DB_TYPE_INT1 || type == DB_TYPE_INT8 || type == DB_TYPE_INT16)) {
    db_retrieve_value(v, &out);
  }
  return out;
}
// A missing size reads as 0.0, which _ui_krn_font_match takes to mean any size.
double fontdb_read_double(DBHandle key, int number) {
  double out = 0.0;
  db_read_value(key, number, &out);
  return out;
}
// For values that are addresses: the objects, the metrics record and the integer arrays. Callers
// have to be ready for null.
void* fontdb_read_word(DBHandle key, int number) {
  void* out = nullptr;
  db_read_value(key, number, &out);
  return out;
}
// Returns 0 or -1, turning round db_modify_value, where 0 is the failure. data follows the
// database's convention: fontdb_int_data for an integer, the address of the pointer for a
// DB_TYPE_VOID value.
int fontdb_write(DBHandle key, int number, const void* data) {
  const DBHandle v = fontdb_value(key, number);
  return v != DB_HANDLE_ERROR && db_modify_value(v, data, 0) != 0 ? 0 : -1;
}

// Only the letters A to Z are folded, so the result does not depend on the locale and the bytes of
// other characters stay as they are.
std::string fontdb_lower(const char* text) {
  std::string s = text != nullptr ? text : "";
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Entries order by point size, then by style word.
int fontdb_compare_entry(double size_a, int style_a, double size_b, int style_b) {
  // Sizes are compared exactly: 10.0 and 10.5 are different entries. The search in
  // _ui_krn_font_entry relies on this order, so a change here has to suit the entries already
  // stored.
  if (size_a != size_b) return size_a < size_b ? -1 : 1;
  // Compared as unsigned because the character set code fills the top byte: a code of 0x80 or more
  // would make the signed word negative and sort it before the others.
  const auto a = static_cast<uint32_t>(style_a), b = static_cast<uint32_t>(style_b);
  return a == b ? 0 : (a < b ? -1 : 1);
}

// Takes a snapshot of the subkeys in their stored order, so a caller can go on looping while keys
// are added or moved. A key that is not valid gives an empty list.
std::vector<DBHandle> fontdb_children(DBHandle key) {
  std::vector<DBHandle> list;
  if (key == DB_HANDLE_ERROR || db_key_is_valid(key) == 0) return list;
  for (DBHandle c = db_first_subkey(key); c != DB_HANDLE_ERROR; c = db_next_subkey(key, c)) {
    list.push_back(c);
  }
  return list;
}

// Copies a list into a getmem block that is handed to the caller. Room for at least one element is
// requested, so an empty list still asks for a block of nonzero size. The copy is bytewise, so T
// has to be a plain type such as a handle or a pointer.
template <typename T>
T* fontdb_block(const std::vector<T>& items) {
  auto* block = static_cast<T*>(getmem(std::max<size_t>(1, items.size()) * sizeof(T)));
  if (block != nullptr && !items.empty()) std::memcpy(block, items.data(), items.size() * sizeof(T));
  return block;
}

}  // namespace

// ---- Start-up -----------------------------------------------------------------------

int _ui_krn_init_font_db(DBHandle parent) {
  // Builds the font branch: one integer value per role, then the key of the families. Any failure
  // returns -1.
  const DBHandle font = db_add_subkey(parent, "UI_FONT", DB_STORAGE_PLAIN);
  if (font == DB_HANDLE_ERROR) return -1;
  // The platform layer's role list, in its order.
  constexpr int kRoles[] = {UI_FONT_ROLE_DEFAULT, UI_FONT_ROLE_MENU,     UI_FONT_ROLE_DESKTOP,
                            UI_FONT_ROLE_POPUPHELP, UI_FONT_ROLE_MESSAGE, UI_FONT_ROLE_TITLEBAR,
                            UI_FONT_ROLE_FIXED};
  for (int role : kRoles) {
    // The role number is the value's number. DB_HANDLE_ERROR marks a role without a font, and
    // _ui_krn_font_by_id returns the same for a value that is missing.
    if (db_add_value(font, role, DB_TYPE_INT32, fontdb_int_data(static_cast<int>(DB_HANDLE_ERROR)), 0) ==
        DB_HANDLE_ERROR) {
      return -1;
    }
  }
  const DBHandle families = db_add_subkey(font, "UI_FONT_FONTS", DB_STORAGE_PLAIN);
  if (families == DB_HANDLE_ERROR) return -1;
  // The globals change only after every step has succeeded, so a failed start-up leaves the
  // earlier keys in place.
  g_font_key = font;
  g_families_key = families;
  return 0;
}

int _ui_krn_init_color_db(DBHandle parent) {
  const DBHandle color = db_add_subkey(parent, "UI_COLOR", DB_STORAGE_PLAIN);
  if (color == DB_HANDLE_ERROR) return -1;
  const DBHandle current = db_add_subkey(color, "UI_COLOR_CURRENT_COLORS", DB_STORAGE_DIRECT);
  // -1 marks a colour that is not set. The one list fills all four arrays; the basic array takes
  // just its first 16 elements.
  std::vector<int> unset(kTableColors, -1);
  void* none = nullptr;
  // The address of a null pointer is passed, not null itself, since a DB_TYPE_VOID value is read
  // through the address given.
  db_add_value(current, kColorTable, DB_TYPE_VOID, &none, 0);
  db_add_value(current, kColorPalette, DB_TYPE_VOID, &none, 0);
  // For an integer the null data word is the number 0, the same depth that _ui_krn_color_depth
  // answers when the value is missing.
  db_add_value(current, kColorDepth, DB_TYPE_INT32, nullptr, 0);
  db_add_value(current, kColorBasic, DB_TYPE_INT_ARRAY, unset.data(), kBasicColors);
  for (int number : {kColorDefaults, kColorValues, kColorRefs}) {
    db_add_value(current, number, DB_TYPE_INT_ARRAY, unset.data(), kTableColors);
  }
  g_colors_key = current;
  g_schemes_key = db_add_subkey(color, "UI_COLOR_SCHEMES", DB_STORAGE_PLAIN);
  return 0;
}

// ---- Font roles -----------------------------------------------------------------------

DBHandle _ui_krn_font_by_id(int role) {
  // Roles hold the entry's handle as an integer, so it goes through int both ways; an unset role
  // gives DB_HANDLE_ERROR.
  return static_cast<DBHandle>(fontdb_read_int(g_font_key, role, static_cast<int>(DB_HANDLE_ERROR)));
}

const char* _ui_krn_font_role_name(int role) {
  // Indexed by the role number itself, so the order differs from the role list of the start-up; a
  // number outside 0 to 6 is named as the default.
  constexpr const char* kNames[] = {"default", "menu", "popuphelp", "message", "titlebar", "fixed", "desktop"};
  return role >= 0 && role < 7 ? kNames[role] : "default";
}

// Stores the entry for the role, then reports it. The family's name comes from the entry's parent
// key, and "regular" is printed only when none of the three style bits is set.
int _ui_krn_set_role_font(int role, DBHandle entry) {
  fontdb_write(g_font_key, role, fontdb_int_data(static_cast<int>(entry)));
  const int style = fontdb_read_int(entry, kEntryStyle, 0);
  const bool any = (style & (UI_FONT_BOLD | UI_FONT_CONDENSED | UI_FONT_ITALIC)) != 0;
  const char* family = db_key_name(db_parent_key(entry));
  _ui_msg_info(UI_MSG_INTERNAL, "Using \"%s\"%s%s%s%s %.1f point as the %s font\n", family != nullptr ? family : "",
               (style & UI_FONT_BOLD) != 0 ? " bold" : "", (style & UI_FONT_CONDENSED) != 0 ? " condensed" : "",
               (style & UI_FONT_ITALIC) != 0 ? " italic" : "", any ? "" : " regular",
               fontdb_read_double(entry, kEntrySize), _ui_krn_font_role_name(role));
  return 0;
}

// ---- Families -------------------------------------------------------------------------

DBHandle _ui_krn_font_family_by_name(const char* name) {
  if (name == nullptr || *name == '\0' || db_key_is_valid(g_families_key) == 0) return DB_HANDLE_ERROR;
  return db_subkey_by_name(g_families_key, name);
}

DBHandle _ui_krn_font_family_add(const char* name) {
  const DBHandle found = _ui_krn_font_family_by_name(name);
  // With a null or empty name the lookup has already given DB_HANDLE_ERROR, so this one return
  // serves both the family that exists and the name that is refused.
  if (found != DB_HANDLE_ERROR || name == nullptr || *name == '\0') return found;
  _ui_msg_info(UI_MSG_INTERNAL, "Adding font \"%s\"\n", name);
  return db_add_subkey(g_families_key, name, DB_STORAGE_PLAIN);
}

namespace {

// Equal ignoring case, else the smallest family containing the name.
DBHandle fontdb_family_like(const std::string& want) {
  // want has to be in lower case already, since only the stored names are folded here. Smallest
  // means first in character order, not shortest: for "arial", with "Arial Narrow" and "Arial
  // Black" stored and no plain "Arial", the answer is "Arial Black".
  DBHandle best = DB_HANDLE_ERROR;
  std::string best_name;
  for (DBHandle f : fontdb_children(g_families_key)) {
    const std::string name = fontdb_lower(db_key_name(f));
    if (name == want) return f;
    if (name.find(want) != std::string::npos && (best == DB_HANDLE_ERROR || name < best_name)) {
      best = f;
      best_name = name;
    }
  }
  return best;
}

}  // namespace

DBHandle _ui_krn_font_family(const char* name) {
  const DBHandle found = fontdb_family_like(fontdb_lower(name));
  if (found != DB_HANDLE_ERROR) return found;
  // Tried in this order, each with the same containing search, so "courier" also accepts a family
  // named "Courier New". The names have to stay in lower case.
  for (const char* fallback : {"helvetica", "sans serif", "arial", "courier", "times", "terminal"}) {
    const DBHandle f = fontdb_family_like(fallback);
    if (f != DB_HANDLE_ERROR) return f;
  }
  const std::vector<DBHandle> all = fontdb_children(g_families_key);
  return all.empty() ? DB_HANDLE_ERROR : all.front();
}

// ---- Entries --------------------------------------------------------------------------

DBHandle _ui_krn_font_entry(DBHandle family, int style, double size, void* description) {
  // Returns the family's entry of exactly this size and style word, or adds one in its sorted
  // place. An existing entry keeps its own description; the one passed in is used only for a new
  // entry.
  if (db_key_is_valid(family) == 0) return DB_HANDLE_ERROR;
  const int n = db_num_subkeys(family);
  int lo = 0, hi = n - 1;
  // The search needs the subkeys in sorted order. When nothing matches, lo ends as the index at
  // which the new entry belongs.
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const DBHandle e = db_subkey_by_index(family, mid);
    const int order = fontdb_compare_entry(fontdb_read_double(e, kEntrySize), fontdb_read_int(e, kEntryStyle, 0), size, style);
    if (order == 0) return e;
    if (order < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  char name[16];
  // The entry is named by the count before it, so the fourth is "3". Names stay unique as long as
  // entries are not deleted from a family; the name says nothing about the sorted position.
  std::snprintf(name, sizeof name, "%d", n);
  const DBHandle entry = db_add_subkey(family, name, DB_STORAGE_DIRECT);
  if (entry == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  void* none = nullptr;
  // All five values are created now because later writes go through fontdb_write, which modifies
  // an existing value but does not add one.
  db_add_value(entry, kEntryStyle, DB_TYPE_INT32, fontdb_int_data(style), 0);
  db_add_value(entry, kEntrySize, DB_TYPE_FLOAT, &size, 0);
  db_add_value(entry, kEntryDescription, DB_TYPE_VOID, &description, 0);
  db_add_value(entry, kEntryObject, DB_TYPE_VOID, &none, 0);
  db_add_value(entry, kEntryMetrics, DB_TYPE_VOID, &none, 0);
  // The new key stands last, at index n, and is moved to lo unless it belongs there. With sizes 8,
  // 10 and 12 in one style, adding 9 ends the search at lo = 1, and index 3 moves before index 1,
  // giving 8, 9, 10, 12.
  if (lo < n) db_move_key_handle(family, DB_BEFORE, lo, n);
  return entry;
}

// Adds the family if need be, then the entry; repeating the call with the same family, size and
// style returns the entry already there.
DBHandle _ui_krn_add_font(const char* family, int style, double size, void* description) {
  const DBHandle f = _ui_krn_font_family_add(family);
  return f != DB_HANDLE_ERROR ? _ui_krn_font_entry(f, style, size, description) : DB_HANDLE_ERROR;
}

namespace {

// Character sets that serve one another (the same script under other codes).
struct CharsetEquivalent {
  // One code and up to two others that can stand in for it; 0 in e2 means there is no second one.
  unsigned code, e1, e2;
};
constexpr CharsetEquivalent kEquivalents[] = {
    {0x0B, 0x19, 0x25}, {0x19, 0x25, 0x0B}, {0x25, 0x19, 0x0B}, {0x0C, 0x23, 0}, {0x23, 0x0C, 0},
    {0x0E, 0x2A, 0},    {0x2A, 0x0E, 0},    {0x0F, 0x24, 0},    {0x24, 0x0F, 0}, {0x10, 0x29, 0},
    {0x29, 0x10, 0},    {0x11, 0x26, 0},    {0x26, 0x11, 0},    {0x12, 0x28, 0}, {0x28, 0x12, 0},
    {0x13, 0x27, 0},    {0x27, 0x13, 0},    {0x2F, 0x31, 0},    {0x31, 0x2F, 0}};
// A style word with this code in its top byte asks for no particular character set. Unlike 0, it
// does not bring in the current language's code.
constexpr unsigned kNoCharset = 0xFC;

// Only the row of the wanted code is consulted, so a pair that works both ways needs a row for
// each direction. The check of e2 keeps a font with code 0 from matching an unused column: for
// 0x0C, 0x23 serves but 0 does not.
bool charset_serves(unsigned wanted, unsigned have) {
  if (have == wanted) return true;
  for (const CharsetEquivalent& e : kEquivalents) {
    if (e.code == wanted) return have == e.e1 || (e.e2 != 0 && have == e.e2);
  }
  return false;
}

// The best candidate so far and its distance from the request. The first candidate is taken
// whatever the starting differences are.
struct Choice {
  DBHandle entry = DB_HANDLE_ERROR;
  double size_diff = 0.0;
  double style_diff = 1.0;
};

}  // namespace

DBHandle _ui_krn_font_match(const char* name, int style, double size) {
  // Picks the starting family, which is searched before the others; without one there is nothing
  // to match.
  const DBHandle f0 = _ui_krn_font_family(name);
  if (f0 == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const unsigned asked = static_cast<uint32_t>(style) >> 24;
  unsigned c = asked;
  // No code in the request means that of the current language; if that turns out to be kNoCharset
  // too, c becomes 0 and every code is accepted.
  if (c == 0) c = _ui_font_charset_for_language(_ui_current_language()) >> 24;
  if (c == kNoCharset) c = 0;
  const bool no_code = asked == 0 || asked == kNoCharset;
  const int s = style & UI_FONT_ANY_STYLE;
  const std::string want = fontdb_lower(name);
  const bool exact = want == fontdb_lower(db_key_name(f0));

  std::vector<DBHandle> order{f0};
  for (DBHandle f : fontdb_children(g_families_key)) {
    if (f != f0) order.push_back(f);
  }
  Choice choice;
  // Each pass is looser and runs only if the one before found nothing: first the starting family
  // and those whose names contain the request, then every family, both with a suitable character
  // set, and last every family with any character set.
  for (int pass = 0; pass < 3 && choice.entry == DB_HANDLE_ERROR; ++pass) {
    for (DBHandle family : order) {
      if (pass == 0 && family != f0 && fontdb_lower(db_key_name(family)).find(want) == std::string::npos) continue;
      // When the caller gave no character set and named the family exactly, the name outweighs the
      // code derived from the language, so that family's entries qualify even in the first pass.
      const bool any_code = pass == 2 || c == 0 || (no_code && exact && family == f0);
      for (DBHandle e : fontdb_children(family)) {
        int h = fontdb_read_int(e, kEntryStyle, 0);
        // An entry with all the style bits set stands for any style and takes on the requested
        // one, so its style difference is 0; its character set code is kept for the check below.
        if ((h & UI_FONT_ANY_STYLE) == UI_FONT_ANY_STYLE) h = (h & ~UI_FONT_ANY_STYLE) | s;
        double l = fontdb_read_double(e, kEntrySize);
        // A stored size of 0 stands for any size and counts as a perfect fit.
        if (l == 0.0) l = size;
        if (!any_code && !charset_serves(c, static_cast<uint32_t>(h) >> 24)) continue;
        const double size_diff = std::fabs(l - size);
        const double style_diff = std::abs((h & UI_FONT_ANY_STYLE) - s);
        // A nearer size or a nearer style is enough to replace the choice, and on equal
        // differences the earlier entry stays, so the order of families and entries affects the
        // result.
        if (choice.entry == DB_HANDLE_ERROR || size_diff < choice.size_diff || style_diff < choice.style_diff) {
          choice = {e, size_diff, style_diff};
        }
      }
      // The starting family comes first, so any usable entry in it ends the search before other
      // families can compete on size or style.
      if (family == f0 && choice.entry != DB_HANDLE_ERROR) break;
    }
  }
  if (choice.entry == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const DBHandle r = choice.entry;
  const int stored_style = fontdb_read_int(r, kEntryStyle, 0);
  const double stored_size = fontdb_read_double(r, kEntrySize);
  // The stored words are read again because the loop worked on filled-in copies of the style and
  // size.
  const bool wildcard = (stored_style & UI_FONT_ANY_STYLE) == UI_FONT_ANY_STYLE;
  if (!wildcard && stored_size != 0.0) return r;
  // An entry for any style or any size is turned into a concrete one beside it, with the same
  // description: an entry of size 0 asked for at 11 points yields an 11 point entry. The same
  // request later gets that entry back, so its object and metrics are kept per concrete font.
  return _ui_krn_font_entry(db_parent_key(r), wildcard ? (stored_style & ~UI_FONT_ANY_STYLE) | s : stored_style,
                            stored_size != 0.0 ? stored_size : size, fontdb_read_word(r, kEntryDescription));
}

// Each address may be null when the caller does not need that part; the result is 0 in every case.
int _ui_krn_font_entry_info(DBHandle entry, DBHandle* family, int* style, double* size, void** description) {
  if (family != nullptr) *family = db_parent_key(entry);
  if (style != nullptr) *style = fontdb_read_int(entry, kEntryStyle, 0);
  if (size != nullptr) *size = fontdb_read_double(entry, kEntrySize);
  if (description != nullptr) *description = fontdb_read_word(entry, kEntryDescription);
  return 0;
}

void* _ui_krn_font_data(DBHandle entry) { return fontdb_read_word(entry, kEntryObject); }

// Only the address is stored; an object that was there before is not released here.
int _ui_krn_set_font_data(DBHandle entry, void* object) { return fontdb_write(entry, kEntryObject, &object); }

UiFontMetrics* _ui_krn_font_metrics_record(DBHandle entry) {
  // Checked before anything is made, so a handle without a metrics value does not create a record.
  if (fontdb_value(entry, kEntryMetrics) == DB_HANDLE_ERROR) return nullptr;
  if (auto* kept = static_cast<UiFontMetrics*>(fontdb_read_word(entry, kEntryMetrics)); kept != nullptr) return kept;
  // The records live as long as the process: the database keeps only their
  // addresses, and a database that is set up again must not leave them lost.
  static std::vector<std::unique_ptr<UiFontMetrics>> records;
  // Held through unique_ptr so that the record's address, which the database keeps, stays the same
  // when the vector grows.
  auto* record = records.emplace_back(std::make_unique<UiFontMetrics>()).get();
  // -1 marks a measure not yet taken, as 0 could be a real one; whoever measures the font fills
  // the record in place.
  record->ascent = record->descent = record->height = -1;
  record->internal_leading = record->average_width = record->max_width = -1;
  std::fill(std::begin(record->widths), std::end(record->widths), -1);
  record->measuring_font = record->back_end_data = nullptr;
  // Without its address in the database the record could not be found again, so it is dropped; it
  // is still the last in the vector.
  if (fontdb_write(entry, kEntryMetrics, &record) != 0) {
    records.pop_back();
    return nullptr;
  }
  return record;
}

// Gives the family's entries in their sorted order. Either address may be null; a list is a new
// getmem block that passes to the caller, even when the count is 0.
int _ui_krn_font_entries(DBHandle family, int* count, DBHandle** list) {
  const std::vector<DBHandle> entries = fontdb_children(family);
  if (count != nullptr) *count = static_cast<int>(entries.size());
  if (list != nullptr) *list = fontdb_block(entries);
  return 0;
}

int _ui_krn_font_family_names(int* count, DBHandle** families) {
  std::vector<DBHandle> all = fontdb_children(g_families_key);
  // Compared byte by byte, so names in capitals come before those in lower case. Only the returned
  // list is sorted; the stored order, on which the last resort of _ui_krn_font_family depends,
  // stays.
  std::stable_sort(all.begin(), all.end(),
                   [](DBHandle a, DBHandle b) { return std::strcmp(db_key_name(a), db_key_name(b)) < 0; });
  if (count != nullptr) *count = static_cast<int>(all.size());
  if (families != nullptr) *families = fontdb_block(all);
  return 0;
}

// ---- Colours --------------------------------------------------------------------------

void* _ui_krn_color_table() { return fontdb_read_word(g_colors_key, kColorTable); }
void* _ui_krn_color_palette() { return fontdb_read_word(g_colors_key, kColorPalette); }
int _ui_krn_color_depth() { return fontdb_read_int(g_colors_key, kColorDepth, 0); }
int* _ui_krn_color_basic() { return static_cast<int*>(fontdb_read_word(g_colors_key, kColorBasic)); }
int* _ui_krn_color_defaults() { return static_cast<int*>(fontdb_read_word(g_colors_key, kColorDefaults)); }
int* _ui_krn_color_values() { return static_cast<int*>(fontdb_read_word(g_colors_key, kColorValues)); }
int* _ui_krn_color_refs() { return static_cast<int*>(fontdb_read_word(g_colors_key, kColorRefs)); }

int _ui_krn_color_value(int index) {
  const int* values = _ui_krn_color_values();
  if (values == nullptr) return 0;
  // An index outside 0 to 255 reads colour 0, so 256 and -1 both give the first element.
  return values[index >= 0 && index < kTableColors ? index : 0];
}

// The table and palette are addresses and go in by the address of the parameter; the depth below
// is an integer and goes in as the word itself.
int _ui_krn_set_color_table(void* object) { return fontdb_write(g_colors_key, kColorTable, &object); }
int _ui_krn_set_color_palette(void* object) { return fontdb_write(g_colors_key, kColorPalette, &object); }
int _ui_krn_set_color_depth(int depth) { return fontdb_write(g_colors_key, kColorDepth, fontdb_int_data(depth)); }

namespace {

int fontdb_set_elements(int number, const int* colors, int count) {
  const DBHandle v = fontdb_value(g_colors_key, number);
  if (v == DB_HANDLE_ERROR || colors == nullptr) return -1;
  // Elements are changed one by one in place, so the array keeps its length. A failure stops the
  // loop with the earlier elements already changed.
  for (int i = 0; i < count; ++i) {
    if (db_modify_value(v, fontdb_int_data(colors[i]), i) == 0) return -1;
  }
  return 0;
}

int fontdb_casecmp(const char* a, const char* b) {
  const std::string la = fontdb_lower(a), lb = fontdb_lower(b);
  return la.compare(lb);
}

}  // namespace

// These setters read a fixed number of elements, so the caller's array has to hold 16 colours here
// and 256 for the two below.
int _ui_krn_set_color_basic(const int* colors) { return fontdb_set_elements(kColorBasic, colors, kBasicColors); }
int _ui_krn_set_color_defaults(const int* colors) { return fontdb_set_elements(kColorDefaults, colors, kTableColors); }
int _ui_krn_set_color_values(const int* colors) { return fontdb_set_elements(kColorValues, colors, kTableColors); }

// ---- Colour schemes -------------------------------------------------------------------

DBHandle _ui_krn_color_scheme_by_name(const char* name) {
  if (name == nullptr || *name == '\0' || db_key_is_valid(g_schemes_key) == 0) return DB_HANDLE_ERROR;
  return db_subkey_by_name(g_schemes_key, name);
}

DBHandle _ui_krn_color_scheme_add(const char* name) {
  const DBHandle found = _ui_krn_color_scheme_by_name(name);
  // An existing scheme is returned with its colours untouched, and a null or empty name gives
  // DB_HANDLE_ERROR.
  if (found != DB_HANDLE_ERROR || name == nullptr || *name == '\0') return found;
  const DBHandle scheme = db_add_subkey(g_schemes_key, name, DB_STORAGE_DIRECT);
  if (scheme == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  // A new scheme has flags 0 and two arrays without elements; _ui_krn_color_scheme_set appends the
  // first colours.
  db_add_value(scheme, kSchemeFlags, DB_TYPE_INT32, nullptr, 0);
  db_add_value(scheme, kSchemeUser, DB_TYPE_INT_ARRAY, nullptr, 0);
  db_add_value(scheme, kSchemeWindow, DB_TYPE_INT_ARRAY, nullptr, 0);
  _ui_msg_info(UI_MSG_INTERNAL, "Adding color scheme \"%s\"\n", name);
  return scheme;
}

namespace {

// Copies no more than room elements. When the stored array is shorter, the rest of out keeps what
// the caller had there, so a caller reading a scheme that was never set should fill its arrays
// first.
void fontdb_copy_colors(DBHandle scheme, int number, int* out, int room) {
  const DBHandle v = fontdb_value(scheme, number);
  if (out == nullptr || v == DB_HANDLE_ERROR) return;
  int* stored = nullptr;
  db_retrieve_value(v, &stored);
  int n = 0;
  db_value_info_count(v, &n);
  if (stored != nullptr) std::memcpy(out, stored, static_cast<size_t>(std::min(n, room)) * sizeof(int));
}

void fontdb_replace_colors(DBHandle scheme, int number, const int* colors, int count) {
  const DBHandle v = fontdb_value(scheme, number);
  if (colors == nullptr || v == DB_HANDLE_ERROR) return;
  int n = 0;
  db_value_info_count(v, &n);
  // The old colours go before the new ones are appended. Each array is replaced with the same
  // count every time, so it holds either none or count elements: the first call only appends,
  // later ones swap the full set.
  if (n > 0) db_remove_from_value_array(v, 0, std::min(n, count));
  db_append_to_value_array(v, colors, count);
}

}  // namespace

int _ui_krn_color_scheme_get(DBHandle scheme, int* flags, int* user, int* window) {
  if (flags != nullptr) *flags = fontdb_read_int(scheme, kSchemeFlags, 0);
  fontdb_copy_colors(scheme, kSchemeUser, user, UI_SCHEME_USER_COLORS);
  fontdb_copy_colors(scheme, kSchemeWindow, window, UI_SCHEME_WINDOW_COLORS);
  return 0;
}

// The flags are written on each call, while a null user or window array leaves the stored colours
// of that part as they are.
int _ui_krn_color_scheme_set(DBHandle scheme, int flags, const int* user, const int* window) {
  fontdb_write(scheme, kSchemeFlags, fontdb_int_data(flags));
  fontdb_replace_colors(scheme, kSchemeUser, user, UI_SCHEME_USER_COLORS);
  fontdb_replace_colors(scheme, kSchemeWindow, window, UI_SCHEME_WINDOW_COLORS);
  return 0;
}

int _ui_krn_color_scheme_delete(DBHandle scheme) {
  db_del_key(scheme);
  return 0;
}

// The handles and names come in the same order, so one index serves both. Each list asked for is
// its own getmem block for the caller.
int _ui_krn_color_scheme_list(int* count, DBHandle** schemes, const char*** names) {
  std::vector<DBHandle> sorted;
  for (DBHandle s : fontdb_children(g_schemes_key)) {
    // A scheme goes before the first name that compares greater.
    auto at = sorted.begin();
    while (at != sorted.end() && fontdb_casecmp(db_key_name(*at), db_key_name(s)) <= 0) ++at;
    // The walk passes names that compare equal, so schemes whose names differ only in case keep
    // their stored order.
    sorted.insert(at, s);
  }
  if (count != nullptr) *count = static_cast<int>(sorted.size());
  if (schemes != nullptr) *schemes = fontdb_block(sorted);
  if (names != nullptr) {
    std::vector<const char*> texts;
    // Only the pointers are gathered, not copies of the texts, so the names block can be released
    // without touching the names themselves.
    for (DBHandle s : sorted) texts.push_back(db_key_name(s));
    *names = fontdb_block(texts);
  }
  return 0;
}
