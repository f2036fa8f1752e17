// The Tab's geometry: its buttons measured from their captions, the rows
// they take and the buttons of each row, where the strip, every button and
// the page area lie, and the size the Tab asks for from its pages and
// buttons in the kernel's size negotiation.
#include <algorithm>
#include <numeric>
#include <vector>

#include "tab_internal.h"
#include "tab_rows.h"
#include "uicomponents/comp_attrs.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/class_ids.h"
#include "uiplatform/timers.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uikernel/devices.h"
#include "uikernel/uimsg.h"
#include "uistyles/styles.h"

using comp::get;
using comp::has;
using comp::put;

namespace tab {

namespace {

// Indexed by the value of side(): 0 left, 1 right, 3 top, 4 bottom. side() does not return 2, so
// that entry only keeps the others at their index.
const char* const kBaseNames[] = {"TabLeft", "TabRight", "TabTop", "TabTop", "TabBottom"};

int style_of(DBHandle c) { return get(c, UI_style_id_Attr); }

struct Margins {
  int l = 0, t = 0, r = 0, b = 0;
};
// Margins come in the order left, top, right, bottom. When the style call fails, the result is all
// zeros, so callers can add and subtract the values without a check.
Margins part_margins(int style, int part) {
  int m[4] = {0, 0, 0, 0};
  if (_ui_style_get_margins(style, part, m) != 0) return {};
  return {m[0], m[1], m[2], m[3]};
}

// The style's offset pair of the base part: (dx, dy).
void base_offset(DBHandle c, int* dx, int* dy) {
  int pair[2] = {0, 0};
  if (_ui_style_get_content_offset(style_of(c), base_part(c), 0, pair) != 0) pair[0] = pair[1] = 0;
  *dx = pair[0];
  *dy = pair[1];
}

// Everything the geometry reads, fresh.
struct Strip {
  bool vertical = false;
  int side = kTop;
  Margins m;  // the base part's margins
  int dx = 0, dy = 0;
  int decor[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int bh = 0;
  // The preferred and the smallest length of each button along the strip, as calc_button_sizes
  // last stored them. Whoever changes captions, fonts or margins has to measure again before a
  // Strip shows it.
  std::vector<int> lengths, minimums;
};
Strip strip_of(DBHandle c) {
  Strip s;
  s.side = side(c);
  s.vertical = s.side == kLeft || s.side == kRight;
  s.m = part_margins(style_of(c), base_part(c));
  base_offset(c, &s.dx, &s.dy);
  decoration_margins(c, s.decor);
  s.bh = get(c, UI_tab_button_height_Attr);
  s.lengths = ints(c, UI_tab_button_widths_Attr);
  s.minimums = ints(c, UI_tab_button_min_widths_Attr);
  return s;
}

// Adds v[from] up to, but not including, v[to]. An end beyond the vector is cut to its size, so
// the default covers everything from "from" on.
int sum(const std::vector<int>& v, size_t from = 0, size_t to = SIZE_MAX) {
  int total = 0;
  for (size_t i = from; i < std::min(to, v.size()); ++i) total += v[i];
  return total;
}

// Shares the room k over the lengths (each between its minimum and its
// preferred length), the selected one served first.
void share(std::vector<int>* len, const std::vector<int>& pref, const std::vector<int>& min,
           int k, int selected) {
  // Expects len to hold the minimums and k to be the room left over them, not negative. Example:
  // preferred 100, 60, 40, minimums of 30, 150 pixels and button 1 selected give k = 60. The
  // selected button takes 30 and reaches 60; the remaining 30 would be 15 each, but button 2 needs
  // only 10, so button 0 gets 20. The result is 50, 60, 40, which adds up to 150.
  const size_t n = len->size();
  std::vector<bool> done(n, false);
  if (selected >= 0 && selected < static_cast<int>(n)) {
    const int want = pref[selected] - min[selected];
    // Too little room even for the selected button's full length: it takes all of it and the
    // others stay at their minimum.
    if (k < want) {
      (*len)[selected] += k;
      return;
    }
    (*len)[selected] = pref[selected];
    done[selected] = true;
    k -= want;
  }
  // Each pass tries an even split of k over the open buttons. A button that would reach its
  // preferred length is closed at that length, and the split starts over with the room it left.
  // Since every restart closes one button, the loop ends.
  for (;;) {
    int open = 0;
    for (size_t i = 0; i < n; ++i) open += done[i] ? 0 : 1;
    if (open == 0) return;
    const int each = k / open;
    int rem = k % open;
    bool restarted = false;
    for (size_t i = 0; i < n && !restarted; ++i) {
      if (done[i]) continue;
      const int extra = each + (rem > 0 ? 1 : 0);
      if (rem > 0) --rem;
      if ((*len)[i] + extra >= pref[i]) {
        k -= pref[i] - (*len)[i];
        (*len)[i] = pref[i];
        done[i] = true;
        restarted = true;
      }
    }
    if (restarted) continue;
    // The trial scan above used up rem while changing no length, so it is computed again before
    // the split is really handed out.
    rem = k % open;
    for (size_t i = 0; i < n; ++i) {
      if (done[i]) continue;
      (*len)[i] += each + (rem > 0 ? 1 : 0);
      if (rem > 0) --rem;
    }
    return;
  }
}

// The free room over every button of a row: share each, one more pixel to
// the first remainder ones.
void justify(std::vector<int>* len, int room) {
  // Example: 8 free pixels over 3 buttons add 3, 3 and 2. The added pixels sum to exactly the
  // room, so a justified row ends flush with the strip.
  if (len->empty() || room <= 0) return;
  const int n = static_cast<int>(len->size());
  for (int i = 0; i < n; ++i) (*len)[i] += room / n + (i < room % n ? 1 : 0);
}

}  // namespace

int side(DBHandle c) {
  const int s = get(c, UI_label_alignment_Attr, kTop);
  // Missing and unknown values become top, which keeps the result a valid index into kBaseNames.
  return s == kLeft || s == kRight || s == kBottom ? s : kTop;
}
bool vertical_strip(DBHandle c) {
  const int s = side(c);
  return s == kLeft || s == kRight;
}
int base_part(DBHandle c) { return _ui_style_part_by_name(kBaseNames[side(c)]); }

int page_part(DBHandle c, int offset) {
  // Parts are numbered relative to their side's base part, so the same offset added to the base of
  // "TabTop" gives the matching part of the top side.
  const int own = base_part(c) + offset;
  if (side(c) == kTop || _ui_style_defines_part(style_of(c), own, 0) != 0) return own;
  return _ui_style_part_by_name("TabTop") + offset;
}

void decoration_margins(DBHandle c, int* out) {
  // out is cleared first, so a Tab without decoration yields zeros and callers can subtract the
  // margins unconditionally.
  out[0] = out[1] = out[2] = out[3] = 0;
  if (!decorated(c)) return;
  const Margins m = part_margins(style_of(c), page_part(c, 5));
  out[0] = m.l;
  out[1] = m.t;
  out[2] = m.r;
  out[3] = m.b;
}

// Lays out each caption once at its full text and keeps the results in attributes, from which
// strip_of and so all later geometry reads them. An undecorated Tab returns before storing, so its
// earlier values stay as they are.
int calc_button_sizes(DBHandle c) {
  if (!decorated(c)) return 0;
  const bool vertical = vertical_strip(c);
  const auto labels = wtexts(c, UI_labels_Attr);
  const auto images = texts(c, UI_item_image_Attr);
  const int style = style_of(c);
  const int button = base_part(c) + 1;
  const Margins bm = part_margins(style, button);
  // Labels may shrink only in a horizontal strip without the scroll bar. In every other case the
  // minimum stored for a button equals its full length, and the row code has nothing to take away
  // from it.
  const bool truncate =
      get(c, UI_truncate_label_Attr) != 0 && !vertical && scroll_bar(c) == DB_HANDLE_ERROR;
  std::vector<int> lengths, minimums;
  int thickness = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    const DBHandle page = page_of(c, static_cast<int>(i));
    std::string image;
    // An entry in the item image array wins over the page's bitmap even when it is empty, which
    // then means no image. The page is asked only for items beyond the end of that array.
    if (i < images.size())
      image = images[i];
    else if (page != DB_HANDLE_ERROR && has(page, UI_bitmap_Attr) && comp::text(page, UI_bitmap_Attr))
      image = comp::text(page, UI_bitmap_Attr);
    ui_caption_t caption{};
    // The caption borrows the character pointer of image, which lives to the end of this
    // iteration, and so past both layout calls below.
    caption.image = image.empty() ? nullptr : image.c_str();
    caption.font = static_cast<DBHandle>(get(c, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
    caption.alignment_code = 551;
    caption.style = style;
    caption.part = button;
    caption.margins[0] = bm.l;
    caption.margins[1] = bm.t;
    caption.margins[2] = bm.r;
    caption.margins[3] = bm.b;
    int flags = 0;
    if (page != DB_HANDLE_ERROR && has(page, UI_rich_text_Attr)) {
      const int rich = get(page, UI_rich_text_Attr);
      flags = rich == 2 ? 2048 : rich == 1 ? 512 : 0;
    }
    int minimum = -1;
    // A first layout with an empty label gives the width the button needs apart from its text.
    // That is how far a truncated button may shrink.
    if (truncate) {
      caption.label = u"";
      _ui_caption_layout(&caption, flags);
      minimum = caption.width;
    }
    caption.label = labels[i].c_str();
    _ui_caption_layout(&caption, flags);
    // Length runs along the strip and thickness across it, so a vertical strip takes the caption's
    // height as length and its width as thickness.
    const int length = vertical ? caption.height : caption.width;
    lengths.push_back(length);
    minimums.push_back(minimum >= 0 ? minimum : length);
    // All buttons share one thickness, that of the thickest caption; it becomes the height of a
    // row, or the width of a column, everywhere else.
    thickness = std::max(thickness, vertical ? caption.width : caption.height);
  }
  store(c, UI_tab_button_widths_Attr, lengths);
  store(c, UI_tab_button_min_widths_Attr, minimums);
  put(c, UI_tab_button_height_Attr, thickness);
  return 0;
}

// Example for a top strip with one row: page 300 by 200, decoration 2, 3, 2, 2 (left, top, right,
// bottom), base margins 4, 2, 4, 1 and button height 20. The outer width is 304. The strip takes
// 20 + 2 = 22, the margin towards it min(3, 1) = 1 and the one below 2, so the outer height is
// 225. Mode 1 with 304 by 225 leads back to a page of 300 by 200 at (2, 23).
int calc_geometry(DBHandle c, int mode, int rows, Rect* outer, Rect* page) {
  const Strip s = strip_of(c);
  // Without decoration or buttons there is no strip: the page fills the outer rectangle and the
  // row count is 0, which calc_button_layout takes as a sign to store an empty layout.
  if (!decorated(c) || s.lengths.empty()) {
    if (mode == 0) {
      outer->width = page->width;
      outer->height = page->height;
    } else {
      *page = {0, 0, outer->width, outer->height};
    }
    return 0;
  }
  const int l = s.decor[0], t = s.decor[1], r = s.decor[2], b = s.decor[3];
  // The button scroll bar's room beside every button.
  const DBHandle bar = scroll_bar(c);
  const int e = bar == DB_HANDLE_ERROR ? 0
                                       : std::max(get(bar, s.vertical ? UI_height_Attr : UI_width_Attr), 0) + 6;
  // Rows counted greedily from the minimum lengths along the strip.
  const auto count_rows = [&](int extent, int start) {
    // Example: extent 200, start 8 and minimums 80, 90, 70 run to 88, 178 and 248. The last is too
    // long, so it opens a second row at 78 and the result is 2.
    int n = 1, run = start;
    for (const int length : s.minimums) {
      run += length;
      if (run > extent) {
        run = length + start;
        ++n;
      }
    }
    return n;
  };
  if (!s.vertical) {
    if (mode == 1) page->width = outer->width - r - l;
    if (mode == 0) {
      int width = page->width + r + l;
      // Widens the Tab until its longest minimum fits beside the margins and the bar. In mode 0 no
      // single button can therefore overflow a row when the rows are counted below.
      for (const int length : s.minimums) width = std::max(width, length + s.dx + s.m.r + s.m.l + e);
      outer->width = width;
      page->width = width - r - l;
    }
    // Mode 0 ignores the rows passed in, because the width they would depend on has only just been
    // settled. With the scroll bar there is one row whatever the lengths.
    if (mode == 0 || rows < 0)
      rows = bar != DB_HANDLE_ERROR ? 1 : count_rows(outer->width, s.m.r + s.dx + s.m.l);
    const bool top = s.side != kBottom;
    // Several rows take just their button heights; a single row also gets the base part's margin
    // at the Tab's outer edge. button_rects places its rows by the same rule, so the two must
    // change together.
    const int thick = rows > 1 ? s.bh * rows : s.bh + (top ? s.m.t : s.m.b);
    // The page margin that faces the strip is capped by the base part's margin on that side. For a
    // top strip this is near; for a bottom strip it is far, and near is then the full margin at
    // the Tab's free upper edge.
    const int far = top ? b : std::min(b, s.m.t);
    const int near = top ? std::min(t, s.m.b) : t;
    if (mode == 0) outer->height = page->height + thick + far + near;
    page->x = l;
    page->y = top ? thick + near : near;
    page->height = outer->height - thick - far - near;
  } else {
    // The same steps with the axes exchanged: height is settled first, then the columns are
    // counted along it, then the width follows from their thickness.
    if (mode == 1) page->height = outer->height - b - t;
    if (mode == 0) {
      int height = page->height + b + t;
      for (const int length : s.minimums) height = std::max(height, length + s.m.b + s.dy + s.m.t + e);
      outer->height = height;
      page->height = height - b - t;
    }
    if (mode == 0 || rows < 0)
      rows = bar != DB_HANDLE_ERROR ? 1 : count_rows(outer->height, s.m.b + s.dy + s.m.t);
    const bool left = s.side == kLeft;
    const int thick = rows > 1 ? s.bh * rows : s.bh + (left ? s.m.l : s.m.r);
    const int far = left ? r : std::min(r, s.m.l);
    const int near = left ? std::min(l, s.m.r) : l;
    if (mode == 0) outer->width = page->width + thick + far + near;
    page->x = left ? thick + near : near;
    page->y = t;
    page->width = outer->width - thick - far - near;
  }
  return rows;
}

// Stores the number of rows and the number of buttons in each row. layout_pages reads the first
// and button_rects the second, so this has to run after a change of size or captions and before
// either of them.
int calc_button_layout(DBHandle c, const Rect& outer) {
  // calc_geometry takes a pointer it may write through, so it gets a copy of the caller's
  // rectangle.
  Rect o = outer, page;
  const int n = calc_geometry(c, 1, -1, &o, &page);
  put(c, UI_visible_lines_Attr, n);
  const Strip s = strip_of(c);
  if (n < 1 || s.lengths.empty() || s.lengths.size() != s.minimums.size()) {
    store(c, UI_tab_button_layout_Attr, std::vector<int>{});
    return 0;
  }
  const int avail = s.vertical ? outer.height - s.m.b - s.dy - s.m.t
                               : outer.width - s.m.r - s.dx - s.m.l;
  std::vector<int> rows(static_cast<size_t>(n));
  // Rows are split by the minimum lengths, the same ones the rows were counted from. When no split
  // is found the stored layout is empty, and button_rects then returns no buttons.
  if (!tabrows::best_rows(s.minimums, n, avail, rows.data())) rows.clear();
  store(c, UI_tab_button_layout_Attr, rows);
  return 0;
}

// Looked up by name on each call and not cached, so code here sees at once that the bar was
// created or deleted.
DBHandle scroll_bar(DBHandle c) { return db_subkey_by_name(c, ".TabScroll"); }

namespace {

// The user moved the bar: the next paint follows it. Its Arm and Disarm
// are the Tab's when the Tab has callbacks for them.
void on_scroll_update(void* data, void*) {
  // data carries the Tab's handle itself and not a pointer to memory, so it needs no freeing. The
  // handle is checked first because the Tab may be gone when the callback runs.
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (db_key_is_valid(c) == 0) return;
  // Zero sends the next painting call of button_rects to calc_scrolled_btns, which follows the
  // bar, instead of update_scroll, which starts from the size. calc_scrolled_btns sets it back to
  // 1.
  put(c, UI_tab_resized_Attr, 0);
  redraw(c);
}
void on_scroll_arm(void* data, void*) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (db_key_is_valid(c) != 0 && _ui_krn_action_is_set(c, UI_Arm_Action) != 0) _ui_krn_do_action(c, UI_Arm_Action);
}
void on_scroll_disarm(void* data, void*) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (db_key_is_valid(c) != 0 && _ui_krn_action_is_set(c, UI_Disarm_Action) != 0)
    _ui_krn_do_action(c, UI_Disarm_Action);
}

// The length along the strip the buttons may take, with or without the bar.
int available_length(DBHandle c, const Rect& outer, bool with_bar) {
  // Example: an outer width of 300 with side margins of 2 leaves 296, and with a bar 40 wide 252.
  // The bar is asked for its size even while hidden, so callers choose through with_bar.
  int d[4];
  decoration_margins(c, d);
  const DBHandle bar = scroll_bar(c);
  const bool vertical = vertical_strip(c);
  int a = vertical ? outer.height - d[3] - d[1] : outer.width - d[2] - d[0];
  if (with_bar && bar != DB_HANDLE_ERROR)
    a -= std::max(get(bar, vertical ? UI_height_Attr : UI_width_Attr), 0) + 4;
  return a;
}

void set_bar(DBHandle bar, int id, int value) {
  // Modifies the bar only when the value differs, so repeated paints do not set off needless
  // changes on it.
  if (get(bar, id) != value) _ui_krn_class_modify(bar, id, value, 0);
}

}  // namespace

// May be called repeatedly: it brings the bar in line with the Tab's present state. The bar exists
// only for a decorated Tab with at least two items and Wrap 0, and otherwise an existing one is
// deleted.
void create_scroll(DBHandle c, bool manage_existing) {
  DBHandle bar = scroll_bar(c);
  const int n = item_count(c);
  if (!decorated(c) || n < 2 || get(c, UI_wrap_Attr, 1) != 0) {
    if (bar != DB_HANDLE_ERROR) _ui_krn_delete_component_instance(c, bar);
    return;
  }
  if (bar == DB_HANDLE_ERROR) {
    // clang-format off
    intptr_t words[] = {UI_orientation_Attr, vertical_strip(c) ? 1 : 0, UI_length_Attr, 2,
                        UI_min_integer_Attr, 0, UI_max_integer_Attr, n - 1, UI_intervals_Attr, n - 1,
                        UI_line_intervals_Attr, 1, UI_page_intervals_Attr, 0, UI_allow_mouse_wheel_Attr, 0,
                        UI_keyboard_input_Attr, 0, UI_always_available_Attr, 1, UI_integer_Attr, 0,
                        UI_tracking_Attr, 1, UI_auto_sensitive_Attr, 1, 0};
    // clang-format on
    ui_arg_cursor args(words);
    // The bar starts with a range of n - 1, as if one button were shown. The real number of hidden
    // buttons is set by set_scroll_range once the buttons have been measured against the room.
    bar = _ui_krn_create_sub_component(c, ".TabScroll", UI_ScrollBar_Class, UI_NO_KEYCLASS, 0, &args);
    if (bar == DB_HANDLE_ERROR) return;
    void* const tab = reinterpret_cast<void*>(static_cast<uintptr_t>(c));
    _ui_krn_set_action_callback(bar, UI_Update_Action, on_scroll_update, tab, nullptr);
    _ui_krn_set_action_callback(bar, UI_Arm_Action, on_scroll_arm, tab, nullptr);
    _ui_krn_set_action_callback(bar, UI_Disarm_Action, on_scroll_disarm, tab, nullptr);
    _ui_krn_manage(bar);
    // A Tab already on screen needs the bar's instance at once; for one that is not realized yet
    // this step is left out.
    if (realized(c) && !realized(bar)) _ui_krn_create_instance(bar);
  } else if (manage_existing && get(bar, UI_init_width_Attr) < 1) {
    _ui_krn_manage(bar);
  }
}

namespace {

// ---- The scrolled row (Wrap 0) -----------------------------------------------
// The bar's Integer is the first button shown, its MaxInteger the number
// of buttons that do not fit; both read 0 while the bar is hidden.

int bar_value(DBHandle bar, int id) { return get(bar, UI_visible_Attr, 1) != 0 ? get(bar, id) : 0; }

// i must be a valid index here; lengths_of checks its bounds before it calls.
int length_of(const Buttons& b, bool vertical, int i) {
  return vertical ? b.rects[static_cast<size_t>(i)].height : b.rects[static_cast<size_t>(i)].width;
}

// The lengths of buttons from to end - 1.
int lengths_of(const Buttons& b, bool vertical, int from, int end) {
  int total = 0;
  for (int i = std::max(from, 0); i < end && i < static_cast<int>(b.rects.size()); ++i) total += length_of(b, vertical, i);
  return total;
}

// The bar's range: hidden buttons and the first one shown (*first, or the
// bar's own position without one), which is written back; -1 without bar.
int set_scroll_range(DBHandle c, int hidden, int* first) {
  // hidden is the number of buttons that do not fit and also the last possible start, so a wanted
  // start beyond it is pulled back: first 5 with 3 hidden becomes 3. Callers must go on with the
  // value written back.
  const DBHandle bar = scroll_bar(c);
  if (bar == DB_HANDLE_ERROR || hidden < 0) {
    if (first != nullptr) *first = 0;
    return -1;
  }
  const int at = std::min(first != nullptr ? *first : get(bar, UI_integer_Attr), hidden);
  if (hidden != get(bar, UI_max_integer_Attr)) {
    // Maximum, intervals and position go to the bar in one call with its redraw off, so the
    // position is not held against the old range.
    put(bar, UI_redraw_Attr, 0);
    _ui_krn_class_modify(bar, UI_max_integer_Attr, hidden, UI_intervals_Attr, hidden, UI_integer_Attr, at, 0);
    put(bar, UI_redraw_Attr, 1);
  } else {
    set_bar(bar, UI_integer_Attr, at);
  }
  // Remembering the position set here lets calc_scrolled_btns tell a later move of the bar, and
  // its direction, from a position this code chose itself.
  put(c, UI_tab_prev_scroll_val_Attr, at);
  if (first != nullptr) *first = at;
  return 0;
}

// The shown buttons moved back by the lengths of those scrolled away.
int update_btn_rects(DBHandle c, Buttons* b, int visible) {
  // Example: lengths 50, 60, 70, 80 with the bar at 2 give a shift of 110, so the third button
  // lands where the first one stood. Position 0 needs no shift, and a hidden bar reads as 0.
  const int s = bar_value(scroll_bar(c), UI_integer_Attr);
  if (s == 0) return 0;
  if (b->rects.empty() || visible < 1 || s < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Bad button rectangles data for scrolled Tab", "tab_update_btn_rects");
    return -1;
  }
  const bool vertical = vertical_strip(c);
  const int shift = lengths_of(*b, vertical, 0, s);
  // Only the buttons in the window move. The others keep unshifted rectangles until clear_hidden
  // empties them.
  for (int i = s; i < s + visible && i < static_cast<int>(b->rects.size()); ++i) {
    Rect& r = b->rects[static_cast<size_t>(i)];
    (vertical ? r.y : r.x) -= shift;
  }
  return 0;
}

bool scroll_inputs_ok(const Buttons& b, DBHandle bar) {
  return b.outer.width > 0 && b.outer.height > 0 && !b.rects.empty() && bar != DB_HANDLE_ERROR;
}

// After the bar moved: forwards, the window ends where the bar's new
// position puts its last button and takes what fits before it, then
// after it; backwards, it starts at the position. b->first and b->end
// bound the buttons shown.
int calc_scrolled_btns(DBHandle c, Buttons* b) {
  const DBHandle bar = scroll_bar(c);
  if (!scroll_inputs_ok(*b, bar)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to update buttons after scroll for Tab %s", "tab_calc_scrolled_btns",
                  _ui_msg_component_path(c));
    return -1;
  }
  const bool vertical = vertical_strip(c);
  const int n = static_cast<int>(b->rects.size());
  // Example for a step forwards: 6 buttons of 50, room 160, range 3, bar from 1 to 2. The last
  // button shown becomes 5 + 2 - 3 = 4; going back from it, buttons 4, 3 and 2 take 150 and a
  // fourth would need 200. The window is 2 to 4, and 3 buttons stay hidden.
  const int pos = bar_value(bar, UI_integer_Attr), max = bar_value(bar, UI_max_integer_Attr);
  const int room = available_length(c, b->outer, true);
  const int previous = get(c, UI_tab_prev_scroll_val_Attr);
  int first = pos, visible = n - max;
  if (pos != previous) {
    int end = pos;
    int used = 0;
    if (pos > previous) {
      const int last = std::clamp(n - 1 + pos - max, 0, n - 1);
      first = last + 1;
      while (first > 0 && used + length_of(*b, vertical, first - 1) <= room) used += length_of(*b, vertical, --first);
      // A last button longer than the whole room is still shown, so the window cannot become
      // empty.
      if (first > last) first = last;
      end = last + 1;
      used = lengths_of(*b, vertical, first, end);
    } else {
      first = std::max(pos, 0);
      // Starts from an empty window. The loop below accepts its first button without looking at
      // the room, so one too long button does not stop the scrolling.
      end = first;
    }
    while (end < n && (end == first || used + length_of(*b, vertical, end) <= room)) used += length_of(*b, vertical, end++);
    visible = end - first;
  }
  visible = std::clamp(visible, 1, n);
  // The range must be set before the rectangles move, since update_btn_rects reads its shift from
  // the bar. first may come back lower than it went in.
  set_scroll_range(c, n - visible, &first);
  update_btn_rects(c, b, visible);
  put(c, UI_tab_resized_Attr, 1);
  b->first = first;
  b->end = std::min(first + visible, n);
  return first;
}

// The bar shown exactly when the buttons do not all fit; a bar that comes
// up asks the parent to size the Tab again at its size.
void show_scroll(DBHandle c, DBHandle bar, bool show) {
  // Returning when the state already matches also ends the round trip: should the parent's resize
  // lead back here, the bar is visible by then and no second request goes out.
  if ((get(bar, UI_visible_Attr, 1) != 0) == show) return;
  _ui_krn_class_modify(bar, UI_visible_Attr, show ? 1 : 0, 0);
  if (show) {
    const int size[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
    _ui_krn_child_resize(c, size);
  }
}

// After a change of size: the window from the bar's position grows while
// buttons fit (backwards once it reaches the last one) or, too long,
// moves its start on, not past the selected button, then shrinks.
int calc_scroll_resized_btns(DBHandle c, Buttons* b) {
  const DBHandle bar = scroll_bar(c);
  const int n = static_cast<int>(b->rects.size());
  if (!scroll_inputs_ok(*b, bar) || b->selected >= n) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to update buttons for scrolled Tab %s", "tab_calc_scroll_resized_btns",
                  _ui_msg_component_path(c));
    return -1;
  }
  const bool vertical = vertical_strip(c);
  // The need for a bar is judged by the room without one. Measured against the smaller room beside
  // it, a row that just fits the Tab would bring up a bar for nothing.
  show_scroll(c, bar, lengths_of(*b, vertical, 0, n) > available_length(c, b->outer, false));
  if (get(bar, UI_visible_Attr, 1) == 0) {
    b->first = 0;
    b->end = n;
    return 0;
  }
  const int pos = std::clamp(get(bar, UI_integer_Attr), 0, n - 1);
  const int room = available_length(c, b->outer, true);
  // The number shown so far is n less the bar's range. Example: 5 buttons of 60, bar at 3, range 3
  // and room 200 start with buttons 3 and 4; these take 120 and end at the last button, so the
  // window grows backwards to button 2 with 180, and 2 stay hidden.
  int first = pos, end = std::clamp(pos + n - get(bar, UI_max_integer_Attr), pos + 1, n);
  if (lengths_of(*b, vertical, pos, end) < room) {
    while (end < n && lengths_of(*b, vertical, pos, end + 1) <= room) ++end;
    if (end == n) {
      while (first > 0 && lengths_of(*b, vertical, first - 1, n) <= room) --first;
    }
  } else {
    // A selection before the window does not hold its start back.
    const int stop = b->selected >= pos ? b->selected : end - 1;
    while (first < stop && lengths_of(*b, vertical, first, end) > room) ++first;
    // The start has come to the selected button and must not pass it, so the window now loses
    // buttons at its end, down to the selected one alone.
    if (first == b->selected) {
      while (end - first > 1 && lengths_of(*b, vertical, first, end) > room) --end;
    }
  }
  // Same order as in calc_scrolled_btns: the bar first, then the shift that is read from it.
  set_scroll_range(c, n - (end - first), &first);
  update_btn_rects(c, b, end - first);
  b->first = first;
  b->end = std::min(first + (end - first), n);
  return first;
}

