// Styled text: plain wide text plus a chain of runs giving each stretch its
// style, the markup and RTF forms components store it in, and the text
// information a component hands to every rich-text operation. Main thread
// only.
#pragma once

#include <cstdint>

#include "plat/gdi.h"
#include "plat/types.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uistyles/styles.h"

// Run flags.
constexpr uint32_t UI_RUN_BOLD = 0x01;
constexpr uint32_t UI_RUN_ITALIC = 0x02;
constexpr uint32_t UI_RUN_UNDERLINE = 0x04;
constexpr uint32_t UI_RUN_STRIKE = 0x08;
constexpr uint32_t UI_RUN_SUPER = 0x10;
constexpr uint32_t UI_RUN_SUB = 0x20;
constexpr uint32_t UI_RUN_CAPS = 0x40;
constexpr uint32_t UI_RUN_IMAGE = 0x80;
/// Presence bit of user value i (1 to 8).
constexpr uint32_t ui_run_user_bit(int i) { return 0x10000u << (i - 1); }

/// One run: the style of length characters (0 or less: the rest of the
/// text). Colours are RGB values with bit 24 set, -1 none. A user value is
/// meaningful only while its presence bit is set (it is 0 otherwise).
struct ui_text_run_t {
  ui_color_t foreground;
  ui_color_t background;
  uint32_t flags;
  uint32_t user[8];
  int32_t length;
  ui_text_run_t* next;
};

/// The decoration of a text: value tokens, keywords, word delimiters, runs.
struct ui_text_decor_t {
  WCHAR value_char;
  ui_color_t value_color;
  int32_t keyword_count;
  const WCHAR* const* keywords;
  const ui_color_t* keyword_fg;  // may be null; -1 entries: the run's own
  const ui_color_t* keyword_bg;
  uint8_t delimiters[128];
  ui_text_run_t* runs;
};

/// What a component tells the rich-text operations about its text.
struct ui_text_info_t {
  WCHAR token_start;  // 0: no tokens
  WCHAR token_end;
  int32_t symbol_count;  // entries of both symbol lists
  const char* const* symbol_names;
  const char* const* symbol_images;
  int32_t color_switch;  // negative: run, keyword and value colours are not applied
  int32_t caret;
  int32_t style;
  int32_t style_part;  // -1: the plain text functions
  int32_t style_state;
  ui_text_decor_t* decor;
};

/// The plain default style: no colours, no flags, no user values.
ui_text_run_t ui_run_plain();

/// Runs to markup or RTF: out receives a new text (freemem). previous_inout
/// holds the style before the text (null: the plain default) and receives
/// the last run whose style was written. Without runs out is a copy of the
/// text and *previous_inout becomes null. 0, or -1 for a null text or out.
int _ui_runs_to_markup(const WCHAR* text, const ui_text_info_t* info, const ui_text_run_t* runs,
                       const ui_text_run_t** previous_inout, WCHAR** out);
int _ui_runs_to_rtf(const WCHAR* text, const ui_text_info_t* info, const ui_text_run_t* runs,
                    const ui_text_run_t** previous_inout, WCHAR** out);
/// Markup or RTF to plain text (out, a new text) and runs: first_run (may be
/// null: styles are dropped) seeds the style and receives the first run;
/// the further runs are new (_ui_runs_free); the last has length 0 and goes
/// to last_run_out (may be null). 0, or -1 for a null text or out.
int _ui_markup_to_runs(const WCHAR* text, const ui_text_info_t* info, ui_text_run_t* first_run,
                       ui_text_run_t** last_run_out, WCHAR** out);
int _ui_rtf_to_runs(const WCHAR* text, const ui_text_info_t* info, ui_text_run_t* first_run,
                    ui_text_run_t** last_run_out, WCHAR** out);
/// kind 1 the RTF form, any other the markup form; -1 for a null text or out.
int _ui_rich_text_write_as(const WCHAR* text, int kind, const ui_text_run_t* runs,
                           const ui_text_run_t** previous_inout, WCHAR** out);
int _ui_rich_text_read_as(const WCHAR* text, int kind, ui_text_run_t* first_run,
                          ui_text_run_t** last_run_out, WCHAR** out);
/// Frees the pointed-to run and all after it and clears the pointer: 0, or
/// -1 for a null address.
int _ui_runs_free(ui_text_run_t** list);
/// The colour of count (2, 3, 4 or 6) hexadecimal digits, or -1.
ui_color_t _ui_color_from_hex(const WCHAR* digits, int count);
/// At most 8 hexadecimal digits (fewer at the text's end): 0, or -1.
int _ui_hex_parse(const WCHAR* digits, int count, uint32_t* value_out);

