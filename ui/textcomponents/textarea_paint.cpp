// Painting a TextArea in its style: the frame and the corner between the
// bars, the body, the visible rows with the selection, the Label as a
// placeholder of an empty field, and the caret; and the view state that
// tells whether a caret move needs more than the caret redrawn.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "textarea_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/styles_upcalls.h"
#include "uiresources/genclass_methods.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"
#include "uitextcomponents/textarea.h"

using namespace ta;

namespace {

// Paints a TextArea in layers and tells afterwards whether a caret move touched more than the
// caret. The background pass lays down the parent's background, the frame part and the corner; the
// text pass fills the inner area and draws the rows, then paints each selected stretch over its
// already drawn row. The caret is inverted on top, so it has to come after the text pass, and a
// second identical call takes it away again. Text and caret are placed from the same shadow,
// spacing, gap and scroll attributes, so a change to one calculation must be matched in the other.
constexpr int kStateNormal = 0, kStateDisabled = 4, kStateReadOnly = 5, kStateSelected = 6;
constexpr int kCornerPart = 93;
constexpr int kTransparent = 255, kPlaceholderColour = 23;
// Raster functions and the fill rule of the caret's flag.
constexpr int kCopy = 0, kInvert = 1, kWinding = 2;

// A negative colour means that none was found and 255 that nothing is to be painted; both may be
// handed to fill, which then does nothing.
bool opaque(int colour) { return colour >= 0 && colour != kTransparent; }

void fill(ui_gc_t* gc, int colour, int x, int y, int width, int height) {
  if (!opaque(colour) || width <= 0 || height <= 0) return;
  _ui_gr_set_foreground(gc, colour);
  _ui_gr_fill_rectangle(gc, 0, x, y, width, height);
}

// Style lookups answer with a negative number when the style has no such colour; 0 is a valid
// colour and is kept.
int style_colour(int found, int fallback) { return found >= 0 ? found : fallback; }

// The row's characters as drawn: with a wrapped row's break character,
// which the row's width does not count.
std::u16string shown_row(DBHandle c, const Lines& lines, int row) {
  std::u16string s = textarea_line_display_text(c, row);
  // A row that ends in a line feed loses it, while any other break character stays: with a length
  // of 2, "ab" plus a line feed is cut to "ab", but "ab" plus a space is drawn whole. Password
  // rows are left as they come.
  if (get(c, UI_password_Attr) == 0 && static_cast<int>(s.size()) > lines.length[row] &&
      s[static_cast<size_t>(lines.length[row])] == u'\n')
    s.resize(static_cast<size_t>(lines.length[row]));
  return s;
}

void draw_row(RunContext& rc, ui_gc_t* gc, const std::u16string& text, int colour, int x, int y,
              const ui_rect_t& box, int flags) {
  _ui_gr_set_foreground(gc, colour);
  // Reset before each draw, since the same run context serves all rows and both colour passes.
  rc.info.color_switch = -1;
  _ui_rich_text_draw_tabbed(text.c_str(), &rc.info, flags, 0, nullptr, kTabWidth, rc.font,
                            POINT{x, y}, 0, 0, &box, gc);
}

}  // namespace

// Settles the colours in steps, each overriding the one before: the control's own attributes, then
// the style, then the look, then the disabled or read-only state. The flag 0x10000 goes with a
// foreground set explicitly to something other than 21, and is dropped again once a state colour
// replaces that foreground.
void textarea_text_colors(DBHandle c, int* text, int* background, int* selected_text,
                          int* selected_background, int* flags) {
  const int style = get(c, UI_style_id_Attr);
  int fg = get(c, UI_foreground_color_Attr);
  *flags = fg != -1 && fg != 21 ? 0x10000 : 0;
  if (fg == -1) fg = style_colour(_ui_style_get_text_color(style, kContentPart, kStateNormal), 21);
  int bg = get(c, UI_background_color_Attr);
  int sel_fg = style_colour(_ui_style_get_text_color(style, kContentPart, kStateSelected), 27);
  int sel_bg = style_colour(_ui_style_get_background_color(style, kContentPart, kStateSelected), 26);
  // This look selects by swapping text and background, with 20 as the text colour when the
  // background is transparent. The swap uses the colours before the state changes below, so sel_bg
  // keeps the normal foreground even in a disabled field.
  if (_ui_get_look_and_feel() == 1) {
    sel_fg = opaque(bg) ? bg : 20;
    sel_bg = fg;
  }
  // Disabled is tested first and so wins over read-only. In both cases a transparent background
  // stays transparent; only an opaque one is replaced.
  if (get(c, UI_sensitive_Attr) == 0) {
    fg = sel_fg = style_colour(_ui_style_get_text_color(style, kContentPart, kStateDisabled), 23);
    *flags = 0;
    if (opaque(bg))
      bg = style_colour(_ui_style_get_background_color(style, kContentPart, kStateDisabled), 20);
  } else if (get(c, UI_editable_Attr) == 0) {
    // Unlike the disabled case there is no fallback text colour here: without one in the style,
    // the foreground and its flag stay as they were.
    if (const int ro = _ui_style_get_text_color(style, kContentPart, kStateReadOnly); ro >= 0) {
      fg = ro;
      *flags = 0;
    }
    if (opaque(bg))
      bg = style_colour(_ui_style_get_background_color(style, kContentPart, kStateReadOnly), 20);
  }
  *text = fg;
  *background = bg;
  *selected_text = sel_fg;
  *selected_background = sel_bg;
}

