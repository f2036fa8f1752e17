// The HTMLWindow's class: its records, the document's tree and layout, the
// text area and the two scroll bars placed for a size, what follows a
// change, its size, the frame and the text painted.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "container_common.h"
#include "htmlwindow_internal.h"
#include "plat/text.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/superclass.h"
#include "uicontainers/htmlwindow.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uicomponents/display_flags.h"
#include "uiplatform/edges.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/keys.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "uistyles/styles.h"
#include "value_common.h"
#include "viewwin_common.h"

namespace htmw {

// The fallback lets each caller name the value it can work with, such as 9 for the bar position or
// 100 for the zoom.
int get(DBHandle c, int attribute, int fallback) { return ctnr::get(c, attribute, fallback); }
int put(DBHandle c, int attribute, intptr_t value) { return ctnr::put(c, attribute, value); }
bool alive(DBHandle c) { return c != 0 && db_key_is_valid(c) != 0; }
// Never null: an unset text reads as "", so callers can test the first character straight away.
const char* text_of(DBHandle c, int id) {
  const char* s = static_cast<const char*>(ctnr::get_ptr(c, id));
  return s != nullptr ? s : "";
}
const WCHAR* wide_of(DBHandle c, int id) {
  const auto* s = static_cast<const WCHAR*>(ctnr::get_ptr(c, id));
  return s != nullptr ? s : u"";
}

namespace {

// Index 0 is the horizontal bar and 1 the vertical one. The same numbers serve as the
// sub-component slots and as which in every loop below.
const char* const kBarNames[2] = {".HTMLWindowHorzScroll", ".HTMLWindowVertScroll"};

// Keypad rows and columns of ScrollBarPosition; other values show none.
int position(DBHandle c) { return get(c, UI_scroll_bar_position_Attr, 9); }
// The middle keypad column, 2, 5 and 8, has no vertical bar: (8 - 1) % 3 = 1, while (9 - 1) % 3 =
// 2 means one on the right.
bool has_vertical(DBHandle c) {
  const int p = position(c);
  return p >= 1 && p <= 9 && (p - 1) % 3 != 1;
}
// The middle row, 4 to 6, has no horizontal bar: (6 - 1) / 3 = 1, while (9 - 1) / 3 = 2 means one
// at the bottom. Position 5 therefore has neither bar.
bool has_horizontal(DBHandle c) {
  const int p = position(c);
  return p >= 1 && p <= 9 && (p - 1) / 3 != 1;
}
// True when the bars are shown whatever the size of the text, which also makes hw_get_size reserve
// room for them.
bool always(DBHandle c) { return get(c, UI_scroll_bars_when_needed_Attr, 1) == 0; }

DBHandle bar(DBHandle c, int which) {
  const DBHandle b = _ui_krn_get_sub_component(c, which);
  return alive(b) ? b : DB_HANDLE_ERROR;
}

// The class method takes integers in its pointer argument, so v is passed as the pointer's value
// and not by address.
void set_bar(DBHandle b, int id, intptr_t v) { _ui_krn_class_modify(b, id, reinterpret_cast<const void*>(v), 0); }


void put_text(DBHandle c, int id, const char* s) { _ui_attr_modify(c, id, s, 0); }

int style_of(DBHandle c) { return get(c, UI_style_id_Attr); }

void on_bar(void* data, void* value);

// The bars take their look, and whether the user moved them, from the
// window: one keyclass for every HTMLWindow's bars, made once.
uint16_t bar_keyclass(DBHandle c) {
  static const int kShared[] = {UI_comp_style_Attr, UI_style_aware_Attr, UI_style_id_Attr, UI_user_input_Attr};
  static uint16_t keyclass = UI_NO_KEYCLASS;
  // Kept for the whole process once made. While it still holds UI_NO_KEYCLASS the next bar tries
  // again.
  if (keyclass == UI_NO_KEYCLASS)
    keyclass = _ui_krn_make_shared_attr_keyclass(c, UI_ScrollBar_Class, static_cast<int>(std::size(kShared)), kShared);
  return keyclass;
}

// The bars the position allows, made once; their thickness recorded.
void create_scroll_bars(DBHandle c) {
  const DBHandle parent = _ui_krn_get_parent(c);
  const char* cursor = parent != DB_HANDLE_ERROR ? text_of(parent, UI_cursor_Attr) : "";
  for (int which = 0; which < 2; ++which) {
    const bool vertical = which == 1;
    // A bar the position no longer allows is not destroyed here. It keeps its slot, and place_bars
    // hides it because its rectangle is empty, so a later change back finds it again.
    if (!(vertical ? has_vertical(c) : has_horizontal(c))) continue;
    DBHandle b = bar(c, which);
    // The vertical bar is made with its minimum above its maximum, 100 down to 0, so that its
    // value falls on the way down. Wheel and keyboard are turned off on both bars; the window has
    // methods of its own for them. The zero word ends the list.
    if (b == DB_HANDLE_ERROR) {
      // clang-format off
      intptr_t words[] = {UI_button_aspect_Attr, 0, UI_orientation_Attr, vertical ? 1 : 0, UI_length_Attr, 1,
                          UI_min_integer_Attr, vertical ? 100 : 0, UI_max_integer_Attr, vertical ? 0 : 100,
                          UI_intervals_Attr, 100, UI_line_intervals_Attr, 16, UI_page_intervals_Attr, 0,
                          UI_tracking_Attr, 1, UI_allow_mouse_wheel_Attr, 0, UI_keyboard_input_Attr, 0,
                          UI_always_available_Attr, 1, UI_cursor_Attr, reinterpret_cast<intptr_t>(cursor), 0};
      // clang-format on
      ui_arg_cursor args(words);
      b = _ui_krn_create_sub_component(c, kBarNames[which], UI_ScrollBar_Class, bar_keyclass(c), which, &args);
      if (b == DB_HANDLE_ERROR) continue;
      // The window's handle goes along, not a pointer to its data, so that on_bar can find out
      // whether the window still lives.
      const auto self = reinterpret_cast<void*>(static_cast<uintptr_t>(c));
      _ui_krn_set_action_callback(b, UI_Update_Action, on_bar, self,
                                  reinterpret_cast<void*>(static_cast<intptr_t>(vertical ? kVertMoved : kHorzMoved)));
      _ui_krn_set_action_callback(b, UI_Enter_Action, on_bar, self, reinterpret_cast<void*>(intptr_t{UI_Enter_Action}));
      _ui_krn_set_action_callback(b, UI_Exit_Action, on_bar, self, reinterpret_cast<void*>(intptr_t{UI_Exit_Action}));
      _ui_krn_manage(b);
    }
    // hw_get_size may make the bars before the window is realized. They get their native part here
    // only when the window already has one; otherwise place_bars does it later.
    if (ctnr::realized(c) && !ctnr::realized(b)) _ui_krn_create_instance(b);
    // compute_geometry works from these recorded thicknesses rather than from the bars. A width or
    // height that is still negative counts as 0, so it can't enlarge the text area.
    if (vertical) {
      put(c, UI_html_vscroll_width_Attr, std::max(get(b, UI_width_Attr), 0));
    } else {
      put(c, UI_html_hscroll_height_Attr, std::max(get(b, UI_height_Attr), 0));
    }
  }
}

void on_bar(void* data, void* value) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (!alive(c)) return;
  const int v = static_cast<int>(reinterpret_cast<intptr_t>(value));
  if (v == kHorzMoved || v == kVertMoved) {
    const DBHandle b = bar(c, v == kVertMoved ? 1 : 0);
    int at = get(c, v == kVertMoved ? UI_html_vscroll_pos_Attr : UI_html_hscroll_pos_Attr);
    // Undoes what sync_bar adds. With a total of 1000, a visible height of 300 and the text
    // scrolled by 200, the bar holds 500, and 500 - 300 gives 200 again. The horizontal bar holds
    // the position as it is.
    if (b != DB_HANDLE_ERROR) {
      // The vertical bar runs from the total (top) down to 0 and holds the
      // position plus the visible height.
      at = get(b, UI_integer_Attr) - (v == kVertMoved ? get(b, UI_page_intervals_Attr) : 0);
    }
    // The new position travels in x for both directions; the event id tells which of the two
    // moved.
    const POINT p{at, 0};
    event(c, v, 0, 0, &p);
    return;
  }
  const POINT none{0, 0};
  event(c, v, 0, 0, &none);
}

void set_decor(DBHandle c) {
  // An undecorated window gets four zero margins, which frame_part later reads as no frame at all.
  // The order is left, top, right, bottom.
  int m[4] = {};
  if (get(c, UI_decorated_Attr) != 0) _ui_style_get_margins(style_of(c), _ui_style_part_by_name("List"), m);
  put(c, UI_left_decor_dim_Attr, m[0]);
  put(c, UI_top_decor_dim_Attr, m[1]);
  put(c, UI_right_decor_dim_Attr, m[2]);
  put(c, UI_bottom_decor_dim_Attr, m[3]);
}

void layout(DBHandle c) {
  ui_html_doc_t* root = tree(c);
  const int w = get(c, UI_html_width_Attr);
  // Without a document or a width the extents become 0, so compute_geometry finds no overflow and
  // scroll_ranges leaves nothing to scroll.
  if (root == nullptr || w <= 0) {
    put(c, UI_html_max_width_Attr, 0);
    put(c, UI_html_max_height_Attr, 0);
    return;
  }
  _ui_html_layout(root, w);
  // The layout may come out wider than asked, for instance when something can't be broken. The
  // placing then gets that larger width: asked for 300 and laid out as 420, the area is 420 wide
  // and the rest is reached by scrolling.
  const ui_html_box_t area{0, 0, std::max(w, root->width), INT_MAX};
  _ui_html_place(root, &area);
  put(c, UI_html_max_width_Attr, root->width);
  put(c, UI_html_max_height_Attr, root->height);
}

void scroll_ranges(DBHandle c, int pw, int ph) {
  const int w = get(c, UI_html_width_Attr), h = get(c, UI_html_height_Attr);
  // A text area without room has no meaningful scroll position, so ranges and positions all start
  // over from 0.
  if (w <= 0 || h <= 0) {
    for (int id : {UI_html_hscroll_max_Attr, UI_html_hscroll_pos_Attr, UI_html_vscroll_max_Attr, UI_html_vscroll_pos_Attr}) put(c, id, 0);
    return;
  }
  const int gravity = get(c, UI_gravity_Attr, 1);
  // Settles one direction. With keeps_end the far edge of the view holds still: previous size 300,
  // position 700 of a total 1000, new size 400 gives 300 + 700 - 400 = 600, which is again the
  // end. A negative position, set by html_after_string, asks for the end outright. Otherwise the
  // near edge holds. The clamp comes last, since the total may have shrunk.
  auto one = [&](int max_id, int pos_id, int total, int size, int previous, bool keeps_end) {
    const int most = std::max(0, total - size);
    put(c, max_id, most);
    int at = get(c, pos_id);
    if (keeps_end) at = at < 0 ? most : previous + at - size;
    put(c, pos_id, std::clamp(at, 0, most));
  };
  // Gravities 3 and 9 hold the right edge, 7 and 9 the bottom one, so 9 holds both.
  one(UI_html_hscroll_max_Attr, UI_html_hscroll_pos_Attr, get(c, UI_html_max_width_Attr), w, pw, gravity == 3 || gravity == 9);
  one(UI_html_vscroll_max_Attr, UI_html_vscroll_pos_Attr, get(c, UI_html_max_height_Attr), h, ph, gravity == 7 || gravity == 9);
}

void sync_bar(DBHandle c, bool vertical) {
  const DBHandle b = bar(c, vertical ? 1 : 0);
  if (b == DB_HANDLE_ERROR || get(b, UI_visible_Attr) == 0) return;
  const int most = get(c, vertical ? UI_html_vscroll_max_Attr : UI_html_hscroll_max_Attr);
  // With nothing to scroll, or an insensitive window, the bar is only greyed. Its range keeps the
  // old numbers and is brought up to date once it can be used again.
  if (get(c, UI_sensitive_Attr) == 0 || most <= 0) {
    if (get(b, UI_sensitive_Attr) != 0) set_bar(b, UI_sensitive_Attr, 0);
    return;
  }
  if (get(b, UI_sensitive_Attr) == 0) set_bar(b, UI_sensitive_Attr, 1);
  const int full = get(c, vertical ? UI_html_max_height_Attr : UI_html_max_width_Attr);
  const int total = std::max(1, full), page = std::max(1, full - most);
  // full - most is the visible part. For a total of 1000 and a largest position of 700 the page is
  // 300, and position 200 shows as 500 on the reversed vertical bar. on_bar takes the page off
  // again.
  const int value = vertical ? get(c, UI_html_vscroll_pos_Attr) + (full - most) : get(c, UI_html_hscroll_pos_Attr);
  const int shown = value;
  // The total sits at the end that isn't 0: the minimum for the vertical bar, the maximum for the
  // horizontal one.
  const int range_attr = vertical ? UI_min_integer_Attr : UI_max_integer_Attr;
  // Only what differs is sent. A new range changes four values that belong together, so redrawing
  // is held back until the last is in and the bar never paints a mixture of old and new.
  if (get(b, range_attr) != total) {
    set_bar(b, UI_redraw_Attr, 0);
    set_bar(b, range_attr, total);
    set_bar(b, UI_intervals_Attr, total);
    set_bar(b, UI_page_intervals_Attr, page);
    set_bar(b, UI_integer_Attr, shown);
    set_bar(b, UI_redraw_Attr, 1);
  } else if (get(b, UI_page_intervals_Attr) != page) {
    set_bar(b, UI_page_intervals_Attr, page);
    set_bar(b, UI_integer_Attr, shown);
  } else if (get(b, UI_integer_Attr) != shown) {
    set_bar(b, UI_integer_Attr, shown);
  }
}

void place_bars(DBHandle c, const geometry& g) {
  // The rectangles in g count from the window's corner, while the bars are placed in the same
  // coordinates as the window itself, so its position is added.
  const int ox = get(c, UI_x_Attr), oy = get(c, UI_y_Attr);
  for (int which = 0; which < 2; ++which) {
    const DBHandle b = bar(c, which);
    if (b == DB_HANDLE_ERROR) continue;
    const int* r = which == 1 ? g.vbar : g.hbar;
    // An empty rectangle is how compute_geometry says that a bar isn't wanted, and such a bar is
    // hidden without being moved.
    const int shown = r[2] > 0 && r[3] > 0 ? 1 : 0;
    if (get(b, UI_visible_Attr) != shown) set_bar(b, UI_visible_Attr, shown);
    if (shown == 0) continue;
    if (ctnr::realized(c) && !ctnr::realized(b)) _ui_krn_create_instance(b);
    _ui_krn_resize(b, ox + r[0], oy + r[1], r[2], r[3]);
    if (const ops* o = platform(); o != nullptr && o->raise_bar != nullptr && ctnr::realized(b)) o->raise_bar(c, b);
  }
}

}  // namespace