// ---- Direction -------------------------------------------------------------------------

/// The direction changes of the text's first line: their count, and in
/// *changes (relocmem; the caller frees it) the positions where the
/// direction switches, starting from the base (right to left with text flag
/// 0x04). With numbers_count, the numbers inside right-to-left stretches
/// as (start, length) pairs in *numbers (relocmem), twice their count in
/// *numbers_count. Nothing with text flag 0x08.
int _ui_bidi_analyze(const WCHAR* text, const ui_text_info_t* info, int text_flags, int** changes,
                     int* numbers_count, int** numbers);
/// 1 and the first line in visual order in *text_out (freemem) with its
/// runs in *runs_out (may be null; none when the text has none), or 0 when
/// nothing moves.
int _ui_bidi_reorder(const WCHAR* text, const ui_text_info_t* info, int text_flags, WCHAR** text_out,
                     ui_text_run_t** runs_out);

// ---- Elements of a line ------------------------------------------------------------------

constexpr int32_t UI_ELEM_TEXT = 0;
constexpr int32_t UI_ELEM_IMAGE = 1;
constexpr int32_t UI_ELEM_VALUE = 2;
constexpr int32_t UI_ELEM_KEYWORD = 3;

/// One piece of a line drawn in one style: text (owned), an image (an
/// owned name for an image run, else index into the symbols), a value
/// token (owned, without its delimiters) or a keyword (index).
struct ui_text_elem_t {
  WCHAR* text;
  char* image;
  int32_t index;
  int32_t kind;
  ui_text_run_t run;  // the style it takes (length and next unused)
};

/// The elements of one line (a new array in *elems): 0, or -1 with none.
int _ui_text_to_elems(const WCHAR* text, const ui_text_info_t* info, ui_text_elem_t** elems, int* count);
/// Frees the elements' own contents and the array, and clears the pointer.
void _ui_elems_free(ui_text_elem_t** elems, int count);
/// The characters of the source text an element stands for; -1 for an
/// unknown kind.
int _ui_elem_source_length(const ui_text_elem_t* elem, const ui_text_info_t* info);
/// Moves info's caret out of a value or symbol token and out of an image
/// run: towards the end when forward is non-zero. 0.
int _ui_text_skip_token(const WCHAR* text, ui_text_info_t* info, int forward);
/// count characters as native text in the shared narrow scratch buffer.
char* _ui_wstr_to_native_scratch(const WCHAR* text, int count);

// ---- Measuring elements --------------------------------------------------------------------

/// The font a run is drawn in: bold and italic set, superscript and
/// subscript at seven tenths of the size.
DBHandle _ui_run_font(DBHandle font, const ui_text_run_t* run);
/// The size of length characters (-1: all) of text in the run's style; a
/// superscript or subscript is never taller than its full-size text.
int _ui_run_text_extent(const WCHAR* text, int length, const ui_text_run_t* run, int text_flags, DBHandle font,
                        int style, int part, SIZE* size);
/// The size of a named image: 0, or -1 and 0 by 0.
int _ui_elem_image_size(const char* name, int style, int part, SIZE* size);
int _ui_elem_extent(const ui_text_elem_t* elem, const ui_text_info_t* info, int text_flags, DBHandle font,
                    SIZE* size);
/// One size per element in *sizes (a new array).
int _ui_elems_extent_list(const ui_text_elem_t* elems, int count, const ui_text_info_t* info, int text_flags,
                          DBHandle font, SIZE** sizes);
/// The line's width (the sum) and height (the largest, at least an "M"
/// when the line holds no text).
int _ui_elems_line_extent(const ui_text_elem_t* elems, const SIZE* sizes, int count, const ui_text_info_t* info,
                          DBHandle font, SIZE* size);
int _ui_elems_measure(const ui_text_elem_t* elems, int count, const ui_text_info_t* info, int text_flags,
                      DBHandle font, SIZE* size);
/// Shortens the line to width: the element where the width runs out
/// becomes text cut with dots, the ones after it are freed. 0.
int _ui_elems_truncate(ui_text_elem_t* elems, SIZE* sizes, int* count, const ui_text_info_t* info, int text_flags,
                       DBHandle font, int width);

// ---- Drawing elements ----------------------------------------------------------------------

