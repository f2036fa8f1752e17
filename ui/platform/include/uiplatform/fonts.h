// Fonts: the installed families and the system font roles in the kernel's
// font database (uikernel/fonts.h), font descriptions ("arial, bold, +2")
// resolved against a base font, and the measures of a font. A font is an
// entry key of that database; DB_HANDLE_ERROR is no font. Main thread only.
#pragma once

#include "plat/gdi.h"
#include "uikernel/db.h"

/// Style bits beyond uikernel/fonts.h's: a style is given; drawing only.
constexpr int UI_FONT_STYLE_GIVEN = 0x1;
constexpr int UI_FONT_STRIKEOUT = 0x4000;
constexpr int UI_FONT_UNDERLINED = 0x8000;

/// One row of the role table; the table ends with role 100.
struct ui_font_role_t {
  int role;
  DBHandle font;
};
/// The roles in order: default, menu, desktop, popuphelp, message,
/// titlebar, fixed.
ui_font_role_t* _ui_font_system_fonts();

/// Fills the database from the installed fonts and sets the roles: 0, or
/// -1 with "Failed to initialize system dependent fonts".
int _ui_font_init_system();
/// Fills the role table again after a change of the system's settings and
/// sets every role as _ui_font_init_system does; 0 also when the table
/// cannot be filled (nothing changes then).
int _ui_font_reload_system();
/// Applies the role's override to font, gives it a native font and makes
/// it the role's font: 0 or -1.
int _ui_font_refresh_system(int role, DBHandle font);
/// Destroys every native font of the database once; the role table is reset.
void _ui_font_terminate();
/// The role's font with its override (UI_<ROLE>_FONT, the host's
/// get_dialog_<role>_font) or its scaled size applied.
DBHandle _ui_font_role_override(int role, DBHandle font);

/// The entry of the first family of the comma-separated name list that
/// matches (exactly; else the first containing a name; else the fallback of
/// the last) for the style and size, with a native font.
DBHandle _ui_font_find(const char* names, int style, double size);
/// The family's best entry for style and size, with a native font.
DBHandle _ui_font_open(const char* family, int style, double size);
/// The font a description names relative to base; the underline and
/// strikeout bits in *decoration (may be null).
DBHandle _ui_font_resolve(DBHandle base, const char* description, int* decoration);
/// font itself when nothing changes, else the font of the changed triple.
DBHandle _ui_font_derive(DBHandle font, const char* name, int style, double size);
/// The style word with the style words of text applied ("bold", "-italic"
/// ...), 0x1 set; 0 when text names none.
int _ui_font_parse_style(int style, const char* text);
/// 0 and the family name (a static buffer), style word and size; -1 for no font.
int _ui_font_get_info(DBHandle font, const char** name, int* style, double* size);

/// A component's font: _Font, resolved from its FontClass role and its
/// FontName, FontStyle and FontSize (arguments: null, 0 and 0 take the
/// component's own). 1 when _Font changed, else 0.
int _ui_comp_update_font(DBHandle component, const char* name, int style, double size);
/// Resolves the component's _Font again from scratch (its FontSize scaled
/// with the display unless it is HighDPIEnabled); 0.
int _ui_comp_reset_font(DBHandle component);
/// _ui_font_get_info of the component's _Font; -1 when it has none.
int _ui_comp_font_info(DBHandle component, const char** name, int* style, double* size);
/// The attribute hooks of the font attributes.
int _ui_font_attr_changed(DBHandle component);
int _ui_font_attr_reset(DBHandle component);

/// The font's measures, taken once: 0; -1 for no font.
int _ui_font_get_metrics(DBHandle font, int* char_width, int* line_height);
int _ui_font_height(DBHandle font);
int _ui_font_char_width(DBHandle font);
int _ui_font_ascent(DBHandle font);
int _ui_font_descent(DBHandle font);
/// The entry of a native font (described by the back end, in the character
/// set of the current language), given that object when it has none.
DBHandle _ui_font_from_native(void* native);
/// The entry of a system font's description (a LOGFONTW): made from the
/// description with its own native font, or fallback when none can be made.
DBHandle _ui_font_from_system_font(DBHandle fallback, const char* name,
                                   const LOGFONTW* description);
/// The entry's native font, made when missing; null without graphics.
void* _ui_font_native(DBHandle font);

/// The character-set code (top byte of a style word) of a language: the
/// row behind the kernel's _ui_font_charset_for_language.
unsigned _uint_font_charset_for_language(int language);

/// The font dialog's lists (the kernel's global operations): the sorted
/// family names (a getmem array of getmem texts), the family's distinct
/// style words (ints) and the distinct sizes (doubles) of its entries of a
/// style text (null or "" for every style; entries for any style count),
/// ascending, each in a new getmem block in *list.
int _ui_font_list_names(int* count, void* list);
int _ui_font_list_styles(const char* family, int* count, void* list);
int _ui_font_list_sizes(const char* family, const char* style, int* count, void* list);
