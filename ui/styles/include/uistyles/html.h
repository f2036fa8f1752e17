// HTML: what a caller gives the renderer, the rendering state handed from
// element to element, and the readers of attribute values and text between
// tags (colours, lengths, alignments, list markers, font sizes, the STYLE
// attribute, charsets, entities). Readers return 0 and store the value
// when the text was understood, else -1 and leave the target alone.
// Main thread only.
#pragma once

#include <cstdint>

#include "plat/types.h"
#include "uikernel/db.h"
#include "uistyles/markup.h"
#include "uistyles/styles.h"

// Run flags of HTML text.
constexpr uint32_t UI_HTML_ITALIC = 0x4;
constexpr uint32_t UI_HTML_BOLD = 0x8;
constexpr uint32_t UI_HTML_SUPER = 0x1000;
constexpr uint32_t UI_HTML_SUB = 0x2000;
constexpr uint32_t UI_HTML_STRIKE = 0x4000;
constexpr uint32_t UI_HTML_UNDERLINE = 0x8000;

/// Font style words: 8 bold, 4 italic.
constexpr uint32_t UI_HTML_FONT_BOLD = 0x8;
constexpr uint32_t UI_HTML_FONT_ITALIC = 0x4;

/// Charsets: 0 unspecified, 1 UTF-8, 2 wide text; any other value is a
/// code page (an encoding row of the text layer).
struct ui_html_params_t {
  int32_t scale;  // percent; 100 unscaled
  int32_t style;
  int32_t style_part;
  int32_t style_state;
  int32_t margin[4];  // left, top, right, bottom; negative: 10
  ui_color_t text_color;
  ui_color_t background;
  ui_color_t link_color;
  DBHandle base_font;
  const char* face;  // null: the base font's face
  double point_size;
  uint32_t font_style;
  int32_t size_index;  // 0 to 14, 7 normal
  const char* image_dir;
  int32_t image_load_flag;
  int32_t charset;
  uint32_t run_flags;
  int32_t image_valign;
};

/// The caller's parameters and the working fields of one element's content.
struct ui_html_state_t {
  ui_html_params_t p;
  DBHandle font;  // DB_HANDLE_ERROR: to be made again
  int32_t align;   // -1 none, 0 left, 1 right, 2 centre
  int32_t valign;  // -1 none, 0 baseline, 1 line middle, 2 middle, 3 top, 4 bottom
  int32_t wrap;
  int32_t inline_open;
  int32_t block_has_content;
  int32_t preformatted;
  const char* id;
  const char* name;
  const char* href;
  const char* title;
  const char* onmousemove;
  const char* onclick;
  const char* oncontextmenu;
};

/// The font sizes of the size indexes 0 to 14 (7 is normal).
extern const int ui_html_font_sizes[15];

int _ui_html_read_color(const char* text, ui_color_t* colour);
/// The largest number of pixels a page can give a size, a border, a gap or
/// a margin: sums over a table's columns stay within an int.
inline constexpr int UI_HTML_MAX_PIXELS = 32767;
/// Pixels, or minus the number for a percentage (at most UI_HTML_MAX_PIXELS).
int _ui_html_read_length(const char* text, int* length);
int _ui_html_read_align(const char* text, int* align);
int _ui_html_read_valign(const char* text, int* valign);
int _ui_html_read_list_type(const char* text, int* type);
/// The marker of item number of a list of that type, in a buffer the next
/// call overwrites.
const WCHAR* _ui_html_marker_text(int type, int number);
int _ui_html_read_font_size(const char* text, int* index);
/// The state's font, made when the cached one is DB_HANDLE_ERROR.
DBHandle _ui_html_font(ui_html_state_t* state);
/// 0 exactly when the font style changed.
int _ui_html_read_font_style(const char* text, uint32_t* font_style, uint32_t* run_flags);
int _ui_html_read_font_weight(const char* text, uint32_t* font_style, uint32_t* run_flags);
int _ui_html_read_text_decoration(const char* text, uint32_t* font_style, uint32_t* run_flags);
/// STYLE, ID, TITLE and the three scripts of an element into the state.
void _ui_html_read_style_attributes(const ui_markup_node_t* element, ui_html_state_t* state);
int _ui_html_find_charset(const char* name, int* code);
/// A new wide text (freemem) of narrow text in the state's charset.
WCHAR* _ui_html_text_to_wide(const ui_html_state_t* state, const char* text);
/// Entities decoded and white space folded: text itself when nothing
/// changes, else a new text (freemem).
WCHAR* _ui_html_decode_text(const WCHAR* text);