// ---- Tree -----------------------------------------------------------------------------------

ui_html_doc_t* tree(DBHandle c) {
  // Built at the first need and kept until release_tree. Everything copied into the parameters
  // below is fixed for the tree's life, so a change of zoom, font or text has to release it to
  // take effect.
  if (auto* t = static_cast<ui_html_doc_t*>(ctnr::get_ptr(c, UI_html_display_tree_Attr)); t != nullptr) return t;
  ui_html_params_t p{};
  p.scale = get(c, UI_zoom_level_Attr, 100);
  p.style = style_of(c);
  p.style_part = -1;
  p.margin[0] = p.margin[1] = p.margin[2] = p.margin[3] = -1;
  p.text_color = get(c, UI_foreground_color_Attr, -1);
  p.background = get(c, UI_background_color_Attr, -1);
  p.link_color = get(c, UI_link_color_Attr, -1);
  p.base_font = static_cast<DBHandle>(get(c, UI_font_Attr, DB_HANDLE_ERROR));
  p.size_index = 7;
  p.image_dir = text_of(c, UI_file_name_Attr);
  // Text set from wide text is UTF-8; set directly, the document may name
  // its own character set.
  p.charset = get(c, UI_html_encoding_Attr) != 0 ? 1 : 0;
  ui_html_doc_t* root = _ui_html_create(text_of(c, UI_string_Attr), &p);
  // A failed build records nothing, so the next call tries again; layout, elements and paint_text
  // each allow for the null.
  if (root == nullptr) return nullptr;
  _ui_attr_modify_value(c, UI_html_display_tree_Attr, static_cast<void*>(root));
  std::vector<ui_html_doc_t*> list;
  _ui_html_list_elements(root, &list);
  // An empty list is stored with the address of a null pointer and a count of 0, so the value
  // passed is never null itself.
  static ui_html_doc_t* const none = nullptr;
  _ui_attr_modify(c, UI_html_display_list_Attr, list.empty() ? &none : list.data(), static_cast<int>(list.size()));
  // A fresh tree has no element under the pointer yet, so the current element and link are emptied
  // and the help text returns to the default.
  _ui_attr_modify_value(c, UI_html_object_Attr, static_cast<void*>(nullptr));
  put_text(c, UI_link_Attr, "");
  _ui_attr_modify(c, UI_help_text_Attr, wide_of(c, UI_default_help_text_Attr), 0);
  return root;
}