void textarea_draw_background(DBHandle c, const int* rect, void* graphics, bool behind) {
  auto* gc = static_cast<ui_gc_t*>(graphics);
  const int style = get(c, UI_style_id_Attr);
  const int part = textarea_frame_part(c);
  const int state = get(c, UI_sensitive_Attr) != 0 ? kStateNormal : kStateDisabled;
  // The parent shows through only if asked for and if the style's flag for this part is 0. With no
  // frame part, neither the parent nor a frame is drawn.
  if (behind && part >= 0 && _ui_style_part_flag(style, part, state) == 0) {
    const int origin[2] = {rect[0], rect[1]};
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  }
  if (part >= 0) {
    const ui_rect_t r{rect[0], rect[1], rect[2], rect[3]};
    _ui_style_draw_part(gc, style, part, state, &r, nullptr, nullptr);
  }
  int text[4] = {}, h[4] = {}, v[4] = {};
  // The layout is computed from an origin of 0, 0, so its results are offsets and rect's corner is
  // added when filling. With bars 16 thick in a 200 by 100 area, v[0] is 184 and h[1] is 84, which
  // gives a 16 by 16 square at 184, 84. If either bar has no thickness there is no corner.
  const int outer[4] = {0, 0, rect[2], rect[3]};
  if (textarea_layout(c, outer, text, h, v) < 0 || h[3] <= 0 || v[2] <= 0) return;
  // The square between the two bars.
  const int bg = get(c, UI_background_color_Attr);
  if (!opaque(bg)) return;
  const int corner = style_colour(_ui_style_get_background_color(style, kCornerPart, state), 20);
  fill(gc, corner, rect[0] + v[0], rect[1] + h[1], v[2], h[3]);
}