// The painter's road after the buttons were recomputed: at a new size a
// selected button outside the window brings the window to it; otherwise
// the window keeps its place.
int update_scroll(DBHandle c, Buttons* b) {
  const DBHandle bar = scroll_bar(c);
  const int n = static_cast<int>(b->rects.size());
  if (!scroll_inputs_ok(*b, bar) || b->selected >= n) return -1;
  const int first = bar_value(bar, UI_integer_Attr);
  // Example: 6 buttons, bar at 1 and range 3 show buttons 1 to 3, and the formula gives 6 + 1 - 3
  // - 1 = 3.
  const int last = n + first - bar_value(bar, UI_max_integer_Attr) - 1;
  const bool resized = b->outer.width != get(c, UI_tab_prev_outer_width_Attr) ||
                       b->outer.height != get(c, UI_tab_prev_outer_height_Attr);
  if (resized) {
    put(c, UI_tab_prev_outer_width_Attr, b->outer.width);
    put(c, UI_tab_prev_outer_height_Attr, b->outer.height);
  }
  // The selection is brought into view only when the size has changed. At an unchanged size the
  // user can scroll the selected button out of the window and a repaint leaves it there.
  if (!resized || b->selected < 0 || (b->selected >= first && b->selected <= last)) return calc_scroll_resized_btns(c, b);
  // Moves the window just as far as needed. With buttons 1 to 3 shown of 6 and button 5 selected,
  // the bar goes to 1 + (5 - 3) = 3. Its position now differs from the remembered one, so
  // calc_scrolled_btns works the window out anew.
  set_bar(bar, UI_integer_Attr, b->selected < first ? b->selected : first + (b->selected - last));
  return calc_scrolled_btns(c, b);
}