std::vector<ui_html_doc_t*> elements(DBHandle c) {
  // Makes sure that the list exists. The vector is a copy, but the elements still belong to the
  // tree: they must not be used after release_tree, which a change of text, font or background
  // causes.
  if (tree(c) == nullptr) return {};
  void* data = nullptr;
  const int n = _ui_attr_retrieve(c, UI_html_display_list_Attr, &data);
  if (n <= 0 || data == nullptr) return {};
  auto* const* first = static_cast<ui_html_doc_t* const*>(data);
  return std::vector<ui_html_doc_t*>(first, first + n);
}

void release_tree(DBHandle c, bool reset) {
  // The current element and the display list point into the tree, so both are emptied along with
  // it. With no tree present only the reset below is done.
  if (auto* t = static_cast<ui_html_doc_t*>(ctnr::get_ptr(c, UI_html_display_tree_Attr)); t != nullptr) {
    _ui_html_destroy(&t, 1);
    _ui_attr_modify_value(c, UI_html_display_tree_Attr, static_cast<void*>(nullptr));
    _ui_attr_modify_value(c, UI_html_object_Attr, static_cast<void*>(nullptr));
    static ui_html_doc_t* const none = nullptr;
    _ui_attr_modify(c, UI_html_display_list_Attr, &none, 0);
    put_text(c, UI_link_Attr, "");
    _ui_attr_modify(c, UI_help_text_Attr, wide_of(c, UI_default_help_text_Attr), 0);
  }
  // Selection, caret and focus item count positions in the document. They survive when the same
  // text is merely built again in another font or colour, and are dropped when the text itself
  // changes.
  if (reset) {
    put(c, UI_html_sel_anchor_pos_Attr, 0);
    put(c, UI_html_caret_pos_Attr, 0);
    put(c, UI_focus_item_Attr, -1);
  }
}

// ---- Geometry -------------------------------------------------------------------------------

int compute_geometry(DBHandle c, int width, int height, bool relayout, geometry* g) {
  if (width < 0 || height < 0) return -1;
  // Read before anything below records new sizes: scroll_ranges needs the previous ones to hold
  // the edge that gravity names.
  const int pw = get(c, UI_html_width_Attr), ph = get(c, UI_html_height_Attr);
  const int s = get(c, UI_html_list_inner_shadow_Attr);
  const int l = get(c, UI_left_decor_dim_Attr), t = get(c, UI_top_decor_dim_Attr);
  const int r = get(c, UI_right_decor_dim_Attr), b = get(c, UI_bottom_decor_dim_Attr);
  int* tx = g->text;
  tx[0] = l, tx[1] = t, tx[2] = width - r - l, tx[3] = height - b - t;
  g->hbar[0] = g->vbar[0] = l;
  g->hbar[1] = g->vbar[1] = t;
  g->hbar[2] = g->hbar[3] = g->vbar[2] = g->vbar[3] = 0;
  // The text rectangle tx still includes the inner shadow, while vw and vh are what remains for
  // the text itself. These inner sizes are the ones recorded and compared.
  int vw = tx[2] - 2 * s, vh = tx[3] - 2 * s;
  const bool made = ctnr::realized(c);
  const int vbw = get(c, UI_html_vscroll_width_Attr), hbh = get(c, UI_html_hscroll_height_Attr);
  // Painting takes this way and lays nothing out. The bars are inferred from the recorded size: a
  // window 400 wide without margins and a recorded width of 384 means that the vertical bar has
  // its 16. When both agree there is no bar.
  if (!relayout) {
    if (vw != pw) g->vbar[2] = vbw, tx[2] -= vbw, vw -= vbw;
    if (vh != ph) g->hbar[3] = hbh, tx[3] -= hbh, vh -= hbh;
  } else if (vw != pw) {
    // First tried at full width, as if there were no bar. An unchanged width keeps the existing
    // layout, which is why a change of text or font records a width of 0 to force a new one.
    put(c, UI_html_width_Attr, vw);
    if (made) layout(c);
  }
  // The vertical bar comes first because it takes width: the text wraps anew and may grow taller,
  // and the test for the horizontal bar below must see the extents of that second layout.
  if (g->vbar[2] == 0 && has_vertical(c) && (always(c) || vh < get(c, UI_html_max_height_Attr))) {
    g->vbar[2] = vbw, tx[2] -= vbw, vw -= vbw;
    put(c, UI_html_width_Attr, vw);
    if (made) layout(c);
  }
  bool added_horizontal = false;
  if (g->hbar[3] == 0 && has_horizontal(c) && (always(c) || vw < get(c, UI_html_max_width_Attr))) {
    // Costs height only, and wrapping does not depend on height, so no new layout is needed for
    // it.
    g->hbar[3] = hbh, tx[3] -= hbh, vh -= hbh;
    added_horizontal = true;
  }
  // A horizontal bar that makes the text overflow brings the vertical one.
  if (!always(c) && added_horizontal && g->vbar[2] == 0 && has_vertical(c) && vh < get(c, UI_html_max_height_Attr)) {
    g->vbar[2] = vbw, tx[2] -= vbw, vw -= vbw;
    put(c, UI_html_width_Attr, vw);
    if (made) layout(c);
  }
  put(c, UI_html_height_Attr, vh);
  const int hb = g->hbar[3], vb = g->vbar[2];
  // So far the text and both bars start at the same corner; each position moves what lies behind
  // something else. At 9, in a 400 by 300 window without margins and with bars of 16, the text
  // becomes {0, 0, 384, 284}, the vertical bar starts at x 384 and the horizontal one at y 284.
  switch (position(c)) {
    case 1: tx[0] += vb, tx[1] += hb; break;
    case 2: tx[1] += hb; break;
    case 3: tx[1] += hb, g->vbar[0] += tx[2]; break;
    case 4: tx[0] += vb; break;
    case 6: g->vbar[0] += tx[2]; break;
    case 7: tx[0] += vb, g->hbar[1] += tx[3]; break;
    case 8: g->hbar[1] += tx[3]; break;
    case 9: g->hbar[1] += tx[3], g->vbar[0] += tx[2]; break;
    default: break;
  }
  // The bars are as long as the text area and not the window, which leaves the corner between them
  // free; paint_frame fills it.
  g->hbar[0] = tx[0], g->hbar[2] = hb > 0 ? tx[2] : 0;
  g->vbar[1] = tx[1], g->vbar[3] = vb > 0 ? tx[3] : 0;
  scroll_ranges(c, pw, ph);
  return 0;
}