// Returns -1 when the shadow leaves no inner area, otherwise 0, also when the spacing leaves no
// room for text and only the background was filled.
int textarea_draw_text(DBHandle c, const int* rect, void* graphics, int focused) {
  auto* gc = static_cast<ui_gc_t*>(graphics);
  const int shadow = get(c, kListInnerShadow);
  const int ix = rect[0] + shadow, iy = rect[1] + shadow;
  const int iw = rect[2] - 2 * shadow, ih = rect[3] - 2 * shadow;
  if (iw <= 0 || ih <= 0) return -1;
  int fg = 0, bg = 0, sel_fg = 0, sel_bg = 0, flags = 0;
  textarea_text_colors(c, &fg, &bg, &sel_fg, &sel_bg, &flags);
  const bool rtl = get(c, UI_reading_order_Attr) == 1;
  if (rtl) flags |= 4;
  fill(gc, bg, ix, iy, iw, ih);
  const int tx = ix + get(c, kHorzSpacing), tw = iw - 2 * get(c, kHorzSpacing);
  int ty = iy + get(c, kVertSpacing);
  const int th = ih - 2 * get(c, kVertSpacing);
  // A negative gap moves the rows down by its size, so -3 adds 3 to ty; -65535 is excluded as a
  // special value. The clipping box below keeps the unshifted top.
  if (const int gap = get(c, kGap); gap < 0 && gap != -65535) ty -= gap;
  if (tw <= 0 || th <= 0) return 0;
  const ui_rect_t box{tx, iy + get(c, kVertSpacing), tw, th};
  RunContext rc;
  textarea_run_context(c, &rc);
  const Lines lines(c);
  if (get(c, kValueLength) == 0) {
    const char16_t* label = wtext(c, UI_label_Attr);
    if (focused != 0 || *label == 0) return 0;
    // The Label stands in for the empty text until it is focused.
    const int kind = get(c, UI_rich_text_Attr);
    int label_flags = (kind == 2 ? 256 : kind == 1 ? 32 : 0) | (rtl ? 4 : 0);
    _ui_gr_set_foreground(gc, kPlaceholderColour);
    ui_rect_t r = box;
    rc.info.color_switch = -1;
    // The placeholder is drawn without a style part, so that the colour set above is not replaced
    // by the style's text colour.
    rc.info.style_part = -1;
    _ui_rich_text_draw_simple(label, &rc.info, label_flags, rc.font, &r, rtl ? 2 : 0, 1, gc);
    return 0;
  }
  const int lh = std::max(get(c, UI_list_item_height_Attr), 1);
  const int first = get(c, UI_vert_scroll_Attr), k = get(c, UI_visible_lines_Attr);
  const int h = get(c, UI_horz_scroll_Attr);
  const int anchor = get(c, UI_sel_anchor_pos_Attr), caret = get(c, kCaretPos);
  // A collapsed selection has nothing to show; a real one shows when focused or when the attribute
  // asks for it even without focus.
  const bool show_selection =
      anchor != caret && (get(c, UI_selection_visible_Attr) != 0 || focused != 0);
  int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  textarea_selection_rows(c, &r0, &c0, &r1, &c1);
  // At least one row is tried even if the visible line count is 0, and the number of existing rows
  // bounds the loop.
  for (int row = first; row < std::min(first + std::max(k, 1), lines.n); ++row) {
    const int y = ty + (row - first) * lh;
    if (y >= box.y + box.height) break;
    // Rows beyond the style table get a null pointer, so that the runs of the row before are not
    // applied to them.
    rc.decor.runs = row < lines.styles ? lines.style[row] : nullptr;
    const std::u16string text = shown_row(c, lines, row);
    // Right to left the rows run from the right edge.
    const int x = rtl ? tx + tw + h : tx - h;
    // Each row in its own band, cut at the text rectangle.
    const int bottom = std::min(y + lh, box.y + box.height);
    const ui_rect_t row_box{tx, y, tw, bottom - y};
    draw_row(rc, gc, text, fg, x, y, row_box, flags);
    // The selected columns of this row: none when the selection ends at
    // its start or starts at its end.
    if (!show_selection || row < r0 || row > r1) continue;
    const int from = row == r0 ? c0 : 0;
    const int to = row == r1 ? c1 : textarea_line_end_column(c, row);
    if (to <= from || (row == r1 && c1 == 0)) continue;
    // Column positions are measured from the row's leading edge, so right to left the band is
    // mirrored. With tx 10, tw 100, no scroll, x0 20 and x1 50, the band covers 30 to 60 left to
    // right and 60 to 90 right to left.
    const int x0 = textarea_x_of_column(c, row, from), x1 = textarea_x_of_column(c, row, to);
    const int band_x = rtl ? tx + tw + h - x1 : tx - h + x0;
    // The left edge is clamped first and the width then taken from the unclamped right edge.
    // Scrolled by 40, the example's band runs from -10 to 20 and is cut to x 10, width 10.
    ui_rect_t band{std::max(band_x, box.x), y, 0, lh};
    band.width = std::min(band_x + x1 - x0, box.x + box.width) - band.x;
    if (band.width <= 0) continue;
    fill(gc, sel_bg, band.x, band.y, band.width, band.height);
    // The whole row is drawn again from the same x and only the clip limits it to the band, so the
    // selected characters land exactly on those drawn before. The clip has to be lifted
    // afterwards, or the next row would be cut to this band.
    _ui_gr_set_clip_rects(gc, &band, 1);
    // In the selection's own colour, not the style's text colour.
    const int part = rc.info.style_part;
    rc.info.style_part = -1;
    draw_row(rc, gc, text, sel_fg, x, y, band, flags & ~0x10000);
    rc.info.style_part = part;
    _ui_gr_set_clip_rects(gc, nullptr, 0);
  }
  return 0;
}