// The buttons outside the window show nothing.
void clear_hidden(Buttons* b) {
  // An empty rectangle contains no point, so item_at_point cannot hit a button that is scrolled
  // away. Indices stay those of the items because no entry is removed.
  for (int i = 0; i < static_cast<int>(b->rects.size()); ++i)
    if (i < b->first || i >= b->end) b->rects[static_cast<size_t>(i)] = Rect{};
}

}  // namespace

// Builds all rectangles from the stored layout and lengths on each call. With a visible bar even a
// call that does not paint may adjust the bar's range and the remembered position, so it is not a
// pure query.
Buttons button_rects(DBHandle c, bool painting) {
  Buttons out;
  const int W = get(c, UI_width_Attr), H = get(c, UI_height_Attr);
  const auto layout = ints(c, UI_tab_button_layout_Attr);
  const int R = static_cast<int>(layout.size());
  out.outer = {0, 0, W, H};
  calc_geometry(c, 1, R, &out.outer, &out.page);
  out.selected = selected_item(c);
  const Strip s = strip_of(c);
  if (R == 0 || s.lengths.empty()) return out;
  const int count = static_cast<int>(s.lengths.size());
  out.rects.assign(count, Rect{});
  out.parts.assign(count, 0);
  // The row holding the selected button lies next to the page.
  int k = 0;
  // first is the index of the row's first button. The loop step adds the length of the current row
  // before it moves row on, and that order matters.
  for (int row = 0, first = 0; row < R; first += layout[row], ++row)
    if (out.selected >= first && out.selected < first + layout[row]) k = row;
  const int base = base_part(c);
  for (int row = 0, first = 0; row < R; first += layout[row], ++row) {
    // p counts rows from the Tab's outer edge, and the selected row k gets R - 1, the place beside
    // the page. With 3 rows and k = 1, rows 0, 1, 2 go to places 0, 2, 1. Adding R before the
    // second remainder keeps negative values in range.
    const int p = ((k - 1 - row) % R + R) % R;
    // The layout may be older than the lengths, so a row is cut to the buttons that still exist.
    const int n = std::min(layout[row], count - first);
    if (n <= 0) break;
    std::vector<int> pref(s.lengths.begin() + first, s.lengths.begin() + first + n);
    std::vector<int> mins(s.minimums.begin() + first, s.minimums.begin() + first + n);
    std::vector<int> len = pref;
    const int sel = out.selected >= first && out.selected < first + n ? out.selected - first : -1;
    int avail = 0;
    if (!s.vertical) {
      avail = W - s.dx - s.m.r - s.m.l;
      // A row too long for the strip falls back to its minimums and shares out what is left. If
      // even the minimums do not fit, they stay and the row runs over; with the scroll bar this is
      // the normal case, and the window chosen below deals with it.
      if (sum(pref) > avail) {
        len = mins;
        if (sum(mins) <= avail) share(&len, pref, mins, avail - sum(mins), sel);
      } else if (R > 1) {
        justify(&len, avail - sum(pref));
      }
      // y is first measured from the outer edge and then mirrored for a bottom strip. With H 200,
      // button height 20 and a bottom margin of 2, a single row comes to 200 - 2 - 20 = 178.
      int y = p * s.bh + (R == 1 ? (s.side == kBottom ? s.m.b : s.m.t) : 0);
      if (s.side == kBottom) y = H - y - s.bh;
      int x = s.m.l + s.dx;
      for (int i = 0; i < n; ++i) {
        out.rects[first + i] = {x, y, len[i], s.bh};
        x += len[i];
      }
    } else {
      avail = H - s.m.b - s.dy - s.m.t;
      // Vertical buttons are not shortened, as their stored minimums equal their lengths; several
      // columns are only stretched to the full height.
      if (R > 1) justify(&len, avail - sum(pref));
      int x = R == 1 ? (s.side == kRight ? s.m.r : s.m.l) : p * s.bh;
      if (s.side == kRight) x = W - x - s.bh;
      int y = s.m.t + s.dy;
      for (int i = 0; i < n; ++i) {
        out.rects[first + i] = {x, y, s.bh, len[i]};
        y += len[i];
      }
    }
    // The ends of a row: the first and last buttons' own parts.
    for (int i = 0; i < n; ++i) {
      const Rect& b = out.rects[first + i];
      int part = base + 1;
      if (i == 0) {
        // A first button that fills the whole row is both ends at once and takes base + 4. A last
        // button gets the end part, base + 3, only when it reaches the strip's far margin, and
        // otherwise looks like a middle one.
        part = (s.vertical ? b.height : b.width) < avail ? base + 2 : base + 4;
      } else if (i == n - 1) {
        const int end = s.vertical ? b.y + b.height : b.x + b.width;
        part = end < (s.vertical ? H - s.m.b : W - s.m.r) ? base + 1 : base + 3;
      }
      out.parts[first + i] = part;
    }
  }
  // Until the scroll code narrows it, the window covers all buttons, so clear_hidden removes
  // nothing when the bar is hidden.
  out.end = count;
  if (scroll_bar(c) != DB_HANDLE_ERROR) {
    if (painting && get(c, UI_tab_resized_Attr) != 0) {
      update_scroll(c, &out);
    } else if (get(scroll_bar(c), UI_visible_Attr, 1) != 0) {
      calc_scrolled_btns(c, &out);
    }
    clear_hidden(&out);
  }
  return out;
}