void update(DBHandle c, int flags) {
  // While redraw is off, changes gather in the records only. html_after_redraw asks for a full
  // relayout when it is turned on again, so nothing skipped here is lost.
  if (get(c, UI_redraw_Attr, 1) != 1 || !ctnr::realized(c)) return;
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  if (w < 0 || h < 0) return;
  const ops* o = platform();
  if ((flags & kRelayout) != 0) {
    geometry g{};
    if (compute_geometry(c, w, h, true, &g) == 0) {
      // Only the text area is placed, hence the null outer rectangle; hw_resize passes the
      // window's own.
      if (o != nullptr) o->set_geometry(c, nullptr, g.text);
      place_bars(c, g);
    }
    // A new layout can change both ranges and all of the text, so it brings the redraw and both
    // bars with it.
    flags |= kRedraw | kSyncHorz | kSyncVert;
  }
  if ((flags & kRedraw) != 0 && o != nullptr) o->redraw(c);
  if ((flags & kSyncHorz) != 0) sync_bar(c, false);
  if ((flags & kSyncVert) != 0) sync_bar(c, true);
}

// ---- Painting -------------------------------------------------------------------------------

namespace {

int frame_part(DBHandle c, const geometry& g) {
  // All margins at 0 mean that there is no frame, reported as -1, which paint_frame takes as
  // nothing to draw.
  if (get(c, UI_left_decor_dim_Attr) == 0 && get(c, UI_top_decor_dim_Attr) == 0 &&
      get(c, UI_right_decor_dim_Attr) == 0 && get(c, UI_bottom_decor_dim_Attr) == 0)
    return -1;
  const bool v = g.vbar[2] > 0, h = g.hbar[3] > 0;
  const char* name = "List";
  // Combined frames exist for positions 6, 8 and 9 only, and are chosen by the bars shown now, not
  // by those allowed. Position 9 with just the vertical bar gives "ListVertScroll"; the remaining
  // positions use the plain "List".
  switch (position(c)) {
    case 6: name = v ? "ListVertScroll" : "List"; break;
    case 8: name = h ? "ListHorzScroll" : "List"; break;
    case 9: name = v && h ? "ListBothScroll" : h ? "ListHorzScroll" : v ? "ListVertScroll" : "List"; break;
    default: break;
  }
  return _ui_style_part_by_name(name);
}

int frame_state(DBHandle c) {
  // Insensitive comes before highlighted, so a window that is both is drawn as insensitive.
  if (get(c, UI_sensitive_Attr) == 0) return 4;
  if (get(c, UI_highlight_Attr) != 0) return 1;
  return 0;
}

}  // namespace

void paint_frame(DBHandle c, ui_gc_t* gc, const int* rect, bool background) {
  geometry g{};
  // Asked without a relayout, so the frame matches the geometry already on the screen and painting
  // changes no layout.
  if (compute_geometry(c, rect[2], rect[3], false, &g) != 0) return;
  const int part = frame_part(c, g), state = frame_state(c);
  if (background) {
    // The parent's background goes under the frame when there is no part, or when the style's flag
    // for it is 0. It has to come first, as the part is then drawn over it.
    if (part < 0 || _ui_style_part_flag(style_of(c), part, state) == 0) {
      const int origin[2] = {rect[0], rect[1]};
      _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
    }
  }
  if (part >= 0) _ui_style_draw_part(gc, style_of(c), part, state, rect, nullptr, nullptr);
  // The corner where the two bars meet.
  const int cw = g.vbar[2], ch = g.hbar[3];
  if (cw > 0 && ch > 0) {
    // The column comes from the vertical bar and the row from the horizontal one, so the corner is
    // found for each of the four corner positions without a case of its own.
    const int x = rect[0] + g.vbar[0], y = rect[1] + g.hbar[1];
    // Colour 255 stands for no fill, as in paint_text: the parent shows through, and only if the
    // caller asked for background. Otherwise the style's colour for "ScrolledArea" is used, or 20
    // when it has none.
    if (get(c, UI_background_color_Attr) == 255) {
      if (background) {
        const int corner[4] = {x, y, cw, ch}, origin[2] = {rect[0], rect[1]};
        _ui_krn_parent_draw_background(c, corner, nullptr, origin, gc);
      }
    } else {
      int colour = _ui_style_part_background(style_of(c), _ui_style_part_by_name("ScrolledArea"), state);
      if (colour < 0) colour = 20;
      _ui_gr_set_foreground(gc, colour);
      _ui_gr_fill_rectangle(gc, 0, x, y, cw, ch);
    }
  }
}

void paint_frame_full(DBHandle c, ui_gc_t* gc, const int* rect) { paint_frame(c, gc, rect, true); }

bool focus_rect(DBHandle c, ui_rect_t* out) {
  const int f = get(c, UI_focus_item_Attr, -1);
  const auto list = elements(c);
  // The focus item is an index into the display list; -1 or one beyond the end means none. Only an
  // element whose link has a target can show the focus.
  if (f < 0 || f >= static_cast<int>(list.size())) return false;
  const ui_html_doc_t* e = list[static_cast<size_t>(f)];
  if (e->links == nullptr || e->links->href.empty()) return false;
  const int s = get(c, UI_html_list_inner_shadow_Attr);
  *out = ui_rect_t{e->x + s - get(c, UI_html_hscroll_pos_Attr), e->y + s - get(c, UI_html_vscroll_pos_Attr), e->width, e->height};
  // out is already filled when this test fails, so callers must go by the result. The coordinates
  // count from the text area's corner, and paint_text adds that corner before drawing.
  const bool visible = out->x < get(c, UI_html_width_Attr) - 2 * s && out->y < get(c, UI_html_height_Attr) - 2 * s &&
                       out->x + out->width > 0 && out->y + out->height > 0;
  return visible && _ui_comp_display_bits23_clear(c) == 0 && _ui_krn_in_popup(c) == 0;
}

void paint_inner_edge(DBHandle c, ui_gc_t* gc, const int* rect) {
  const int s = get(c, UI_html_list_inner_shadow_Attr);
  if (s <= 0) return;
  // RECT holds edges, not sizes: {10, 20, 100, 50} becomes {10, 20, 110, 70}.
  const RECT r{rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]};
  _ui_draw_edge(gc->window, gc->dc, &r, s, UI_SHADOW_IN);
}

