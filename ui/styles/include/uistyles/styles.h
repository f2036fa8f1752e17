// Visual styles: the parts a component draws, the record every style
// fills, the data of data-driven styles, the entry points that components
// call and the style manager that keeps the style list. Main thread only.
//
// Part names, margins, part sizes, whether a part is defined, covers its
// rectangle or is flat, and transition durations are asked through the
// forwarders of uikernel/styles_upcalls.h, whose rows this layer installs.
//
// A query runs over three levels: the component's style, style 0 (the
// style chosen at start) and the built-in default record; when none of
// them answers, the entry point's hard-coded default stands.
#pragma once

#include <cstdint>
#include <vector>

#include "plat/gdi.h"
#include "uikernel/db.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/graphics.h"
#include "uiplatform/theme.h"

constexpr int UI_STYLE_PARTS = 238;
constexpr int UI_STYLE_STATES = 11;

/// Colours are toolkit colour values: -1 unset, 255 transparent.
using ui_color_t = int;

/// The properties of one part of a data-driven style.
struct ui_style_part_t {
  int32_t fg[UI_STYLE_STATES];
  int32_t bg[UI_STYLE_STATES];
  int32_t shadow[UI_STYLE_STATES];
  DBHandle image[UI_STYLE_STATES];     // glyph, DB_HANDLE_ERROR unset
  DBHandle bg_image[UI_STYLE_STATES];  // DB_HANDLE_ERROR unset
  int32_t offset[UI_STYLE_STATES][2];
  int32_t duration[UI_STYLE_STATES];
  int32_t size[2];
  int32_t sizing_margins[4];
  int32_t content_margins[4];
  int32_t image_margins[4];
  int32_t image_position;
  char* font;  // owned
  struct derived_font {
    DBHandle base, font;
    int flags;
  };
  std::vector<derived_font>* fonts;  // owned cache, sorted by base
  int32_t sizing_type;
};

/// The entries of a data-driven style; entry i belongs to the part whose
/// part-map cell holds i.
struct ui_style_data_t {
  std::vector<ui_style_part_t> entries;
};

struct ui_style_t;
using ui_sdata = ui_style_data_t*;
using ui_smap = const int*;

/// The 22 methods of a style. Each answers -1 when the style does not
/// define the answer.
struct ui_style_methods_t {
  int (*part_defined)(ui_sdata, ui_smap, int part, int state);
  int (*part_opaque)(ui_sdata, ui_smap, int part, int state, int* out);
  int (*part_flat)(ui_sdata, ui_smap, int part, int state, int* out);
  int (*border_widths)(ui_sdata, ui_smap, int part, int* out);
  int (*content_margins)(ui_sdata, ui_smap, int part, int* out);
  int (*image_margins)(ui_sdata, ui_smap, int part, int* out);
  int (*part_size)(ui_sdata, ui_smap, int part, int* out);
  int (*image_size)(ui_sdata, ui_smap, int part, const char* name, int flags, int* out);
  int (*text_extent)(ui_sdata, ui_smap, int part, DBHandle font, const WCHAR* text, int length, int flags, int* out);
  int (*part_font)(ui_sdata, ui_smap, int part, DBHandle* font);
  int (*content_offset)(ui_sdata, ui_smap, int part, int state, int* out);
  int (*foreground_color)(ui_sdata, ui_smap, int part, int state, int* out);
  int (*background_color)(ui_sdata, ui_smap, int part, int state, int* out);
  int (*part_image)(ui_sdata, ui_smap, int part, int state, DBHandle* out);
  int (*appearance_changes)(ui_sdata, ui_smap, int part, int state, int new_part, int new_state, int* out);
  int (*transition_duration)(ui_sdata, ui_smap, int part, int state, int new_part, int new_state, int* out);
  int (*hit_test)(ui_sdata, ui_smap, int part, int state, const ui_rect_t* rect, const ui_point_t* point, int* out);
  int (*window_region)(ui_sdata, ui_smap, int part, int state, const ui_rect_t* rect, HRGN* out);
  int (*window_shape)(HWND window, ui_sdata, ui_smap, int part, int state, const ui_rect_t* rect);
  int (*draw_part)(ui_gc_t* gc, ui_sdata, ui_smap, int part, int state, int mode, const ui_rect_t* rect, HRGN clip);
  int (*draw_image)(ui_gc_t* gc, ui_sdata, ui_smap, int part, int state, const char* name, int flags,
                    const ui_rect_t* rect);
  int (*draw_text)(ui_gc_t* gc, ui_sdata, ui_smap, int part, int state, DBHandle font, const WCHAR* text, int flags,
                   const ui_rect_t* rect);
};

struct ui_style_t {
  ui_style_methods_t methods;
  ui_style_data_t* data;
  const int* map;
  const char* name;
  int user;
  int in_use;
  uint32_t fingerprints[2];  // of the search paths under which the file failed
};

// ---- Names ---------------------------------------------------------------------------

const char* _ui_style_part_name(int part);
const char* _ui_style_state_name(int part, int state);
/// The value of a state name (the low byte is the state), -1 when unknown.
int _ui_style_state_by_name(const char* name);
/// The code of a property name (the low byte is the property), -1 when unknown.
int _ui_style_property_by_name(const char* name);
int _ui_style_state_is_disabled(int part, int state);

// ---- Records and data ----------------------------------------------------------------