Rect item_rect(DBHandle c, int item) {
  const Buttons b = button_rects(c);
  return item >= 0 && item < static_cast<int>(b.rects.size()) ? b.rects[item] : Rect{};
}

int item_at_point(DBHandle c, int x, int y) {
  const Buttons b = button_rects(c);
  // Goes from the last button to the first, so where rectangles overlap the later item wins.
  for (int i = static_cast<int>(b.rects.size()) - 1; i >= 0; --i)
    if (b.rects[i].contains(x, y)) return i;
  return -1;
}

namespace {

struct Size {
  int width = 0, height = 0;
};

// The pages' size and minimum: the selected page's in a direction a
// collapsable Tab does not fix, the largest page's in the others.
void pages_size(DBHandle c, Size* p, Size* m) {
  *p = *m = {};
  // With no selected page both sizes stay zero, whatever the other pages need.
  const DBHandle selected = selected_page(c);
  if (selected == DB_HANDLE_ERROR) return;
  const bool collapsable = get(c, UI_collapsable_Attr) != 0;
  const bool fixed_w = !collapsable || get(c, UI_fixed_width_Attr) != 0;
  const bool fixed_h = !collapsable || get(c, UI_fixed_height_Attr) != 0;
  if (!fixed_w) {
    p->width = get(selected, UI_width_Attr);
    m->width = get(selected, UI_min_width_Attr);
  }
  if (!fixed_h) {
    p->height = get(selected, UI_height_Attr);
    m->height = get(selected, UI_min_height_Attr);
  }
  // Example: the selected page is 300 by 200 and another 400 by 100. A Tab that is not collapsable
  // gets 400 by 200; a collapsable one with neither direction fixed leaves here with 300 by 200.
  if (!fixed_w && !fixed_h) return;
  for (int i = 0; i < item_count(c); ++i) {
    const DBHandle page = page_of(c, i);
    if (page == DB_HANDLE_ERROR) continue;
    if (fixed_w) {
      p->width = std::max(p->width, get(page, UI_width_Attr));
      m->width = std::max(m->width, get(page, UI_min_width_Attr));
    }
    if (fixed_h) {
      p->height = std::max(p->height, get(page, UI_height_Attr));
      m->height = std::max(m->height, get(page, UI_min_height_Attr));
    }
  }
}

void calc_size(DBHandle c, Size* size, Size* minimum) {
  // Must come first: strip_of below and both calc_geometry calls read the lengths stored here.
  calc_button_sizes(c);
  Size p, m;
  pages_size(c, &p, &m);
  const Strip s = strip_of(c);
  const int l = s.decor[0], t = s.decor[1], r = s.decor[2], b = s.decor[3];
  // The Tab is sized so that all buttons fit in one row at full length. p is a page size and
  // calc_geometry adds the decoration back, so it is taken off here: margins 8, buttons 240 and
  // decoration 4 give 244, and 248 outside.
  if (get(c, UI_size_by_contents_Attr) != 0 && decorated(c) && !s.lengths.empty()) {
    const int total = sum(s.lengths);
    if (!s.vertical)
      p.width = std::max(m.width, s.m.r + s.dx + s.m.l + total - l - r);
    else
      p.height = std::max(m.height, s.m.b + s.dy + s.m.t + total - t - b);
  }
  if (decorated(c) && get(c, UI_truncate_label_Attr) != 0 && !s.vertical &&
      scroll_bar(c) == DB_HANDLE_ERROR)
    m.width = std::max(m.width, s.m.r + s.dx + s.m.l + sum(s.minimums) - l - r);
  // The room the shrunk labels need raises the minimum: the size asked for
  // is never below it.
  p.width = std::max(p.width, m.width);
  Rect outer, page{0, 0, p.width, p.height};
  calc_geometry(c, 0, -1, &outer, &page);
  *size = {outer.width, outer.height};
  // The minimum goes through the geometry separately because it may need more rows: a narrower
  // strip can wrap its buttons and so have a thicker strip than the preferred size.
  Rect mouter, mpage{0, 0, m.width, m.height};
  calc_geometry(c, 0, -1, &mouter, &mpage);
  *minimum = {mouter.width, mouter.height};
}

}  // namespace