// Gives the caret's rectangle relative to rect and, if a graphics context is passed, inverts it on
// screen. Returns -1, with caret untouched, when there is no stored geometry or the caret's row is
// scrolled out of view.
int textarea_toggle_caret(DBHandle c, void* graphics, const int* rect, int* caret) {
  const auto* g = static_cast<const CaretGeometry*>(_ui_attr_retrieve_ptr(c, kDependentData));
  if (g == nullptr) return -1;
  const int v = get(c, UI_vert_scroll_Attr), k = get(c, UI_visible_lines_Attr);
  if (g->row < v || g->row > v + k - 1) return -1;
  const int shadow = get(c, kListInnerShadow), hs = get(c, kHorzSpacing);
  // Mirrored for right to left: with a width of 200, a caret 2 wide at 30, spacing 4, shadow 1 and
  // no scroll, x is 35 or 163, each 35 from its own edge.
  const int x = get(c, UI_reading_order_Attr) == 1
                    ? rect[2] + get(c, UI_horz_scroll_Attr) - g->width - g->x - hs - shadow
                    : g->x + hs + shadow - get(c, UI_horz_scroll_Attr);
  int y = (g->row - v) * g->height + get(c, kVertSpacing) + shadow;
  if (const int gap = get(c, kGap); gap < 0 && gap != -65535) y -= gap;
  if (caret != nullptr) {
    caret[0] = x;
    caret[1] = y;
    caret[2] = g->width;
    caret[3] = g->height;
  }
  if (graphics != nullptr && blinking(c) && get(c, UI_caret_visible_Attr) != 0) {
    auto* gc = static_cast<ui_gc_t*>(graphics);
    const ui_rect_t r{rect[0] + x, rect[1] + y, g->width, g->height};
    _ui_gr_invert_rect(gc, &r);
    if (_ui_lang_is_hebrew() != 0) {
      // A flag at the caret's top tells the keyboard's direction: right
      // from the right edge right to left, else left from the left edge.
      const bool rtl = get(c, UI_reading_order_Attr) == 1;
      const int h = g->height, edge = rtl ? r.x + r.width : r.x;
      const int tip = rtl ? edge + h / 8 : edge - h / 8;
      // A caret 28 high gets a flag that sticks out 3 and is 4 high. It is inverted like the caret
      // itself, so the next toggle removes both, and the copy function must be restored for later
      // drawing.
      const ui_point_t flag[] = {{edge, r.y}, {tip, r.y + h / 14}, {edge, r.y + h / 7}};
      _ui_gr_set_function(gc, kInvert);
      _ui_gr_set_fill_rule(gc, kWinding);
      _ui_gr_fill_polygon(gc, 0, flag, 3);
      _ui_gr_set_function(gc, kCopy);
    }
  }
  return 0;
}

// To be called before the caret moves. With a selection only caret and anchor are filled in, which
// is enough for the comparison to report a change.
void textarea_save_view_state(DBHandle c, textarea_view_state_t* s) {
  *s = textarea_view_state_t{};
  s->caret = get(c, kCaretPos);
  s->anchor = get(c, UI_sel_anchor_pos_Attr);
  if (s->caret != s->anchor) return;
  s->row = get(c, kCaretRow);
  s->top_pos = get(c, UI_top_pos_Attr);
  s->vert_scroll = get(c, UI_vert_scroll_Attr);
  s->bottom_pos = get(c, UI_bottom_pos_Attr);
  s->max_width = get(c, UI_max_width_Attr);
  s->horz_scroll = get(c, UI_horz_scroll_Attr);
  s->right_pos = get(c, UI_right_pos_Attr);
}

// Returns 1 if the saved state had a selection, whose band may need removing, or if scrolling or
// extent differ now. The caret's row is saved but not compared, so a move within an unscrolled
// view gives 0.
int textarea_view_state_changed(DBHandle c, const textarea_view_state_t* s) {
  if (s->caret != s->anchor) return 1;
  return s->top_pos != get(c, UI_top_pos_Attr) || s->vert_scroll != get(c, UI_vert_scroll_Attr) ||
                 s->bottom_pos != get(c, UI_bottom_pos_Attr) ||
                 s->max_width != get(c, UI_max_width_Attr) ||
                 s->horz_scroll != get(c, UI_horz_scroll_Attr) ||
                 s->right_pos != get(c, UI_right_pos_Attr)
             ? 1
             : 0;
}