void paint_text(DBHandle c, ui_gc_t* gc, const int* rect) {
  const int s = get(c, UI_html_list_inner_shadow_Attr);
  const ui_rect_t inner{rect[0] + s, rect[1] + s, rect[2] - 2 * s, rect[3] - 2 * s};
  if (inner.width <= 0 || inner.height <= 0) return;
  // Fill, text and focus frame all stay within the inner shadow, which paint_inner_edge has drawn
  // around the same rectangle.
  _ui_gr_set_clip_rects(gc, &inner, 1);
  ui_html_doc_t* root = tree(c);
  const int bg = get(c, UI_background_color_Attr);
  if (bg != 255) {
    _ui_gr_set_foreground(gc, bg);
    _ui_gr_fill_rectangle(gc, 0, inner.x, inner.y, inner.width, inner.height);
  }
  if (root != nullptr) {
    _ui_gr_set_foreground(gc, get(c, UI_foreground_color_Attr));
    // Scrolling is nothing more than moving the document's origin: with the text area at x 5 and
    // scrolled by 40, the document starts at -35 and the clip hides what lies before the edge.
    const POINT origin{inner.x - get(c, UI_html_hscroll_pos_Attr), inner.y - get(c, UI_html_vscroll_pos_Attr)};
    _ui_html_paint(gc, root, &inner, &origin, get(c, UI_html_sel_anchor_pos_Attr), get(c, UI_html_caret_pos_Attr));
    ui_rect_t focus{};
    if (_ui_focus_get() == c && focus_rect(c, &focus)) {
      focus.x += rect[0], focus.y += rect[1];
      _ui_gr_draw_focus_rect(gc, &focus);
    }
  }
  // hw_draw_foreground and others pass a gc that they own, so the clip is taken off again.
  _ui_gr_set_clip_rects(gc, nullptr, 0);
}

// ---- Changes --------------------------------------------------------------------------------

namespace {

using html_after_step = int (*)(DBHandle c, int id);

int html_after_visible(DBHandle c, int id) {
  const bool managed = ctnr::managed(c);
  if (managed) vwin::shown_changed(c, id);
  return 0;
}

int html_after_sensitive(DBHandle c, int /*id*/) {
  for (int which = 0; which < 2; ++which) {
    const DBHandle b = bar(c, which);
    if (b == DB_HANDLE_ERROR) continue;
    // A bar is usable only if the window is sensitive and there is something to scroll. This is
    // the same rule as in sync_bar, applied here without touching range or position.
    const int on =
        get(c, UI_sensitive_Attr) != 0 &&
                get(c, which == 1 ? UI_html_vscroll_max_Attr : UI_html_hscroll_max_Attr) > 0
            ? 1
            : 0;
    if (get(b, UI_sensitive_Attr) != on) set_bar(b, UI_sensitive_Attr, on);
  }
  update(c, kRedraw);
  return 0;
}

int html_after_help_text(DBHandle c, int /*id*/) {
  // The text given here also becomes the default, which tree and release_tree put back when no
  // link is current.
  put_text(c, UI_default_help_text_Attr, text_of(c, UI_help_text_Attr));
  return 0;
}

int html_after_decorated(DBHandle c, int /*id*/) {
  const bool managed = ctnr::managed(c);
  if (managed) set_decor(c);
  return 0;
}

int html_after_redraw(DBHandle c, int /*id*/) {
  // Does something only when redraw has become 1, since update returns at once otherwise.
  update(c, kRelayout);
  return 0;
}

int html_after_highlight(DBHandle c, int /*id*/) {
  const bool made = ctnr::realized(c);
  if (made) _ui_comp_redraw(c, nullptr, 1);
  return 0;
}

int html_after_foreground_color(DBHandle c, int /*id*/) {
  const bool made = ctnr::realized(c);
  if (made) update(c, kRedraw);
  return 0;
}

int html_after_background_color(DBHandle c, int /*id*/) {
  const bool made = ctnr::realized(c);
  // The tree holds its colours from the time it was built, so it is made anew, for the link colour
  // too. Selection and caret stay, because the text is the same.
  release_tree(c, false);
  if (made) {
    // The recorded width is unchanged and a plain redraw lays nothing out, so the new tree must be
    // laid out here before it is painted.
    layout(c);
    update(c, kRedraw);
  }
  return 0;
}

int html_after_string(DBHandle c, int /*id*/) {
  const int gravity = get(c, UI_gravity_Attr, 1);
  // -1 is a request, not a position: scroll_ranges turns it into the end of the text once the new
  // extents are known. Gravities that hold the near edge start at 0.
  put(c, UI_html_hscroll_pos_Attr, gravity == 3 || gravity == 9 ? -1 : 0);
  put(c, UI_html_vscroll_pos_Attr, gravity == 7 || gravity == 9 ? -1 : 0);
  // No real width equals 0, so compute_geometry sees a change and lays the new document out even
  // though the window kept its size.
  put(c, UI_html_width_Attr, 0);
  release_tree(c, true);
  update(c, kRelayout);
  return 0;
}

int html_after_scroll_bar_position(DBHandle c, int /*id*/) {
  const bool made = ctnr::realized(c);
  if (made) {
    // A position that now allows a bar may need one that was never made. Before realization this
    // is left to hw_get_size.
    create_scroll_bars(c);
    update(c, kRelayout);
  }
  return 0;
}

int html_after_font(DBHandle c, int /*id*/) {
  // Forces a new layout as html_after_string does, but keeps selection, caret and focus item,
  // since the document is still the same.
  put(c, UI_html_width_Attr, 0);
  release_tree(c, false);
  update(c, kRelayout);
  return 0;
}

int html_after_link(DBHandle c, int /*id*/) {
  const int replay = _ui_trail_tutorial_mode() != 0 ? 1 : 0;
  // Marks the link as replayed only for the time of follow_link, and only in tutorial mode.
  put(c, UI_html_replay_Attr, replay);
  follow_link(c, false);
  // Following a link can run code that destroys the window, so the handle is tested before the
  // flag is cleared.
  if (alive(c)) put(c, UI_html_replay_Attr, 0);
  return 0;
}

// clang-format off
#define UI_HTMLWINDOW_AFTER_MODIFY(X) \
  X(UI_visible_Attr, html_after_visible) \
  X(UI_mapped_Attr, html_after_visible) \
  X(UI_sensitive_Attr, html_after_sensitive) \
  X(UI_help_text_Attr, html_after_help_text) \
  X(UI_decorated_Attr, html_after_decorated) \
  X(UI_redraw_Attr, html_after_redraw) \
  X(UI_highlight_Attr, html_after_highlight) \
  X(UI_foreground_color_Attr, html_after_foreground_color) \
  X(UI_background_color_Attr, html_after_background_color) \
  X(UI_link_color_Attr, html_after_background_color) \
  X(UI_string_Attr, html_after_string) \
  X(UI_scroll_bar_position_Attr, html_after_scroll_bar_position) \
  X(UI_scroll_bars_when_needed_Attr, html_after_scroll_bar_position) \
  X(UI_font_name_Attr, html_after_font) \
  X(UI_font_style_Attr, html_after_font) \
  X(UI_font_size_Attr, html_after_font) \
  X(UI_font_class_Attr, html_after_font) \
  X(UI_zoom_level_Attr, html_after_font) \
  X(UI_link_Attr, html_after_link)
// clang-format on
UI_ATTR_STEPS_DEFINE(kHtmlAfterModify, html_after_step, UI_HTMLWINDOW_AFTER_MODIFY);

}  // namespace