void needed_size(DBHandle c, int* size, int* minimum) {
  Size s, m;
  calc_size(c, &s, &m);
  size[0] = s.width;
  size[1] = s.height;
  minimum[0] = m.width;
  minimum[1] = m.height;
}

void layout_pages(DBHandle c, int width, int height) {
  Rect outer{0, 0, width, height}, page;
  // Uses the stored row count instead of counting again, so calc_button_layout must have run for
  // the size in question where that count may differ.
  calc_geometry(c, 1, get(c, UI_visible_lines_Attr), &outer, &page);
  const DBHandle selected = selected_page(c);
  const bool collapsable = get(c, UI_collapsable_Attr) != 0;
  const bool fixed_w = !collapsable || get(c, UI_fixed_width_Attr) != 0;
  const bool fixed_h = !collapsable || get(c, UI_fixed_height_Attr) != 0;
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_child_list(c, &children);
  for (int i = 0; i < n; ++i) {
    const DBHandle child = children[i];
    // The selected page is handled after the loop. Sub-components such as the scroll bar, and menu
    // panes, are children too but not pages, and must be neither resized nor hidden.
    if (child == selected || _ui_krn_is_sub_component(child) == 1 ||
        _ui_krn_is_not_menu_pane(child) != 1)
      continue;
    // Hidden pages only have the new size noted in their attributes, and only in directions all
    // pages share. In a free direction each page keeps its own size for when it is selected.
    if (fixed_w) put(child, UI_width_Attr, page.width);
    if (fixed_h) put(child, UI_height_Attr, page.height);
    if (get(child, UI_visible_Attr, 1) != 0) _ui_krn_class_modify(child, UI_visible_Attr, 0, 0);
  }
  _ui_krn_free_list(&children);
  if (selected != DB_HANDLE_ERROR) {
    // The page gets its rectangle before it becomes visible, so it does not appear at an old place
    // first.
    _ui_krn_resize(selected, page.x, page.y, page.width, page.height);
    if (get(selected, UI_visible_Attr, 1) == 0) _ui_krn_class_modify(selected, UI_visible_Attr, 1, 0);
  }
}