/// The shared identity part map.
const int* _ui_style_identity_map();
/// The method table every data-driven style copies.
const ui_style_t& _ui_style_data_methods();
/// The record whose every method answers "not defined", named "No Graphics".
const ui_style_t& _ui_style_no_graphics();
ui_style_data_t* _ui_style_new_data();
void _ui_style_free_data(ui_style_data_t* data);
int _ui_style_make_record(ui_style_t* record, ui_style_data_t* data, const int* map, const char* name, int user);
/// A new map (delete[]), or null when 237 or more parts are defined.
int* _ui_style_compact_data(ui_style_data_t* data, const uint8_t* defined);
void _ui_style_shrink_images(ui_style_data_t* data);
ui_style_data_t* _ui_style_default_data();
ui_style_data_t* _ui_style_classic_data();
/// The built-in default record, or null before the first set-up.
const ui_style_t* _ui_style_default_record();
int _ui_style_fit_borders(const ui_rect_t* rect, const int* wanted, int* out);

// ---- Services of the built-in styles --------------------------------------------------

/// The {width, height} of a top-level window's title-bar element (2
/// minimize, 3 maximize, 4 help, 5 close; 0 and 1 as the window system has
/// them) as hidden windows show it; what was measured last when the window
/// system reports it empty, {0, 0} when never measured. Index -1 forgets
/// the sizes and destroys the hidden windows.
void _ui_caption_button_size(int index, int* size);
/// The application window's handler of desktop-composition changes: the
/// caption sizes are measured again and the colours count as changed.
LRESULT _uint_caption_composition_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// The average HLS saturation (0 to 1) of the pixels of rect, 0 for an
/// empty rectangle.
double _ui_style_region_saturation(HDC dc, const RECT* rect);
/// Gives every pixel of rect the hue of colour (a colour-table index or an
/// RGB value), keeping its lightness and saturation; a grey, -1 and 255
/// change nothing.
void _ui_style_tint_region(HDC dc, const RECT* rect, ui_color_t colour);

/// The theme handle of a part's row of the native theme style, opened on
/// first use on a hidden "Themes" window and shared by the rows of its
/// class; null when it cannot be opened (not tried again), the unopened
/// mark (-1) while themes are off.
HTHEME _ui_theme_open(int part);
/// The "Themes" windows' procedure: their end closes their rows' handles,
/// a theme change ends them.
LRESULT _uint_themes_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// The part whose theme row serves a toolkit part in a state: checked
/// toggle and split buttons take the tool-bar buttons' rows.
void _ui_style_theme_state(int* part, int state);

// ---- Drawing -------------------------------------------------------------------------

int _ui_style_draw_part(ui_gc_t* gc, int index, int part, int state, const ui_rect_t* rect, const ui_rect_t* clip,
                        const ui_rect_t* excluded);
int _ui_style_draw_part_alt(ui_gc_t* gc, int index, int part, int state, const ui_rect_t* rect,
                            const ui_rect_t* clip, const ui_rect_t* excluded);
int _ui_style_draw_core(ui_gc_t* gc, int index, int part, int state, int mode, const ui_rect_t* rect, HRGN clip);
int _ui_style_draw_labeled(ui_gc_t* gc, int index, int part, int state, const char* name, int flags,
                           const ui_rect_t* rect);
/// Draws an image in the disabled look of a colour at rect.
int _ui_style_draw_disabled_image(ui_gc_t* gc, DBHandle image, const ui_rect_t* rect, int flags, int colour);
int _ui_style_window_shape(HWND window, int index, int part, int state, const ui_rect_t* rect);
int _ui_style_draw_label(ui_gc_t* gc, int index, int part, int state, DBHandle font, const WCHAR* text, int flags,
                         const ui_rect_t* rect);

// ---- Queries -------------------------------------------------------------------------

int _ui_style_has_part_state(int index, int part, int state);
int _ui_style_get_border_widths(int index, int part, int* out);
int _ui_style_content_rect(int index, int part, const ui_rect_t* rect, ui_rect_t* out);
int _ui_style_outer_rect(int index, int part, const ui_rect_t* rect, ui_rect_t* out);
int _ui_style_image_size(int index, int part, const char* name, int flags, int* out);
int _ui_style_measure_text(int index, int part, DBHandle font, const WCHAR* text, int length, int flags, int* out);
DBHandle _ui_style_get_font(int index, int part, DBHandle font);
int _ui_style_get_content_offset(int index, int part, int state, int* out);
ui_color_t _ui_style_get_text_color(int index, int part, int state);
ui_color_t _ui_style_get_background_color(int index, int part, int state);
DBHandle _ui_style_get_part_image(int index, int part, int state);
int _ui_style_state_change_visible(int index, int part, int state, int new_part, int new_state);

// ---- The list ------------------------------------------------------------------------

const char* _ui_style_record_name(int index);
const char* _ui_style_name(int index);
int _ui_style_names(char*** out);
int _ui_style_lookup(const char* name);
int _ui_style_image_names(int index, char*** out);
int _ui_style_unload_named(const char* name);
int _ui_style_count();
/// The record at index, null without one.
const ui_style_t* _ui_style_at(int index);

// ---- Components ----------------------------------------------------------------------

int _ui_comp_load_style(DBHandle component);
int _ui_comp_load_named_style(DBHandle component, const char* name);
int _ui_comp_set_style_part(DBHandle component);

// ---- The manager ---------------------------------------------------------------------

int _ui_style_init(int look_and_feel);
int _ui_style_load_file(const char* path, int prefix, int search_id, const char* text);
int _ui_style_unload(int index);
int _ui_style_hit_test(int index, int part, int state, const ui_rect_t* rect, const ui_point_t* point);
int _ui_style_set_user_file(const char* path);
int _ui_style_set_prefixes(int count, const char* const* names, const char* const* prefixes);
int _ui_style_update_prefix_index();
int _ui_style_resource_search();
void _ui_style_sync_colors();
void _ui_style_sync_fonts();
/// Forgets the list and every loaded style (tests and the toolkit's end).
void _ui_style_terminate();
