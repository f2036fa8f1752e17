// The kernel's font and colour databases, kept as keys of the resource
// database under "UI_KERNEL".
//
// Fonts: "UI_FONT" holds one Int32 value per font role (the entry used for
// it) and "UI_FONT_FONTS" one plain key per family. A family holds its
// entries as direct keys named by a counter, ordered by point size and then
// style word; an entry's values are 0 the style word, 1 the point size, 2
// the platform's description, 3 the platform's font object, 4 its metrics.
// The style word carries the character-set code in its top byte (0 or 0xFC
// for none) and style bits below (UI_FONT_CONDENSED, _ITALIC, _BOLD); an
// entry whose low 24 bits are all set takes any style, one of size 0 any size.
//
// Colours: "UI_COLOR_CURRENT_COLORS" holds the platform's colour objects,
// the depth and the colour tables; "UI_COLOR_SCHEMES" one key per scheme.
//
// Look-ups answer none, 0 or DB_HANDLE_ERROR rather than reporting. Main
// thread only.
#pragma once

#include "uikernel/db.h"

/// Font roles.
enum : int {
  UI_FONT_ROLE_DEFAULT = 0,
  UI_FONT_ROLE_MENU = 1,
  UI_FONT_ROLE_POPUPHELP = 2,
  UI_FONT_ROLE_MESSAGE = 3,
  UI_FONT_ROLE_TITLEBAR = 4,
  UI_FONT_ROLE_FIXED = 5,
  UI_FONT_ROLE_DESKTOP = 6,
};
/// Style bits.
constexpr int UI_FONT_CONDENSED = 2;
constexpr int UI_FONT_ITALIC = 4;
constexpr int UI_FONT_BOLD = 8;
/// Low 24 bits all set: an entry for every style.
constexpr int UI_FONT_ANY_STYLE = 0xFFFFFF;

// ---- Start-up -----------------------------------------------------------------------

/// "UI_FONT" under parent with the role values and "UI_FONT_FONTS"; 0 or -1.
int _ui_krn_init_font_db(DBHandle parent);
/// "UI_COLOR" under parent with the current colours and the schemes; 0 or -1.
int _ui_krn_init_color_db(DBHandle parent);

// ---- Fonts --------------------------------------------------------------------------

DBHandle _ui_krn_font_by_id(int role);
int _ui_krn_set_role_font(int role, DBHandle entry);
/// "default", "menu", "popuphelp", "message", "titlebar", "fixed",
/// "desktop"; "default" for any other number.
const char* _ui_krn_font_role_name(int role);

/// The family of exactly that name, or DB_HANDLE_ERROR.
DBHandle _ui_krn_font_family_by_name(const char* name);
/// The family of that name, added when missing.
DBHandle _ui_krn_font_family_add(const char* name);
/// The family that best matches name: equal ignoring case, else the
/// smallest containing it, else a common fallback family, else the first.
DBHandle _ui_krn_font_family(const char* name);

/// The family's entry of exactly this style word and size, added in order
/// when missing.
DBHandle _ui_krn_font_entry(DBHandle family, int style, double size, void* description);
/// The same after _ui_krn_font_family_add.
DBHandle _ui_krn_add_font(const char* family, int style, double size, void* description);
/// The entry that best serves a request; wildcard and scalable entries give
/// a concrete entry made for it.
DBHandle _ui_krn_font_match(const char* family, int style, double size);

int _ui_krn_font_entry_info(DBHandle entry, DBHandle* family, int* style, double* size,
                            void** description);
void* _ui_krn_font_data(DBHandle entry);
int _ui_krn_set_font_data(DBHandle entry, void* object);

/// What the back end learns about a font entry once and keeps: sizes in
/// pixels and the widths of the first 256 characters, -1 while unknown;
/// the pointers are the back end's own, null until it sets them.
struct UiFontMetrics {
  int ascent;
  int descent;
  int height;
  int internal_leading;
  int average_width;
  int max_width;
  int widths[256];
  void* measuring_font;
  void* back_end_data;
};
/// The entry's metrics record, made with everything unknown on first use;
/// null for an entry that is not a font entry.
UiFontMetrics* _ui_krn_font_metrics_record(DBHandle entry);

/// The family's entries in order in a new getmem block (freed here when
/// list is null); 0.
int _ui_krn_font_entries(DBHandle family, int* count, DBHandle** list);
/// The families sorted by name (byte order) in a new getmem block; 0.
int _ui_krn_font_family_names(int* count, DBHandle** families);

// ---- Colours ------------------------------------------------------------------------

void* _ui_krn_color_table();
void* _ui_krn_color_palette();
int _ui_krn_color_depth();
/// The stored arrays: 16 basic colours, 256 defaults, 256 current values,
/// 256 entry references.
int* _ui_krn_color_basic();
int* _ui_krn_color_defaults();
int* _ui_krn_color_values();
int* _ui_krn_color_refs();
/// Entry index of the current colours; entry 0 outside 0 to 255.
int _ui_krn_color_value(int index);

int _ui_krn_set_color_table(void* object);
int _ui_krn_set_color_palette(void* object);
int _ui_krn_set_color_depth(int depth);
int _ui_krn_set_color_basic(const int* colors);
int _ui_krn_set_color_defaults(const int* colors);
int _ui_krn_set_color_values(const int* colors);

/// Number of user and window colours of a scheme.
constexpr int UI_SCHEME_USER_COLORS = 8;
constexpr int UI_SCHEME_WINDOW_COLORS = 29;

DBHandle _ui_krn_color_scheme_add(const char* name);
DBHandle _ui_krn_color_scheme_by_name(const char* name);
/// Copies the flags and the colours (into room for 8 and 29) that are asked for.
int _ui_krn_color_scheme_get(DBHandle scheme, int* flags, int* user, int* window);
int _ui_krn_color_scheme_set(DBHandle scheme, int flags, const int* user, const int* window);
int _ui_krn_color_scheme_delete(DBHandle scheme);
/// The schemes sorted by name ignoring case, with their key names (not
/// copies), in new getmem blocks (freed here when not asked for); 0.
int _ui_krn_color_scheme_list(int* count, DBHandle** schemes, const char*** names);