void relayout(DBHandle c) {
  if (get(c, UI_redraw_Attr) == 0 || !managed(c)) return;
  calc_button_sizes(c);
  child_resized(c, DB_HANDLE_ERROR);
}

// The first call works out the size and marks the Tab managed; later calls answer with the stored
// values until unmanage clears that mark.
int get_size(DBHandle c, int* size, const void* minimum_out) {
  Size s, m;
  if (managed(c)) {
    s = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
    m = {get(c, UI_min_width_Attr), get(c, UI_min_height_Attr)};
  } else {
    // The bar must exist before the size is calculated: its presence rules out truncated labels,
    // forces a single row and adds its own length to the minimum.
    if (get(c, UI_wrap_Attr, 1) == 0) create_scroll(c, true);
    calc_size(c, &s, &m);
  }
  size[0] = s.width;
  size[1] = s.height;
  if (auto* out = static_cast<int*>(const_cast<void*>(minimum_out)); out != nullptr) {
    out[0] = m.width;
    out[1] = m.height;
  }
  put(c, UI_managed_Attr, 1);
  return 0;
}

namespace {

// The bar keeps its own size, in the strip's far corner.
void place_scroll(DBHandle c, int width, int height) {
  const DBHandle bar = scroll_bar(c);
  if (bar == DB_HANDLE_ERROR) return;
  int d[4];
  decoration_margins(c, d);
  const int bw = get(bar, UI_width_Attr), bh = get(bar, UI_height_Attr);
  // A bar that has no size yet cannot be placed and is hidden for now.
  if (bw < 1 || bh < 1) {
    set_bar(bar, UI_visible_Attr, 0);
    return;
  }
  int x = width - d[2] - bw - 2, y = d[1] + 2;
  switch (side(c)) {
    case kRight: x = width - bw - 2, y = height - bh - 2; break;
    case kLeft: x = bw + 2, y = height - bh - 2; break;
    case kBottom: y = height - bh - d[3] - 2; break;
    default: break;
  }
  if (get(bar, UI_visible_Attr, 1) != 0) {
    // Set before the final button_rects call, so that one takes the road through update_scroll and
    // fits the window to the new size.
    put(c, UI_tab_resized_Attr, 1);
    _ui_krn_resize(bar, x, y, bw, bh);
  }
  // Shown or hidden as the buttons need it, as the next paint does.
  button_rects(c, true);
}

}  // namespace