// Besides ordinary changes, hw_set_font and hw_resize call this directly to run an attribute's
// step without modifying it.
int attr_changed(DBHandle c, int id) {
  const html_after_step step = _ui_attr_step_of(kHtmlAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

namespace {

// The defaults table holds integers of pointer size, so the size is given there by address. The
// constant must therefore live as long as the program.
const double kFontSize = 12.0;

// clang-format off
const ui_class_attr_name kPrivate[] = {
    {UI_html_selecting_Attr, "_HTMLSelecting"}, {UI_html_selecting_words_Attr, "_HTMLSelectingWords"}, {UI_html_replay_Attr, "_HTMLReplay"},
    {UI_html_max_width_Attr, "_HTMLMaxWidth"}, {UI_html_max_height_Attr, "_HTMLMaxHeight"}, {UI_html_width_Attr, "_HTMLWidth"},
    {UI_html_height_Attr, "_HTMLHeight"}, {UI_html_hscroll_pos_Attr, "_HTMLHScrollPos"}, {UI_html_hscroll_max_Attr, "_HTMLHScrollMax"},
    {UI_html_hscroll_height_Attr, "_HTMLHScrollHeight"}, {UI_html_vscroll_pos_Attr, "_HTMLVScrollPos"}, {UI_html_vscroll_max_Attr, "_HTMLVScrollMax"},
    {UI_html_vscroll_width_Attr, "_HTMLVScrollWidth"}, {UI_html_encoding_Attr, "_HTMLEncoding"}, {UI_html_caret_pos_Attr, "_HTMLCaretPos"},
    {UI_html_sel_anchor_pos_Attr, "_HTMLSelAnchorPos"}, {UI_html_cursor_Attr, "_HTMLCursor"}, {UI_html_display_tree_Attr, "_HTMLDisplayTree"},
    {UI_html_object_Attr, "_HTMLObject"}, {UI_html_scroll_timer_Attr, "_HTMLScrollTimer"}, {UI_html_display_list_Attr, "_HTMLDisplayList"},
    {UI_html_list_inner_shadow_Attr, "_ListInnerShadow"}, {UI_ATTR_LIST_END, nullptr}};

// The link, the focus item and the sizes start out empty, and the tree is built only when first
// asked for. The bars default to right and bottom, shown when needed.
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_file_name_Attr, 0}, {UI_html_display_tree_Attr, 0}, {UI_html_display_list_Attr, 0},
    {UI_html_object_Attr, 0}, {UI_link_Attr, 0}, {UI_html_sel_anchor_pos_Attr, 0},
    {UI_html_caret_pos_Attr, 0}, {UI_focus_item_Attr, -1}, {UI_selection_visible_Attr, 1},
    {UI_html_selecting_Attr, 0}, {UI_html_selecting_words_Attr, 0}, {UI_html_scroll_timer_Attr, 0},
    {UI_html_cursor_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0}, {UI_font_class_Attr, 0},
    {UI_font_Attr, DB_HANDLE_ERROR},
    {UI_font_name_Attr, reinterpret_cast<intptr_t>("TimesNewRomanPSMT, Times")},
    {UI_font_style_Attr, 1}, {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kFontSize)},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22}, {UI_link_color_Attr, 42},
    {UI_string_Attr, 0}, {UI_wide_string_Attr, 0}, {UI_html_encoding_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_default_help_text_Attr, 0}, {UI_html_max_width_Attr, 0},
    {UI_html_max_height_Attr, 0}, {UI_html_hscroll_pos_Attr, 0}, {UI_html_vscroll_pos_Attr, 0},
    {UI_html_width_Attr, 0}, {UI_html_height_Attr, 0}, {UI_html_hscroll_max_Attr, 0},
    {UI_html_vscroll_max_Attr, 0}, {UI_html_hscroll_height_Attr, 0},
    {UI_html_vscroll_width_Attr, 0}, {UI_decorated_Attr, 1}, {UI_html_list_inner_shadow_Attr, 0},
    {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0},
    {UI_bottom_decor_dim_Attr, 0}, {UI_columns_Attr, 32}, {UI_min_columns_Attr, 1},
    {UI_max_columns_Attr, 0}, {UI_size_by_contents_Attr, 0}, {UI_rows_Attr, 16},
    {UI_min_rows_Attr, 1}, {UI_max_rows_Attr, 0}, {UI_scroll_bars_when_needed_Attr, 1},
    {UI_scroll_bar_position_Attr, 9}, {UI_redraw_Attr, 1}, {UI_allow_mouse_wheel_Attr, 1},
    {UI_gravity_Attr, 1}, {UI_activate_command_Attr, 0}, {UI_activate_command_id_Attr, 0},
    {UI_highlight_Attr, 0}, {UI_zoom_level_Attr, 100}, {UI_html_replay_Attr, 0},
    {UI_ATTR_LIST_END, 0},
};

const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_string_Attr, UI_wide_string_Attr, UI_scroll_bars_when_needed_Attr,
    UI_scroll_bar_position_Attr, UI_help_text_Attr, UI_default_help_text_Attr, UI_columns_Attr, UI_min_columns_Attr,
    UI_max_columns_Attr, UI_size_by_contents_Attr, UI_rows_Attr, UI_min_rows_Attr, UI_max_rows_Attr,
    UI_decorated_Attr, UI_redraw_Attr, UI_file_name_Attr, UI_name_Attr, UI_link_Attr, UI_item_visible_Attr,
    UI_sensitive_Attr, UI_visible_Attr, UI_mapped_Attr, UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr,
    UI_font_class_Attr, UI_font_name_Attr, UI_font_style_Attr, UI_font_size_Attr, UI_valid_drop_site_Attr,
    UI_valid_drop_types_Attr, UI_gravity_Attr, UI_selection_visible_Attr, UI_foreground_color_Attr,
    UI_background_color_Attr, UI_link_color_Attr, UI_modal_overide_Attr, UI_user_data_Attr,
    UI_activate_command_id_Attr, UI_zoom_level_Attr, UI_allow_mouse_wheel_Attr, UI_rich_text_Attr, UI_value_Attr,
    UI_rich_value_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 46);
const int kTrailActions[] = {UI_Activate_Action, UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action,
                             UI_Drop_Action};
const int kCarried[] = {UI_link_Attr};

// Saved by get_methods before the class puts its own handler in the slot; without it hw_super
// would have nobody to ask and would return -1.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

int modified_op(DBHandle c, int id) {
  const ops* o = platform();
  return o != nullptr && ctnr::realized(c) ? o->modified(c, id) : 0;
}

int hw_validate(DBHandle c, int id, const void* /*value*/, int /*count*/) {
  // A link can be set only while a trail is being read, and the other four attributes can't be set
  // at all. The -1 below reports the refusal to the generic modify.
  const bool refused = id == UI_value_Attr || id == UI_name_Attr || id == UI_rich_text_Attr ||
                       id == UI_rich_value_Attr || (id == UI_link_Attr && _ui_is_reading_trail() == 0);
  if (!refused) return 0;
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s on HTMLWindow: %s", _ui_krn_attr_name(c, id), ctnr::path(c));
  return -1;
}

int generic_modify(DBHandle c, int id, const void* value, int count) {
  // The check, the steps after a change and the native part's share are handed over together, so
  // every attribute stored through here passes the same three.
  return _ui_genclass_modify(c, id, value, count, hw_validate, nullptr, attr_changed, modified_op);
}

int hw_modify(DBHandle c, int id, const void* value, int count) {
  switch (id) {
    case UI_item_visible_Attr: {
      const auto* name = static_cast<const char*>(value);
      // Not stored anywhere: setting it scrolls to the named anchor. A null or empty name, or an
      // anchor that goto_anchor can't reach, returns -1.
      return name != nullptr && *name != 0 && goto_anchor(c, name, true) == 0 ? 0 : -1;
    }
    // The encoding flag is set before the text, because the change releases the tree and may build
    // the next one at once, and tree reads the flag while doing so.
    case UI_string_Attr: put(c, UI_html_encoding_Attr, 0); return generic_modify(c, id, value, count);
    case UI_link_Attr:
      // A tree built later would empty the link it follows.
      tree(c);
      return generic_modify(c, id, value, count);
    case UI_wide_string_Attr: {
      put(c, UI_html_encoding_Attr, 1);
      const auto* wide = static_cast<const char16_t*>(value);
      // Wide text is kept as UTF-8 in the ordinary string attribute, so one record feeds the
      // document. A null pointer counts as empty text.
      const std::string narrow = plat::to_utf8(wide != nullptr ? std::u16string_view(wide) : std::u16string_view());
      return generic_modify(c, UI_string_Attr, narrow.c_str(), 0);
    }
    default: return generic_modify(c, id, value, count);
  }
}

