// The kernel's upcalls to the styles, images and rich text (see
// uikernel/upcalls.h): the image database, which the kernel and the
// resource manager reach through forwarders that carry the image layer's
// function names.
#pragma once

#include "uikernel/db.h"
#include "uikernel/upcalls.h"

/// The states of a style part, as captions and parts are drawn in.
enum : int {
  UI_STATE_NORMAL = 0,
  UI_STATE_HOT = 1,
  UI_STATE_PRESSED = 2,
  UI_STATE_FOCUSED = 3,
  UI_STATE_DISABLED = 4,
  UI_STATE_READ_ONLY = 5,
  UI_STATE_SELECTED = 6,
  UI_STATE_HOVER = 7,
  UI_STATE_CHECKED_DISABLED = 8,
  UI_STATE_ACTIVATED = 9,
  UI_STATE_CHECKED_ACTIVATED = 10,
};

/// A caption: the label, image and look that the caption functions lay out
/// and draw for a component; rectangles are (x, y, width, height).
struct ui_caption_t {
  const char16_t* label;
  const char* image;
  int image_fg, image_bg;
  DBHandle font;
  int accelerator;
  int alignment_code;  // the label alignment code (ButtonAlignment)
  int alignment;
  int token_start, token_end;
  int symbol_count;
  char* const* symbol_names;
  char* const* symbol_images;
  int foreground, background;
  int style, part, state;
  int margins[4];   // left, top, right, bottom
  int default_margin;  // on every side when all four margins are 0
  // Between image and text side by side, and one above the other; a
  // negative gap is a size scaled on first use.
  int gaps[2];
  int menu_pos[5];  // column positions inside a menu
  int wrap_width;
  int rect[4];          // the area drawn into
  int width, height;    // laid out: the space the caption needs
  int text_width, text_height;
  int image_width, image_height;
};

/// Called on each frame change of a watched image with its two arguments;
/// nonzero lets the next watcher run.
using ui_image_frame_fn = int (*)(void* a1, void* a2);

#define UI_STYLES_UPCALL_LIST(X) \
  X(int, _ui_image_load, (const char* name, int path), (name, path), UI_NEUTRAL(ui_neutral_image_load)) \
  X(int, _ui_image_has_alpha, (const char* name, int path), (name, path), UI_NEUTRAL(ui_neutral_image_has_alpha)) \
  /* Cursors of the back end (window objects, the program-wide cursor). */ \
  X(int, _ui_cursor_load, (const char* name, int flags), (name, flags), UI_NEUTRAL(ui_neutral_cursor_load)) \
  X(void*, _ui_cursor_by_name, (const char* name), (name), UI_NEUTRAL(ui_neutral_cursor_by_name)) \
  X(int, _ui_image_hot_spot, (const char* name), (name), UI_NEUTRAL(ui_neutral_image_hot_spot)) \
  /* Native objects handed over to a caller, and made anew after colour changes. */ \
  X(int, _ui_image_take_natives, (const char* name, void** image, void** mask, void** extra), \
    (name, image, mask, extra), UI_NEUTRAL(ui_neutral_take_natives)) \
  X(int, _ui_image_refresh, (), (), UI_NEUTRAL(ui_neutral_image_refresh)) \
  /* Captions and style parts of the basic components. */ \
  X(int, _ui_style_part_by_name, (const char* name), (name), UI_NEUTRAL(ui_neutral_part_by_name)) \
  X(int, _ui_caption_layout, (ui_caption_t * caption, int flags), (caption, flags), \
    UI_NEUTRAL(ui_neutral_caption_layout)) \
  X(int, _ui_caption_draw, (void* gc, ui_caption_t* caption, int flags), (gc, caption, flags), \
    UI_NEUTRAL(ui_neutral_caption_draw)) \
  X(int, _ui_style_draw_part, \
    (void* gc, int style, int part, int state, const int* rect, const int* clip, void* excluded), \
    (gc, style, part, state, rect, clip, excluded), UI_NEUTRAL(ui_neutral_draw_part)) \
  X(int, _ui_style_get_margins, (int style, int part, int* margins), (style, part, margins), \
    UI_NEUTRAL(ui_neutral_margins)) \
  X(int, _ui_style_defines_part, (int style, int part, int state), (style, part, state), \
    UI_NEUTRAL(ui_neutral_defines)) \
  X(int, _ui_style_window_shape, (void* window, int style, int part, int state, const int* rect), \
    (window, style, part, state, rect), UI_NEUTRAL(ui_neutral_window_shape)) \
  X(int, _ui_style_get_part_size, (int style, int part, int* size), (style, part, size), \
    UI_NEUTRAL(ui_neutral_part_size)) \
  X(int, _ui_style_part_flag, (int style, int part, int state), (style, part, state), \
    UI_NEUTRAL(ui_neutral_part_flag)) \
  X(int, _ui_style_get_int, (int style, int part, int property), (style, part, property), \
    UI_NEUTRAL(ui_neutral_get_int)) \
  X(int, _ui_style_part_background, (int style, int part, int state), (style, part, state), \
    UI_NEUTRAL(ui_neutral_part_background)) \
  X(DBHandle, _ui_style_get_metric, (int style, int part, DBHandle font), (style, part, font), \
    UI_NEUTRAL(ui_neutral_metric)) \
  X(int, _ui_style_transition_duration, (int style, int from_part, int from_state, int to_part, int to_state), \
    (style, from_part, from_state, to_part, to_state), UI_NEUTRAL(ui_neutral_transition)) \
  X(int, _ui_style_transition_duration2, (int style, int from_part, int from_state, int to_part, int to_state), \
    (style, from_part, from_state, to_part, to_state), UI_NEUTRAL(ui_neutral_transition)) \
  /* HTML captions: pointer actions offered to the HTML shown, and the \
     collection of link areas around a drawing. */ \
  X(int, _ui_html_handle_event, (DBHandle component, int action, int x, int y), (component, action, x, y), \
    UI_NEUTRAL(ui_neutral_html_event)) \
  X(int, _ui_html_clear_hover, (int x, int y), (x, y), UI_NEUTRAL(ui_neutral_html_clear_hover)) \
  X(int, _ui_html_reset_paint_flag, (), (), UI_NEUTRAL(ui_neutral_image_refresh)) \
  /* Frame changes of animated images (the basic components). */ \
  X(int, _ui_image_watch, (const char* name, ui_image_frame_fn callback, void* a1, void* a2), \
    (name, callback, a1, a2), UI_NEUTRAL(ui_neutral_image_watch)) \
  X(int, _ui_image_unwatch, (const char* name, ui_image_frame_fn callback, void* a1, void* a2), \
    (name, callback, a1, a2), UI_NEUTRAL(ui_neutral_image_watch))