int resize(DBHandle c) {
  // Tells a child_resized call still in progress that the new size has arrived; it tests this flag
  // after it has notified the parent.
  put(c, UI_in_child_resize_Attr, 0);
  const Rect outer{get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                   get(c, UI_height_Attr)};
  // Comes before layout_pages, which relies on the row count stored here.
  calc_button_layout(c, outer);
  const ops* o = platform();
  if (o != nullptr && realized(c)) o->set_geometry(c, outer.x, outer.y, outer.width, outer.height);
  // A running animation laid the pages out for its end size already.
  if (!animating(c)) layout_pages(c, outer.width, outer.height);
  place_scroll(c, outer.width, outer.height);
  put(c, UI_resized_Attr, 1);
  return 0;
}

int child_resized(DBHandle c, DBHandle child) {
  if (get(c, UI_redraw_Attr) == 0) return 0;
  Size p, m;
  pages_size(c, &p, &m);
  const DBHandle selected = selected_page(c);
  const bool collapsable = get(c, UI_collapsable_Attr) != 0;
  // A Tab that follows its page takes the selected page's own size instead of the largest one, but
  // not less than the minimum found above.
  if (selected != DB_HANDLE_ERROR && (collapsable || get(c, UI_resizeable_Attr) != 0)) {
    p = {std::max(get(selected, UI_width_Attr), m.width),
         std::max(get(selected, UI_height_Attr), m.height)};
  }
  Rect a{0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)};
  Rect cmin{0, 0, get(c, UI_min_width_Attr), get(c, UI_min_height_Attr)};
  const bool resizeable_child = get(c, UI_resizeable_Attr) != 0 && child != DB_HANDLE_ERROR;
  // Keeps the Tab from shrinking: if the pages fit into the present page area, that area is used
  // as their size. With an area of 400 by 300 and a page asking for 350 by 280, the Tab stays as
  // it is. A collapsable Tab skips this when its selected page, or no particular child, caused the
  // call, and may get smaller.
  if (!(collapsable && (child == DB_HANDLE_ERROR || child == selected))) {
    if (resizeable_child) {
      a.width = std::max(a.width, get(child, UI_width_Attr));
      a.height = std::max(a.height, get(child, UI_height_Attr));
    }
    Rect bpage, epage;
    Rect aa = a;
    calc_geometry(c, 1, -1, &aa, &bpage);
    Rect cc = resizeable_child ? Rect{0, 0, m.width, m.height} : cmin;
    calc_geometry(c, 1, -1, &cc, &epage);
    if (p.width <= bpage.width && p.height <= bpage.height && m.width <= epage.width &&
        m.height <= epage.height) {
      p = {bpage.width, bpage.height};
      m = {epage.width, epage.height};
    }
  }
  Rect pa{0, 0, p.width, p.height}, outer;
  calc_geometry(c, 0, -1, &outer, &pa);
  Rect pm{0, 0, m.width, m.height}, mouter;
  calc_geometry(c, 0, -1, &mouter, &pm);
  // The old sizes are read before the new ones are set, since they decide below whether the parent
  // has to be told.
  const Size old{get(c, UI_width_Attr), get(c, UI_height_Attr)};
  const Size old_min{get(c, UI_min_width_Attr), get(c, UI_min_height_Attr)};
  put(c, UI_in_child_resize_Attr, 1);
  if (_ui_krn_is_resized(c) != 1) {
    put(c, UI_init_width_Attr, -1);
    put(c, UI_init_height_Attr, -1);
  }
  _ui_set_component_size(c, outer.width, outer.height);
  if (collapsable && child != DB_HANDLE_ERROR && child == selected) set_sizeability(c, child);
  if (outer.width != old.width || outer.height != old.height) {
    calc_button_sizes(c);
    _ui_set_min_size(c, mouter.width, mouter.height);
    const int result = _ui_krn_child_changed(c);
    // resize() clears the flag. If it is still set, notifying the parent did not lead to a resize,
    // so a Tab that is already laid out asks for one itself.
    if (get(c, UI_in_child_resize_Attr) != 0 && _ui_krn_is_resized(c) == 1) {
      const int size[2] = {outer.width, outer.height};
      _ui_krn_child_resize(c, size);
    }
    return result;
  }
  int result = 0;
  if (mouter.width != old_min.width || mouter.height != old_min.height) {
    _ui_set_min_size(c, mouter.width, mouter.height);
    result = _ui_krn_child_min_resized(c);
  }
  // The size is unchanged, so no resize is awaited: the flag is cleared, and the button rows and
  // pages are laid out here instead.
  put(c, UI_in_child_resize_Attr, 0);
  calc_button_layout(c, {0, 0, outer.width, outer.height});
  if (_ui_krn_is_resized(c) == 1) {
    layout_pages(c, outer.width, outer.height);
    if (child == DB_HANDLE_ERROR) redraw(c);
  }
  return result;
}

int child_min_resized(DBHandle c, DBHandle child) {
  if (get(c, UI_redraw_Attr) == 0) return 0;
  Size p, m;
  pages_size(c, &p, &m);
  Rect pm{0, 0, m.width, m.height}, mouter;
  calc_geometry(c, 0, -1, &mouter, &pm);
  // An unchanged minimum ends here, so the parent is not asked to negotiate again for nothing.
  if (mouter.width == get(c, UI_min_width_Attr) && mouter.height == get(c, UI_min_height_Attr))
    return 0;
  _ui_set_min_size(c, mouter.width, mouter.height);
  if (get(c, UI_collapsable_Attr) != 0 && child != DB_HANDLE_ERROR && child == selected_page(c))
    set_sizeability(c, child);
  return _ui_krn_child_min_resized(c);
}

int unmanage(DBHandle c) {
  // A running tween would go on changing the size of a Tab that is no longer managed, so it is
  // stopped before the state is reset.
  stop_animation(c);
  put(c, UI_managed_Attr, 0);
  put(c, UI_resized_Attr, 0);
  put(c, UI_init_width_Attr, -1);
  put(c, UI_init_height_Attr, -1);
  return 0;
}