char16_t* wide_copy(const std::u16string& s) {
  // Allocated with getmem, with room for the closing zero, and handed over to whoever asked for
  // the text. An empty text still gives an allocated string of one zero.
  auto* out = static_cast<char16_t*>(getmem((s.size() + 1) * sizeof(char16_t)));
  std::copy(s.begin(), s.end(), out);
  out[s.size()] = 0;
  return out;
}

int hw_inquire(DBHandle c, int id, void* out, int* count) {
  switch (id) {
    // Both values are put together from the document at the time of asking; the flag chooses the
    // rich form. A null out is refused here and in the cases below.
    case UI_value_Attr:
    case UI_rich_value_Attr:
      if (out == nullptr) return -1;
      *static_cast<char16_t**>(out) = wide_copy(document_text(c, id == UI_rich_value_Attr));
      return 0;
    // There is nothing stored to return, so the caller gets an allocated empty string that can be
    // handled like any other text result.
    case UI_item_visible_Attr:
      if (out == nullptr) return -1;
      *static_cast<char**>(out) = static_cast<char*>(getmem(1));
      **static_cast<char**>(out) = 0;
      return 0;
    case UI_wide_string_Attr:
      if (out == nullptr) return -1;
      *static_cast<char16_t**>(out) = wide_copy(plat::to_utf16(text_of(c, UI_string_Attr)));
      return 0;
    case UI_rich_text_Attr:
      if (out == nullptr) return -1;
      *static_cast<int*>(out) = 2;
      return 0;
    default: break;
  }
  // The name is answered with the current link. The message below still uses id, so a failure
  // names the attribute that was really asked for.
  const int asked = id == UI_name_Attr ? UI_link_Attr : id;
  if (_ui_genclass_inquire(c, asked, out, count) == 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", "htmlwin_inquire",
                _ui_krn_attr_name(c, id), ctnr::path(c));
  return -1;
}

// What the class leaves to its superclass.
int hw_super(DBHandle c, int operation, ui_arg_cursor* args) {
  // Serves operations missing from the table as well as those the table sends here on purpose.
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int hw_set_selection(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  select_all(c);
  return 0;
}

int hw_get_selection(DBHandle c, int operation, ui_arg_cursor* args) {
  // The caller's argument is the address of a pointer, which receives a newly allocated copy of
  // the selection. One handler serves both the plain and the rich operation and tells them apart
  // by its id.
  auto** out = static_cast<char16_t**>(args->next_ptr());
  if (out == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL pointer to store selected text: %s", "htmlwin_do_operation",
                  ctnr::path(c));
    return -1;
  }
  *out = wide_copy(selected_text(c, operation == UI_get_rich_selection_Op));
  return 0;
}

int hw_replace_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // The arguments have to be taken in the order they were passed. Initializers in one declaration
  // run from left to right; the same calls written as arguments of a function would have no fixed
  // order.
  const int start = args->next_int(), end = args->next_int();
  const auto* text = static_cast<const char16_t*>(args->next_ptr());
  if (text != nullptr) replace_text(c, start, end, text);
  return 0;
}

int hw_find_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* pattern = static_cast<const char16_t*>(args->next_ptr());
  const int forward = args->next_int(), flags = args->next_int();
  auto* found = static_cast<int*>(args->next_ptr());
  // For a null or empty pattern there is no search: found is left as the caller set it, and the
  // result is still 0.
  if (pattern != nullptr && *pattern != 0) find_text(c, pattern, forward, flags, found);
  return 0;
}

int hw_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const int style = args->next_int();
  const double size = args->next_double();
  // Only a result above 0 runs the font step, because that throws the tree away and lays out the
  // whole document again.
  if (_ui_comp_update_font(c, name, style, size) > 0) attr_changed(c, UI_font_name_Attr);
  return 0;
}

int hw_clipboard_copy(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // Copying goes through the key handler as a Ctrl key press, so the operation and the keyboard
  // share one path. The key's id sits above the low 16 bits, as in hw_accelerator.
  key(c, static_cast<int>(UI_KEY_CTRL | (2 << 16)), false);
  return 0;
}

int hw_is_resource_attr(DBHandle c, int operation, ui_arg_cursor* args) {
  // Reading moves the cursor on, so this looks into a copy. The superclass then still finds the
  // arguments from the first one on.
  ui_arg_cursor copy = *args;
  if (copy.next_int() == UI_string_Attr) {
    if (auto* flag = static_cast<int*>(copy.next_ptr()); flag != nullptr) *flag = 0;
    return 0;
  }
  return hw_super(c, operation, args);
}

// The kernel asks take_focus_on_action before it delivers the Activate of
// a link; the superclass answers.
// clang-format off
#define UI_HTMLWINDOW_OPERATIONS(X) \
  X(UI_set_selection_Op, hw_set_selection) \
  X(UI_get_selection_Op, hw_get_selection) \
  X(UI_get_rich_selection_Op, hw_get_selection) \
  X(UI_replace_text_Op, hw_replace_text) \
  X(UI_find_text_Op, hw_find_text) \
  X(UI_set_font_Op, hw_set_font) \
  X(UI_clipboard_copy_Op, hw_clipboard_copy) \
  X(UI_take_focus_on_action_Op, hw_super)
#define UI_HTMLWINDOW_UNLISTED_OPERATIONS(X) \
  X(UI_is_resource_attr_Op, hw_is_resource_attr)
// clang-format on

UI_OP_TABLE_DEFINE(kHtmlWindowOps, UI_HTMLWINDOW_OPERATIONS, UI_HTMLWINDOW_UNLISTED_OPERATIONS)

int hw_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kHtmlWindowOps_rows, hw_super, c, operation, args);
}

int hw_init(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  // Help text given at creation becomes the default straight away, since the step that does this
  // for later changes has not run.
  if (const char* help = text_of(c, UI_help_text_Attr); *help != 0) put_text(c, UI_default_help_text_Attr, help);
  const auto* wide = static_cast<const char16_t*>(ctnr::get_ptr(c, UI_wide_string_Attr));
  // Wide text wins over a plain string given at the same time. It is stored as UTF-8 with the flag
  // that tree reads, then the wide attribute is emptied so that the text is kept in one place
  // only.
  if (wide != nullptr && *wide != 0) {
    put(c, UI_html_encoding_Attr, 1);
    const std::string narrow = plat::to_utf8(wide);
    put_text(c, UI_string_Attr, narrow.c_str());
    _ui_attr_modify(c, UI_wide_string_Attr, u"", 0);
  }
  _ui_comp_load_style(c);
  _ui_comp_reset_font(c);
  return 0;
}

int hw_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  if (const char* cursor = text_of(c, UI_cursor_Attr); *cursor != 0)
    _ui_cursor_load(cursor, _ui_krn_get_res_search_id(c));
  return 0;
}