/// Draws a measured line from origin (its right edge with text flag 0x04):
/// each element at the top (vertical alignment 3), bottom (4) or centre of
/// the line, whose height is at least the visible rectangle's (may be
/// null). The last element's result.
int _ui_elems_draw_line(const ui_text_elem_t* elems, const SIZE* sizes, int count, const ui_text_info_t* info,
                        int text_flags, DBHandle font, POINT origin, int vertical_alignment,
                        const ui_rect_t* visible, ui_gc_t* gc);

// ---- Measuring and drawing any text --------------------------------------------------------

/// Text flags of these operations besides uiplatform/textutil.h's: 0x20
/// the RTF form, 0x100 the markup form (HTML when it begins with the HTML
/// start tag), 0x20000 the caller's font even with a style part. Tab
/// layout: field j > 0 starts at tab stop j - 1, beyond the stops one tab
/// width further each; without stops at j tab widths (a negative width,
/// in average character widths, takes the next multiple after the
/// previous field, 0 follows it); UI_TEXT_TAB_GAP keeps the width free
/// after each field instead.
struct ui_html_doc_t;

/// The width and height of a text: 0, or -1 when nothing was measured.
int _ui_rich_text_extent(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
                         SIZE* size_out);
int _ui_rich_text_extent_tabbed(const WCHAR* text, const ui_text_info_t* info, int text_flags, int tab_count,
                                const int* tab_stops, int tab_width, DBHandle font, SIZE* size_out);
/// An HTML display tree of the text laid out for width (below 1: 65535),
/// released with _ui_html_destroy; null for a null text.
ui_html_doc_t* _ui_rich_text_html_doc(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
                                      int width);
/// Draws a text from the box's top-left corner (lines aligned against the
/// widest: horizontal alignment 1 right, 2 centre; vertical 3 top, 4
/// bottom, else centre); the box's width becomes the text's when that is
/// smaller. clip may be null. The last drawing's result.
int _ui_rich_text_draw(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font, ui_rect_t* box,
                       int horizontal_alignment, int vertical_alignment, const ui_rect_t* clip, ui_gc_t* gc);
int _ui_rich_text_draw_simple(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
                              ui_rect_t* box, int horizontal_alignment, int vertical_alignment, ui_gc_t* gc);
/// One line with tab layout at origin (box may be null); a text of several
/// lines goes to _ui_rich_text_draw with the box as clip. A field wider
/// than the room up to the next tab position is cut with dots; the part
/// after a backspace ends at that position.
int _ui_rich_text_draw_tabbed(const WCHAR* text, const ui_text_info_t* info, int text_flags, int tab_count,
                              const int* tab_stops, int tab_width, DBHandle font, POINT origin,
                              int horizontal_alignment, int vertical_alignment, const ui_rect_t* box, ui_gc_t* gc);
/// Lays an HTML text out for the box's width and places it there; the
/// box's width and height become the laid-out size.
int _ui_rich_text_draw_html(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
                            ui_rect_t* box, const ui_rect_t* clip, ui_gc_t* gc);
/// A new text (freemem) broken into lines that fit width, a styled text in
/// its own form; HTML unchanged. Tokens and image runs are never cut.
WCHAR* _ui_rich_text_wrap(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font, int width);
/// A new text (freemem) that fits width, cut with trailing dots (none when
/// the cut falls in an image), a styled text in its own form; HTML unchanged.
WCHAR* _ui_rich_text_truncate(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
                              int width);

// ---- Positions in a line ---------------------------------------------------------------------

/// Positions count the characters of the line (a token or an image run by
/// all of its characters) while offsets follow the line as shown, in
/// visual order, from its start.
/// The position under x: after a character or whole element when x is in
/// its right half.
int _ui_rich_text_index_at_x(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font, int x);
int _ui_rich_text_index_at_x_tabbed(const WCHAR* text, const ui_text_info_t* info, int text_flags, int tab_count,
                                    const int* tab_stops, int tab_width, DBHandle font, int x);
/// The offset at which a position begins.
int _ui_rich_text_x_of_index(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font,
                             int position);
int _ui_rich_text_x_of_index_tabbed(const WCHAR* text, const ui_text_info_t* info, int text_flags, int tab_count,
                                    const int* tab_stops, int tab_width, DBHandle font, int position);
/// The intervals the selection between two positions covers, sorted: their
/// count, and in *spans_out a shared array (valid until the next call) of
/// which x and width are set. Equal ends give 0.
int _ui_rich_text_selection_spans(const WCHAR* text, const ui_text_info_t* info, int text_flags, int tab_count,
                                  const int* tab_stops, int tab_width, DBHandle font, int start, int end,
                                  ui_rect_t** spans_out);