namespace {

// The key an instance was copied from: the same names below its device's
// resource; DB_HANDLE_ERROR when there is none.
DBHandle resource_key(DBHandle instance) {
  const DBHandle device = _ui_krn_get_device(instance);
  DBHandle key = _ui_krn_get_resource(instance);
  if (device == DB_HANDLE_ERROR || key == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  std::vector<const char*> names;
  // Collects the names from the instance up to its device, without the device's own, then walks
  // them in reverse from the resource. An instance "tab" in "win" gives "tab", "win" and is looked
  // up as "win", then "tab". Running out of parents means the device is not above the instance.
  for (DBHandle k = instance; k != device; k = _ui_krn_get_db_parent(k)) {
    if (k == DB_HANDLE_ERROR || db_key_is_valid(k) == 0) return DB_HANDLE_ERROR;
    names.push_back(db_key_name(k));
  }
  for (auto it = names.rbegin(); it != names.rend() && key != DB_HANDLE_ERROR; ++it)
    key = db_subkey_by_name(key, *it);
  return key;
}

}  // namespace

int set_sizeability(DBHandle c, DBHandle page) {
  static const char* const fn = "tab_set_sizeability";
  const DBHandle parent = _ui_krn_get_db_parent(c);
  if (page == DB_HANDLE_ERROR || parent == DB_HANDLE_ERROR || !has(parent, UI_layout_Attr) ||
      !has(page, UI_layout_Attr))
    return 0;
  const DBHandle parent_resource = resource_key(parent);
  const DBHandle resource = resource_key(c);
  if (parent_resource == DB_HANDLE_ERROR || resource == DB_HANDLE_ERROR) return 0;
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(parent, UI_layout_Attr));
  auto* page_grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(page, UI_layout_Attr));
  ui_grid_t* resource_grid = has(parent_resource, UI_layout_Attr)
                                 ? static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(parent_resource, UI_layout_Attr))
                                 : nullptr;
  // Grids not made yet leave the shares as they are.
  if (grid == nullptr || page_grid == nullptr || resource_grid == nullptr) return 0;
  for (const int direction : {0, 1}) {
    const char* const way = direction == 0 ? "horizontal" : "vertical";
    int share = _ui_grid_sizeability(page_grid, DB_HANDLE_ERROR, direction);
    if (share == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error calculating %s sizeability of Tab page <%s>", fn, way,
                    db_key_name(page));
      continue;
    }
    // 0 from the page's grid means it cannot be sized in this direction, and the Tab takes that 0
    // over as fixed. For other values only the fact counts: the share itself comes from the
    // resource.
    if (share != 0) {
      share = _ui_grid_get_sizeability(resource_grid, resource, direction);
      if (share < 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting %s sizeability of Tab <%s>", fn, way,
                      db_key_name(c));
        continue;
      }
    }
    // Failing to set a share ends the function with -1, while the errors above skip just their own
    // direction.
    if (_ui_grid_set_sizeability(grid, c, direction, share) != 1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting %s sizeability of Tab <%s>", fn, way,
                    db_key_name(c));
      return -1;
    }
    // A grid left without any share in this direction keeps the resource's.
    if (share == 0 && _ui_grid_sizeability(grid, c, direction) == 0) {
      const int given = _ui_grid_get_sizeability(resource_grid, resource, direction);
      if (given > 0) _ui_grid_set_sizeability(grid, c, direction, given);
    }
  }
  return 0;
}

int refresh_colors(DBHandle c, int flags) {
  if (!realized(c)) return 0;
  // Without flag 2 the margins are not compared, and the Tab keeps its size.
  if ((flags & 2) == 0) return 0;
  int now[4];
  decoration_margins(c, now);
  const int ids[4] = {UI_left_decor_dim_Attr, UI_top_decor_dim_Attr, UI_right_decor_dim_Attr,
                      UI_bottom_decor_dim_Attr};
  int before[4];
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    before[i] = get(c, ids[i]);
    changed = changed || before[i] != now[i];
  }
  if (!changed) return 0;
  for (int i = 0; i < 4; ++i) put(c, ids[i], now[i]);
  // Applies only the difference: a left margin going from 2 to 5 turns a width of 300 into 303, so
  // the page area keeps its size. This precedes child_resized, which starts from the stored size.
  put(c, UI_width_Attr, get(c, UI_width_Attr) + now[0] + now[2] - before[0] - before[2]);
  put(c, UI_height_Attr, get(c, UI_height_Attr) + now[1] + now[3] - before[1] - before[3]);
  child_resized(c, DB_HANDLE_ERROR);
  return 0;
}

// ---- Size animation ---------------------------------------------------------------

namespace {

// Allocated by start_resize_animation and held by an attribute of the Tab; its mere presence means
// that an animation runs. drop_animation is the one place that frees it.
struct Animation {
  ui_animation_t* tween = nullptr;
  int from[2] = {0, 0}, to[2] = {0, 0};
  int min_from[2] = {0, 0}, min_to[2] = {0, 0};
};

Animation* animation_of(DBHandle c) {
  return static_cast<Animation*>(_ui_attr_retrieve_ptr(c, UI_tab_animation_data_Attr));
}

void drop_animation(DBHandle c, Animation* a) {
  // The attribute is cleared before the record is deleted, so it does not point to freed memory.
  _ui_attr_modify_value(c, UI_tab_animation_data_Attr, static_cast<void*>(nullptr));
  delete a;
}

// One frame: v runs from 0 to 65536 in 16.16 fixed point.
int animation_step(int v, void* data) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  if (db_key_is_valid(c) == 0) return 0;
  Animation* a = animation_of(c);
  if (a == nullptr) return 0;
  const auto at = [v](int from, int to) {
    // Example: from 300 to 500 at v = 32768 gives 300 + 100 = 400, and at 65536 exactly 500. The
    // product is taken in 64 bits because a difference of 32768 times 65536 no longer fits in 32.
    return from + static_cast<int>((static_cast<int64_t>(to - from) * v) >> 16);
  };
  _ui_set_component_size(c, at(a->from[0], a->to[0]), at(a->from[1], a->to[1]));
  _ui_set_min_size(c, at(a->min_from[0], a->min_to[0]), at(a->min_from[1], a->min_to[1]));
  if (v >= 65536) {
    // The tween ends with this frame; its slot is free again.
    a->tween = nullptr;
    // The record goes before the parent is notified, so animating() is already false in the resize
    // that may follow, and resize() lays out the pages again. a must not be used after this.
    drop_animation(c, a);
  }
  _ui_krn_child_changed(c);
  return 1;
}

}  // namespace

bool animating(DBHandle c) { return animation_of(c) != nullptr; }

void stop_animation(DBHandle c) {
  Animation* a = animation_of(c);
  if (a == nullptr) return;
  // The tween is stopped while the record still exists. The Tab keeps whatever size the last frame
  // gave it.
  if (a->tween != nullptr) _ui_animation_stop(a->tween);
  drop_animation(c, a);
}

void start_resize_animation(DBHandle c, const int* size, const int* minimum) {
  // An earlier animation ends first, so the new one starts from the size reached so far and no
  // record is lost when the attribute is overwritten.
  stop_animation(c);
  auto* a = new Animation{};
  _ui_attr_modify_value(c, UI_tab_animation_data_Attr, static_cast<void*>(a));
  layout_pages(c, size[0], size[1]);
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  a->from[0] = w, a->from[1] = h;
  a->to[0] = size[0], a->to[1] = size[1];
  a->min_from[0] = get(c, UI_min_width_Attr), a->min_from[1] = get(c, UI_min_height_Attr);
  a->min_to[0] = minimum[0], a->min_to[1] = minimum[1];
  // A shrinking Tab must not leave the old strip standing.
  if (size[0] < w || size[1] < h) redraw(c);
  void* data = reinterpret_cast<void*>(static_cast<intptr_t>(c));
  a->tween = _ui_animation_start(2, 0, 65536, 150, 200, animation_step, data);
  // If no tween could be started, the last frame is run directly: it sets the end sizes, frees the
  // record and notifies the parent.
  if (a->tween == nullptr) animation_step(65536, data);
}

}  // namespace tab