int hw_unrealize(DBHandle c) {
  if (!ctnr::realized(c)) return 0;
  for (int which = 0; which < 2; ++which) {
    if (const DBHandle b = bar(c, which); b != DB_HANDLE_ERROR) {
      // The bars give up their native parts before the window does, each through its own class
      // method. They remain as components, and place_bars realizes them again when needed.
      if (ui_instance_methods* m = _ui_krn_get_methods(b); m != nullptr && m->unrealize != nullptr) m->unrealize(b);
    }
  }
  if (const ops* o = platform(); o != nullptr) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int hw_destroy(DBHandle c) {
  // A selection still in progress ends while the window and its tree exist; the records go last,
  // since each step before still reads them.
  end_selection(c);
  if (ctnr::realized(c)) {
    if (const ops* o = platform(); o != nullptr) o->destroy(c);
  }
  release_tree(c, true);
  return _ui_genclass_destroy(c);
}

int hw_resize(DBHandle c) {
  const ops* o = platform();
  if (o == nullptr) return 0;
  if (!ctnr::realized(c)) {
    // The native window is made at the first resize, after which the bars take on the window's
    // sensitivity. If creation fails, nothing is placed and -1 is returned.
    if (o->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
    attr_changed(c, UI_sensitive_Attr);
  }
  const int outer[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr)};
  geometry g{};
  // A negative width or height is not an error here: the window keeps its former placing and the
  // result is 0.
  if (compute_geometry(c, outer[2], outer[3], true, &g) != 0) return 0;
  o->set_geometry(c, outer, g.text);
  place_bars(c, g);
  // The layout was done just above, so kRelayout is left out; asking for it would compute and
  // place everything a second time.
  update(c, kRedraw | kSyncHorz | kSyncVert);
  return 0;
}

int hw_focus(DBHandle c) {
  const ops* o = platform();
  return o != nullptr && o->focus != nullptr && ctnr::realized(c) ? o->focus(c) : 0;
}

int hw_get_size(DBHandle c, int* size, const void* minimum_out) {
  // Bars and margins come first, because their recorded sizes enter the sums below.
  create_scroll_bars(c);
  set_decor(c);
  int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  auto* m = static_cast<int*>(const_cast<void*>(minimum_out));
  int cw = 0, ch = 0;
  _ui_font_get_metrics(static_cast<DBHandle>(get(c, UI_font_Attr, DB_HANDLE_ERROR)), &cw, &ch);
  int mw = cw * get(c, UI_min_columns_Attr, 1), mh = ch * get(c, UI_min_rows_Attr, 1);
  if (w <= 0 || h <= 0) {
    w = cw * std::max(get(c, UI_columns_Attr, 32), get(c, UI_min_columns_Attr, 1));
    h = ch * std::max(get(c, UI_rows_Attr, 16), get(c, UI_min_rows_Attr, 1));
    if (get(c, UI_size_by_contents_Attr) != 0) {
      const int most_columns = get(c, UI_max_columns_Attr);
      const int limit = most_columns > 0 ? cw * most_columns : 65535;
      // Lays the text out at the widest size allowed to learn what it needs. With characters 8
      // wide and at most 40 columns the limit is 320; text that fills only 250 gives a width of
      // 250. The limit stays recorded as the width, so a resize to another inner width lays out
      // again.
      put(c, UI_html_width_Attr, limit);
      layout(c);
      w = std::min(limit, get(c, UI_html_max_width_Attr));
      h = get(c, UI_html_max_height_Attr);
      if (const int rows = get(c, UI_max_rows_Attr); rows > 0) h = std::min(h, ch * rows);
    }
    // Room for a bar is added only if it is always shown. With 32 columns of 8, margins of 2 on
    // both sides and such a bar of 16, the width is 256 + 4 + 16 = 276.
    const int s = get(c, UI_html_list_inner_shadow_Attr);
    const int gw = 2 * s + get(c, UI_left_decor_dim_Attr) + get(c, UI_right_decor_dim_Attr) +
                   (has_vertical(c) && always(c) ? get(c, UI_html_vscroll_width_Attr) : 0);
    const int gh = 2 * s + get(c, UI_top_decor_dim_Attr) + get(c, UI_bottom_decor_dim_Attr) +
                   (has_horizontal(c) && always(c) ? get(c, UI_html_hscroll_height_Attr) : 0);
    w += gw, h += gh, mw += gw, mh += gh;
  }
  size[0] = w;
  size[1] = h;
  if (m != nullptr) m[0] = mw, m[1] = mh;
  return 0;
}

int hw_draw_foreground(DBHandle c, void* target, const void* area) {
  auto* gc = static_cast<ui_gc_t*>(target);
  const int* r = static_cast<const int*>(area);
  paint_frame(c, gc, r, false);
  geometry g{};
  // Uses the recorded layout, as paint_frame just did, so the bars and the text fall exactly where
  // the frame expects them.
  if (compute_geometry(c, r[2], r[3], false, &g) != 0) return 0;
  for (int which = 0; which < 2; ++which) {
    const DBHandle b = bar(c, which);
    const int* br = which == 1 ? g.vbar : g.hbar;
    if (b == DB_HANDLE_ERROR || get(b, UI_visible_Attr) == 0 || br[2] <= 0 || br[3] <= 0) continue;
    ui_instance_methods* m = _ui_krn_get_methods(b);
    // Each bar is drawn by its own class into the same target, moved by the area's corner, so the
    // target may differ from the place on the screen.
    const int at[4] = {r[0] + br[0], r[1] + br[1], br[2], br[3]};
    if (m != nullptr && m->draw_foreground != nullptr) m->draw_foreground(b, gc, at);
  }
  const int text[4] = {r[0] + g.text[0], r[1] + g.text[1], g.text[2], g.text[3]};
  paint_inner_edge(c, gc, text);
  paint_text(c, gc, text);
  return 0;
}

int hw_accelerator(DBHandle c, int code) {
  if (_ui_krn_is_focusable(c) == 0) return -1;
  _ui_focus_update(c);
  int id = ui_key_id(static_cast<ui_keycode_t>(code));
  // Tab counts as down and Shift+Tab as up, so the range test below admits only the arrows and
  // what was Tab. Another key gives 0, after the focus has already moved to the window.
  if (id == UI_KEY_ID_TAB) id = (code & UI_KEY_SHIFT) != 0 ? UI_KEY_ID_UP : UI_KEY_ID_DOWN;
  if (id < UI_KEY_ID_LEFT || id > UI_KEY_ID_DOWN) return 0;
  // With the focus item cleared, the Tab passed on starts from outside the list rather than from
  // the link that had the focus last time.
  put(c, UI_focus_item_Attr, -1);
  const bool forward = id == UI_KEY_ID_RIGHT || id == UI_KEY_ID_DOWN;
  // Right and down are sent as Tab, left and up as Shift+Tab, so entering the window uses the same
  // search for links as moving within it.
  key(c, static_cast<int>((forward ? 0u : UI_KEY_SHIFT) | (UI_KEY_ID_TAB << 16)), true);
  return 0;
}

}  // namespace

int get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_htmlwin_get_methods";
  if (ctnr::add_class_records(class_key, {fn, UI_HTMLWindow_Class, kPrivate, kDefaults, kApplAttrs, kHtmlWindowOps_listed,
                                          {UI_Activate_Action}, kCarried, kTrailActions}) != 0)
    return -1;
  // The slot still holds the superclass's handler here and is overwritten a few lines on, so this
  // has to come before that.
  g_super_do_operation = m->do_operation;
  b->init_instance = hw_init;
  b->create_instance = hw_create;
  m->modify = hw_modify;
  m->inquire = hw_inquire;
  m->do_operation = hw_do_operation;
  m->destroy = hw_destroy;
  m->resize = hw_resize;
  m->set_focus = hw_focus;
  m->accelerator = hw_accelerator;
  m->get_size = hw_get_size;
  m->mousewheel = mousewheel;
  m->unrealize = hw_unrealize;
  m->draw_foreground = hw_draw_foreground;
  return 0;
}

}  // namespace htmw

int _ui_htmlwin_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  return htmw::get_methods(class_key, a, b, m);
}