/// The image layer's rows as the kernel and the resource manager reach them.
struct ui_styles_upcalls {
  UI_STYLES_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_styles_upcalls)

// _ui_image_load (image name, search path id): makes sure the image is in
// the image database, reading its file along the search path; 0, or -1 when
// it could not be loaded; neutral: there is no image database, -1.
// _ui_image_has_alpha (image name, search path id): loads the image when it
// is not loaded yet; 1 when it has transparent pixels, else 0; neutral: 0.
// _ui_cursor_load (image name, load flags): loads the image as a cursor; 0,
// or -1 when it is no cursor; neutral: there is no image, -1.
// _ui_cursor_by_name (image name): the image's native cursor (HCURSOR);
// neutral: the system's arrow.
// _ui_image_hot_spot (image name): the image's hot spot as a pixel index
// (row by row), -1 when it has none; neutral: -1.
// _ui_image_take_natives (image name, native image, mask and extra object
// out, each may be null): makes the image's own native objects, hands each
// one asked for to the caller (who frees it) and frees the others; 0, or -1
// for an unknown or missing image; neutral: no image database, -1.
// _ui_image_refresh (): after a change of colours, the native objects of
// images that follow the colour table are made anew on their next drawing;
// neutral: nothing to refresh, 0.
// _ui_style_part_by_name (part name): the style part's id, -1 for an
// unknown name; neutral: the ids of the parts the basic components name.
// _ui_caption_layout (caption, caption flags): lays the caption out and
// stores the space it needs; neutral: the label measured in its font
// (UI_CAPTION_MEASURE_TEXT, below), no image.
// _ui_caption_draw (graphic context, caption, caption flags): draws it;
// neutral: nothing drawn, 0.
// _ui_style_draw_part (graphic context, style, part, state, rectangle, clip
// rectangle or null, excluded region or null): 0 or an error code;
// neutral: nothing drawn, 0.
// _ui_style_get_margins (style, part, left/top/right/bottom out); neutral 0s.
// _ui_style_defines_part (style, part, state); neutral 0.
// _ui_style_window_shape (top-level window, style, part, state: 7 for the
// overlay plane, rectangle x/y/width/height of the whole window at origin
// 0, 0, never frame margins): shapes the window like the style's part at
// that size; 0, neutral -1 (no shape).
// _ui_style_get_part_size (style, part, width/height out): 0 when the part
// has a natural size; neutral -1.
// _ui_style_part_flag (style, part, state): the part covers its rectangle;
// neutral 1. _ui_style_get_int (style, part, property); neutral 0.
// _ui_style_part_background (style, part, state): the colour index the
// style gives the part's background; neutral: the style gives none, -1.
// _ui_style_get_metric (style, part, default font): the part's font;
// neutral the default.
// _ui_style_transition_duration and ..._duration2 (style, from part and
// state, to part and state); neutral 0.
// _ui_html_handle_event (component, action code, x, y): the HTML the
// component last drew follows the pointer (Move 12, LButtonArm 13,
// RButtonArm 21, Enter 39, Exit 40); nonzero when it delivered an action
// with a bound callback, so that the component drops the pointer action;
// neutral: no HTML shown, 0. _ui_html_clear_hover (x, y: the drawing
// context's origin, negated) opens the collection of the link areas of the
// HTML drawn next, _ui_html_reset_paint_flag () closes it; neutral 0.
// _ui_image_watch and _ui_image_unwatch (image name, callback, component,
// null): add or drop a callback that an animated image calls on each frame
// change; -1 for an empty name; neutral: no image animates, 0.

/// The neutral caption layout measures the label through this function,
/// which the back end sets (text width and height of a wide text in a
/// font; 0 or -1); without it the label has no size.
using ui_caption_measure_fn = int (*)(DBHandle font, const char16_t* text, int* width, int* height);
void _ui_caption_set_measure(ui_caption_measure_fn fn);
#define UI_STYLES_UPCALL_DECL(result, name, params, args, fallback) result name params;
UI_STYLES_UPCALL_LIST(UI_STYLES_UPCALL_DECL)
#undef UI_STYLES_UPCALL_DECL
